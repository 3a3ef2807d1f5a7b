#!/usr/bin/env bash
# ./run.sh with the build steps, the back end and the app replaced by stubs that record what
# they are given: one variable moves the back end's port and the app's together, and without it
# both use the port of the development configuration.
set -euo pipefail
source_root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/backend/data" "$work/build/release/backend" "$work/build/release/app"
cp "$source_root/run.sh" "$work/run.sh"
printf '#!/bin/sh\nexit 0\n' > "$work/scripts/install-deps.sh"
cp "$work/scripts/install-deps.sh" "$work/scripts/build.sh"
cat > "$work/build/release/backend/backend" <<'STUB'
#!/bin/sh
echo "backend $*" >> "$(dirname "$0")/../../../calls"
STUB
cat > "$work/build/release/app/orvix-pads" <<'STUB'
#!/bin/sh
sleep 0.5  # the back end starts in the background first
echo "app port=${ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT:-unset}" >> "$(dirname "$0")/../../../calls"
STUB
chmod +x "$work/run.sh" "$work/scripts/"*.sh "$work/build/release/backend/backend" "$work/build/release/app/orvix-pads"

check() {
  local expected_port="$1"
  shift
  rm -f "$work/calls"
  env "$@" "$work/run.sh" > /dev/null
  grep -q -- "^backend --port $expected_port " "$work/calls" || { echo "back end not on $expected_port:"; cat "$work/calls"; exit 1; }
  grep -qx "app port=$expected_port" "$work/calls" || { echo "app not on $expected_port:"; cat "$work/calls"; exit 1; }
}
check 8765 -u ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT -u ORVIX_BACKEND_PORT
check 9123 ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT=9123
echo "run.sh honours its port"
