#!/usr/bin/env bash
# ./bench.sh [NAME]: builds the release build and runs the benchmarks (all, or the one named),
# each printing "NAME.figure: value unit" lines.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
status=0
for exe in "$root"/build/release/bench/bench_*; do
  [[ -f "$exe" && -x "$exe" ]] || continue
  name="$(basename "$exe")"; name="${name#bench_}"
  if [[ $# -gt 0 && "$1" != "$name" ]]; then continue; fi
  "$exe" --benchmark_min_time=0.2 --benchmark_color=false >"$root/build/release/bench/$name.log" 2>&1 || status=1
  grep -E "^$name\." "$root/build/release/bench/$name.log" || true
done
exit $status
