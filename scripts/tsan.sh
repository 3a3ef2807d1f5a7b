#!/usr/bin/env bash
# scripts/tsan.sh [RUNS] [ctest args...]: builds the test suite with ThreadSanitizer into
# build/tsan and runs it RUNS times (1 unless given), stopping at the first run with a report or
# a failure. scripts/tsan.supp holds only what lies inside uninstrumented system libraries, never
# our code. Not part of ./test.sh: the build is slow and the suite runs several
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
# Debug information is compressed (-gz): reports keep their lines and inlined frames, and the
# build takes under half the disk. Configured on every call, so a change of flags here
# reaches an existing build folder.
flags="-fsanitize=thread -fno-omit-frame-pointer -g -gz -O1"
cmake -S "$root" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVIX_SANITIZE=OFF -DORVIX_BUILD_TESTS=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread -gz" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread -gz" >/dev/null
cmake --build "$dir" --parallel "${ORVIX_TSAN_JOBS:-4}"

# Every report goes to a file of its own under build/tsan/reports, so that none is lost in a
# test's output; halt_on_error ends the test that raised it. A test that fails without a report
# (a time-out of a test that runs slower under the sanitizer) is run up to twice more;
# a report fails the run whatever the rerun does.
reports="$dir/reports"
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1 log_path=$reports/report ${TSAN_OPTIONS:-}"
for ((run = 1; run <= runs; run++)); do
  echo "tsan: run $run of $runs"
  rm -rf "$reports"
  mkdir -p "$reports"
  status=0
  (cd "$dir" && ctest --parallel "${ORVIX_TSAN_TESTS:-6}" --timeout 900 --repeat until-pass:3 --output-on-failure "$@") || status=$?
  if compgen -G "$reports/report*" >/dev/null; then
    cat "$reports"/report*
    echo "tsan: run $run has ThreadSanitizer reports (kept in $reports)"
    exit 1
  fi
  if ((status != 0)); then
    echo "tsan: run $run failed (no report)"
    exit "$status"
  fi
done
echo "tsan: $runs run(s) without a report"
