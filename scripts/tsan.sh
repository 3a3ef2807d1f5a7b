#!/usr/bin/env bash
# scripts/tsan.sh [RUNS] [ctest args...]: builds the test suite with ThreadSanitizer into
# build/tsan and runs it RUNS times (1 unless given), stopping at the first run with a failure.
# A test fails on any report; scripts/tsan.supp holds only what lies inside uninstrumented system
# libraries, never our code. Not part of ./test.sh: the build is slow and the suite runs several
# times slower under it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-1}"
shift || true
[[ "$runs" =~ ^[0-9]+$ ]] || { echo "usage: $0 [RUNS] [ctest args...]" >&2; exit 2; }

"$root/scripts/install-deps.sh"
dir="$root/build/tsan"
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
  flags="-fsanitize=thread -fno-omit-frame-pointer -g -O1"
  cmake -S "$root" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVIX_SANITIZE=OFF -DORVIX_BUILD_TESTS=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
fi
cmake --build "$dir" --parallel "${ORVIX_TSAN_JOBS:-4}"

# halt_on_error: a report ends the test that raised it, so it cannot pass unseen.
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1 history_size=4 ${TSAN_OPTIONS:-}"
for ((run = 1; run <= runs; run++)); do
  echo "tsan: run $run of $runs"
  (cd "$dir" && ctest --parallel "${ORVIX_TSAN_TESTS:-8}" --timeout 900 --output-on-failure "$@")
done
echo "tsan: $runs run(s) without a report"
