#!/usr/bin/env bash
# The libraries only some paths need are opened when first used, so the dynamic loader never
# maps them (nor runs their initialisers) before main(): the executable must not name them,
# directly or through another library.
set -euo pipefail
exe="$1"
loaded="$(ldd "$exe")"
status=0
for library in libcpp-httplib libssl libcrypto libzip libcurl; do
  if grep -q "^[[:space:]]*$library\.so" <<<"$loaded"; then
    echo "$exe loads $library at start:"
    grep "^[[:space:]]*$library\.so" <<<"$loaded"
    status=1
  fi
done
exit $status
