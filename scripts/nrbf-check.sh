#!/usr/bin/env bash
# scripts/nrbf-check.sh: checks our MS-NRBF reader and writer against the platform's own
# serialiser (Mono's BinaryFormatter). Each side writes the same table of values
# (scripts/nrbf-check/Check.cs and platform/nrbf/check/NrbfCheck.cpp), then each reads the
# other's files, and the bytes of the two sides are compared. Run by hand, not by ./test.sh; it
# installs Mono when it is missing. `build/nrbf-check/nrbf-check hex FILE` prints a file as a
# test fixture.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$root/build/nrbf-check"

if ! command -v mcs >/dev/null || ! command -v mono >/dev/null; then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  echo "nrbf-check: installing Mono"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends mono-mcs mono-runtime
fi

rm -rf "$work"
mkdir -p "$work/platform" "$work/ours"
# Our side comes from the debug build (configured here when it is not yet).
if [[ ! -f "$root/build/debug/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$root/build/debug" -DCMAKE_BUILD_TYPE=Debug -DORVIX_SANITIZE=ON -DORVIX_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$root/build/debug" --target nrbf-check --parallel 4 >/dev/null
cp "$root/build/debug/platform/nrbf/nrbf-check" "$work/nrbf-check"

# The A/B-test class lives in a library of the kit's name; the program is built under the game's
# assembly name, which the statistics record carries.
mcs -nologo -target:library -out:"$work/com.orvix.kits.abtest-kit.dll" "$root/scripts/nrbf-check/AbTestKit.cs"
mcs -nologo -r:"$work/com.orvix.kits.abtest-kit.dll" -out:"$work/Assembly-CSharp.exe" "$root/scripts/nrbf-check/Check.cs"

(cd "$work" && mono Assembly-CSharp.exe write platform)
"$work/nrbf-check" write "$work/ours"

status=0
echo "== the platform reads our files"
(cd "$work" && mono Assembly-CSharp.exe read ours) || status=1
echo "== we read the platform's files"
"$work/nrbf-check" read "$work/platform" || status=1
echo "== bytes"
for file in "$work"/platform/*.bin; do
  name="$(basename "$file" .bin)"
  if cmp -s "$file" "$work/ours/$name.bin"; then
    echo "$name: same bytes"
  else
    echo "$name: bytes differ"
  fi
done
exit $status
