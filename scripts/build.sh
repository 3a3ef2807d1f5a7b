#!/usr/bin/env bash
# scripts/build.sh <debug|release> [cmake args...]: configures and builds into build/<kind>. The
# folder is configured on first use, and again whenever cmake arguments are given.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-debug}"; shift || true
case "$kind" in
  debug)   type=Debug;   extra=(-DORVIX_SANITIZE=ON -DORVIX_BUILD_TESTS=ON) ;;
  release) type=Release; extra=(-DORVIX_SANITIZE=OFF -DORVIX_BUILD_TESTS=OFF -DORVIX_BUILD_BENCH=ON) ;;
  *) echo "usage: $0 debug|release" >&2; exit 2 ;;
esac
gen=()
if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
dir="$root/build/$kind"
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" "${extra[@]}" "$@"
elif [[ $# -gt 0 ]]; then
  cmake -S "$root" -B "$dir" "$@"
fi
cmake --build "$dir" --parallel "$(nproc)"
