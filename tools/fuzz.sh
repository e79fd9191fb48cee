#!/bin/sh
# Runs every fuzz target of a fuzz build: over its corpus only (seconds 0), or fuzzing for that
# many seconds each. New inputs go to the build's own corpus copy; the corpus kept in
# tests/fuzz/corpus is only read. A crash leaves its input in <build>/artifacts/<target>/.
set -eu
build=$1
seconds=$2
src=$(cd "$(dirname "$0")/.." && pwd)
status=0
for exe in "$build"/tests/fuzz/*_fuzz; do
  name=$(basename "$exe" _fuzz)
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  dict=
  [ -f "$src/tests/fuzz/dict/$name.dict" ] && dict="-dict=$src/tests/fuzz/dict/$name.dict"
  if [ "$seconds" -gt 0 ]; then
    echo "fuzz $name for ${seconds}s"
    "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=8192 $dict \
      -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$src/tests/fuzz/corpus/$name" \
      >"$build/$name.log" 2>&1 || { status=1; echo "  FAULT: see $build/$name.log and $artifacts/"; }
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$name.log" | tail -1 | sed 's/^/  /'
  else
    echo "replay $name"
    "$exe" -runs=0 -artifact_prefix="$artifacts/" "$src/tests/fuzz/corpus/$name" \
      >"$build/$name.log" 2>&1 || { status=1; echo "  FAULT: see $build/$name.log"; }
  fi
done
exit $status
