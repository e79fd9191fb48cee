#!/usr/bin/env bash
# Whole process, start to the first text page of the demo, the way a player gets there (the logo,
# the title, the hub with its first-login dialog declined, Start) against the start straight into
# the story at the same label, runs interleaved in fresh data directories; prints each median and
# the ratio. Usage: bench/process_cold_start.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-15}
build=$root/build/bench
cmake --build "$build" --target starnotes -j "${JOBS:-4}" >/dev/null
game=$build/starnotes
work=$(mktemp -d /tmp/sn-bench-cold-XXXXXX)
trap 'rm -rf "$work"' EXIT

page='expect page "七月的午后，一场骤雨毫无预兆地落了下来。"'
printf 'wait 1.7\ntap QuillUguiTitle._btnMainGame\nwait 0.2\ntap LoginDialog._btnNo\ntap StartSelectPanel._btnStart\nframes 75\n%s\n' \
  "$page" > "$work/through-title.session"
printf 'frames 2\nstart Demo\nframes 75\n%s\n' "$page" > "$work/straight-in.session"

# Microseconds of one run; a failed run stops the benchmark.
run_us() {
  local script=$1 start end
  start=$(date +%s%N)
  if ! "$game" run "$script" --content "$root/content" --data "$work/data" --fresh --quiet >"$work/out.txt" 2>&1; then
    echo "run failed: $script" >&2
    cat "$work/out.txt" >&2
    exit 1
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

title=() straight=()
for ((i = 0; i < runs; ++i)); do
  straight+=("$(run_us "$work/straight-in.session")")
  title+=("$(run_us "$work/through-title.session")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
m_title=$(median "${title[@]}")
m_straight=$(median "${straight[@]}")
awk -v t="$m_title" -v s="$m_straight" -v n="$runs" 'BEGIN {
  printf "process_cold_start_through_title  median %.1f ms   peer (straight into the story) %.1f ms   ratio %.2f   goal 1.50   (%d runs each)\n",
         t / 1000, s / 1000, t / s, n }'
