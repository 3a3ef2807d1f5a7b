#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" debug
cd "$root/build/debug"
# Tests that talk to threads and loopback sockets run on real time; a test that fails is run once
# more so that a machine under heavy load does not fail the run, and the rerun is reported.
log="$root/build/debug/Testing/test-sh.log"
mkdir -p "$(dirname "$log")"
set +e
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --repeat until-pass:2 "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
# Name every test that failed its first run and passed its second.
awk '/Test +#[0-9]+: / {
       name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
       if ($0 ~ /\*\*\*/) failed[name] = 1
       else if ($0 ~ / Passed / && (name in failed)) print "test.sh: passed only on its rerun: " name
     }' "$log"
exit "$status"
