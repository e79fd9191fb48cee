#!/usr/bin/env bash
# Whole process, start to the first text page, with a 100,000-row scenario added to the bundled
# story, against the empty session (the same process with the bundled story and nothing to do),
# runs interleaved; prints each median, the median ratio of each big run to the empty run before it,
# and the ratio of the medians. Usage: bench/process_to_first_page.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-15}
build=$root/build/bench
cmake --build "$build" --target starnotes -j "${JOBS:-4}" >/dev/null
game=$build/starnotes
work=$(mktemp -d /tmp/sn-bench-process-XXXXXX)
trap 'rm -rf "$work"' EXIT

cp -r "$root/content" "$work/big"
python3 - "$work/big/scenario/99_bench.tsv" <<'PY'
import sys
rows, written, block = 100000, 0, 0
out = ["Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tText\tSavePoint\n"]
while written < rows:
    if block % 10 == 0:
        out.append(f"*Bench{block // 10}\n"); written += 1
    out.append(f"\tおとめ\t\t\t\t\t\t第{block}段：今天的天气真好，我们一起去公园散步吧。\t\n")
    out.append(f"Param\tMoney += {block % 7}\n")
    out.append("If\tMoney >= 100 and not Start_Clear\n")
    out.append("\tHero\t\t\t\t\t\t\"有钱了，\t去买点东西吧\"\t\n")
    out.append("Param\tStart_Clear = true\n")
    out.append("ElseIf\tMoney > 50 || Day == 3\n")
    out.append("\t\t\t\t\t\t\t还差一点。\tfalse\n")
    out.append("Else\n")
    out.append("\tHero\t\t\t\t\t\t再努力一下。\t\n")
    out.append("EndIf\n")
    written += 10; block += 1
open(sys.argv[1], "w", encoding="utf-8").write("".join(out))
PY
# The story screen reads one scenario file a frame before the rows are built: ten frames cover
# the bundled files and the big one.
printf 'start Bench0\nframes 10\nexpect page "第0段：今天的天气真好，我们一起去公园散步吧。"\n' > "$work/first-page.session"
printf '# nothing to do\n' > "$work/empty.session"
# The same start with the first 11 rows only: what opening the story screen costs before the rows.
cp -r "$root/content" "$work/small"
head -n 12 "$work/big/scenario/99_bench.tsv" > "$work/small/scenario/99_bench.tsv"

# Microseconds of one run, from the shell's own clock (no process of its own around the run); a
# failed run stops the benchmark.
run_us() {
  local content=$1 script=$2 start end
  start=${EPOCHREALTIME//[!0-9]/}
  if ! "$game" run "$script" --content "$content" --data "$work/data" --fresh >"$work/out.txt" 2>&1; then
    echo "run failed: $script" >&2
    cat "$work/out.txt" >&2
    exit 1
  fi
  end=${EPOCHREALTIME//[!0-9]/}
  echo $((end - start))
}

# The machine's speed drifts over seconds: each big run is also set against the empty run just
# before it, and the median of those ratios is the figure that counts.
big=() empty=() small=() paired=()
for ((i = 0; i < runs; ++i)); do
  empty+=("$(run_us "$root/content" "$work/empty.session")")
  big+=("$(run_us "$work/big" "$work/first-page.session")")
  small+=("$(run_us "$work/small" "$work/first-page.session")")
  paired+=("$(awk -v b="${big[-1]}" -v e="${empty[-1]}" 'BEGIN { printf "%.4f", b / e }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
m_big=$(median "${big[@]}")
m_empty=$(median "${empty[@]}")
m_small=$(median "${small[@]}")
m_paired=$(median "${paired[@]}")
awk -v b="$m_big" -v e="$m_empty" -v s="$m_small" -v p="$m_paired" -v n="$runs" 'BEGIN {
  printf "process_to_first_page_100k  median %.1f ms   peer (empty session) %.1f ms   ratio %.2f   goal 2.00   (%d runs each)\n",
         b / 1000, e / 1000, p, n
  printf "  ratio of the medians: %.2f\n", b / e
  printf "  the same with 11 rows: %.1f ms (ratio %.2f to the empty session); the 100,000 rows add %.1f ms\n",
         s / 1000, s / e, (b - s) / 1000 }'
