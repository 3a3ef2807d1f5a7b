#!/usr/bin/env bash
# Installs what is missing, builds the release build, starts the local back end and then the
# app; the back end stops when the app ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release

# One setting moves both: the app reads the same variable for its development back end.
port="${ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT:-8765}"
data="$root/build/release/backend-data"
mkdir -p "$data"
cp -r "$root/backend/data/." "$data/"
if [[ -d "$root/build/release/generated/backend" ]]; then
  cp -r "$root/build/release/generated/backend/." "$data/"
fi
"$root/build/release/backend/backend" --port "$port" --data "$data" --config "$root/assets/config" &
backend_pid=$!
trap 'kill "$backend_pid" 2>/dev/null || true; wait "$backend_pid" 2>/dev/null || true' EXIT
export ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT="$port"
"$root/build/release/app/orvix-pads" "$@"
