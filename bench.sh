#!/usr/bin/env bash
# ./bench.sh [NAME]: builds the release build and runs the benchmarks (all, or the one named),
# each printing "NAME.figure: value unit" lines. Fails when a program exits non-zero or prints
# none of its figures (its log, build/release/bench/NAME.log, is then shown).
# ORVIX_BENCH_SHORT=1 runs every program's whole path with few repetitions: a check that each
# still runs (CI's), not figures to compare.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
status=0
for exe in "$root"/build/release/bench/bench_*; do
  [[ -f "$exe" && -x "$exe" ]] || continue
  name="$(basename "$exe")"; name="${name#bench_}"
  if [[ $# -gt 0 && "$1" != "$name" ]]; then continue; fi
  log="$root/build/release/bench/$name.log"
  code=0
  "$exe" --benchmark_min_time=0.2 --benchmark_color=false >"$log" 2>&1 || code=$?
  if ! grep -E "^$name\." "$log"; then
    echo "bench.sh: $name printed none of its figures" >&2
    [[ $code -ne 0 ]] || code=1
  fi
  if [[ $code -ne 0 ]]; then
    echo "bench.sh: bench_$name failed (exit $code); the end of its log:" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit $status
