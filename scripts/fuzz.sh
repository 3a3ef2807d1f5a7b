#!/usr/bin/env bash
# scripts/fuzz.sh TARGET|all SECONDS [WORKERS]: builds the libFuzzer targets with clang
# (AddressSanitizer and UndefinedBehaviorSanitizer on, WORKERS compile jobs) into build/fuzz and
# runs TARGET, or every target at the same time with `all`, for SECONDS. The WORKERS processes are
# spread over the targets run, at least one each; a target's processes share its corpus
# (build/fuzz/corpus/<target>, started from the module's fuzz/seeds/<target>/ and
# fuzz/regressions/<target>/) and run under nice. At the end each target's line gives its runs,
# runs per second and coverage; any crash, sanitizer report, leak or timeout fails the run and
# names its input, kept in build/fuzz/artifacts (copy it into the module's regressions folder
# once fixed).
#
# scripts/fuzz.sh list prints the targets; scripts/fuzz.sh check FILE fails unless FILE (the
# build's list of defined targets) names the same ones.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Every fuzz target, by its orvix_fuzzer name.
all_targets=(nrbf zip page screens_package catalogue pack performance reminders events push account backend_routes)

usage() {
  echo "usage: $0 TARGET|all SECONDS [WORKERS]   (targets: ${all_targets[*]})" >&2
  echo "       $0 list | check FILE" >&2
  exit 2
}

case "${1:-}" in
  list) printf '%s\n' "${all_targets[@]}"; exit 0 ;;
  check)
    [[ -f "${2:-}" ]] || usage
    if ! diff <(printf '%s\n' "${all_targets[@]}" | sort) <(sort "$2"); then
      echo "fuzz: the build's fuzz targets (>) and this script's list (<) differ: add each to all_targets" >&2
      exit 1
    fi
    exit 0 ;;
esac

target="${1:-}"
seconds="${2:-}"
workers="${3:-1}"
[[ "$seconds" =~ ^[1-9][0-9]*$ && "$workers" =~ ^[1-9][0-9]*$ ]] || usage
if [[ "$target" == all ]]; then
  targets=("${all_targets[@]}")
elif printf '%s\n' "${all_targets[@]}" | grep -qx -- "$target"; then
  targets=("$target")
else
  usage
fi

"$root/scripts/install-deps.sh"
command -v clang++-16 >/dev/null || { echo "fuzz: clang++-16 is needed (scripts/deps/formats.list)" >&2; exit 1; }
dir="$root/build/fuzz"
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
# A folder configured with another compiler is made again.
if [[ -f "$dir/CMakeCache.txt" ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-16$' "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link -O1" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -O1" \
    -DORVIX_SANITIZE=ON -DORVIX_BUILD_TESTS=OFF -DORVIX_BUILD_FUZZERS=ON
fi
cmake --build "$dir" --parallel "$workers" --target "${targets[@]/#/fuzz_}"

# Workers per target: an even share, the remainder to the first ones, at least one each.
n=${#targets[@]}
share=$(( workers / n )); extra=$(( workers % n ))
(( share == 0 )) && { share=1; extra=0; }

logs="$dir/logs"
rm -rf "$logs"
mkdir -p "$dir/artifacts" "$logs"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' INT TERM
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  count=$(( share + (i < extra ? 1 : 0) ))
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  inputs=()
  while IFS= read -r folder; do
    [[ -n "$folder" && -d "$folder" ]] && inputs+=("$folder")
  done < "$dir/fuzzers/$t.inputs"
  echo "fuzz: running fuzz_$t for ${seconds}s in $count process(es)"
  for (( w = 0; w < count; w++ )); do
    # Leaks are checked at the end of each run; a sanitizer report aborts it with its input. An
    # input takes milliseconds, but a niced process on a loaded machine can wait for seconds:
    # only a minute on one input counts as a hang.
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      nice -n 10 "$dir/fuzzers/fuzz_$t" "$corpus" "${inputs[@]}" -max_total_time="$seconds" \
      -max_len=16384 -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/$t-" >"$logs/$t.$w.log" 2>&1 &
    pids+=($!)
    echo "$t $w $!" >>"$logs/processes"
  done
done

failed=0
declare -A status
for pid in "${pids[@]}"; do
  code=0
  wait "$pid" || code=$?
  status[$pid]=$code
done

# One line per target: its processes' runs and runs per second added, the best coverage.
for t in "${targets[@]}"; do
  runs=0; rate=0; cov=0; ft=0; bad=()
  while read -r name w pid; do
    [[ "$name" == "$t" ]] || continue
    log="$logs/$t.$w.log"
    # A run that stopped early has no stats, or none at all.
    r=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    s=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    c=$({ grep -o ' cov: [0-9]*' "$log" || true; } | tail -n 1 | tr -dc '0-9')
    f=$({ grep -o ' ft: [0-9]*' "$log" || true; } | tail -n 1 | tr -dc '0-9')
    runs=$(( runs + ${r:-0} )); rate=$(( rate + ${s:-0} ))
    (( ${c:-0} > cov )) && cov=${c:-0}
    (( ${f:-0} > ft )) && ft=${f:-0}
    if (( ${status[$pid]} != 0 )) || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|fuzz check failed' "$log"; then
      bad+=("$log")
    fi
  done <"$logs/processes"
  corpus_files=$(find "$dir/corpus/$t" -type f | wc -l)
  echo "fuzz: $t: $runs runs, $rate runs/s, cov: $cov ft: $ft, corpus $corpus_files files"
  for log in "${bad[@]}"; do
    failed=1
    echo "fuzz: $t FAILED, log $log:" >&2
    grep -E 'ERROR: |runtime error:|fuzz check failed|SUMMARY:|Test unit written to' "$log" | head -n 8 >&2 || true
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    [[ -n "$artifact" ]] && echo "fuzz: $t: the failing input is $artifact" >&2
  done
done
exit "$failed"
