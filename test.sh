#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" debug
cd "$root/build/debug"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
