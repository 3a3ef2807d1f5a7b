#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" debug
cd "$root/build/debug"
# Tests that talk to threads and loopback sockets run on real time; a test that fails is run once
# more so that a machine under heavy load does not fail the run, and the rerun is reported.
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --repeat until-pass:2 "$@"
