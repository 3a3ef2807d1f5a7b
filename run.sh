#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the app.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
exec "$root/build/release/app/orvix-pads" "$@"
