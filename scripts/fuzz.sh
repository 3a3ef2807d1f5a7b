#!/usr/bin/env bash
# scripts/fuzz.sh TARGET SECONDS [WORKERS]: builds the libFuzzer targets with clang
# (AddressSanitizer and UndefinedBehaviorSanitizer on) into build/fuzz and runs TARGET (nrbf, zip
# or all) for SECONDS each, in WORKERS processes sharing the corpus (1 by default). The corpus
# grows in build/fuzz/corpus/<target>; crashes land in build/fuzz/artifacts.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:-}"
seconds="${2:-}"
workers="${3:-1}"
case "$target" in
  nrbf|zip) targets=("$target") ;;
  all) targets=(nrbf zip) ;;
  *) echo "usage: $0 nrbf|zip|all SECONDS [WORKERS]" >&2; exit 2 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ && "$workers" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 nrbf|zip|all SECONDS [WORKERS]" >&2; exit 2; }
# More than one worker: libFuzzer's fork mode, whose workers merge what they find into the corpus.
parallel=()
if (( workers > 1 )); then parallel=(-fork="$workers" -ignore_crashes=0); fi
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed (scripts/deps/formats.list)" >&2; exit 1; }

"$root/scripts/install-deps.sh"
dir="$root/build/fuzz"
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link -O1" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -O1" \
    -DORVIX_SANITIZE=ON -DORVIX_BUILD_TESTS=OFF -DORVIX_BUILD_FUZZERS=ON
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t" "fuzz_${t}_seeds"); done
cmake --build "$dir" --parallel 4 --target "${build_targets[@]}"

mkdir -p "$dir/artifacts"
for t in "${targets[@]}"; do
  bin="$(find "$dir" -type f -name "fuzz_$t" -perm -u+x | head -n 1)"
  seeds="$(find "$dir" -type f -name "fuzz_${t}_seeds" -perm -u+x | head -n 1)"
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  "$seeds" "$corpus"
  echo "fuzz: running fuzz_$t for ${seconds}s in $workers worker(s)"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$bin" "$corpus" "${parallel[@]}" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-"
done
