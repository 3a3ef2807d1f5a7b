#!/usr/bin/env bash
# check.sh ROOT WORK: the checks refuse the fixture's upward link, its includes without a link (of a
# higher layer and of its own), and its upward include over a listed link.
set -uo pipefail
root="$1"; work="$2"
fixture="$root/cmake/tests/layers"
rm -rf "$work"
expect() {  # expect TEXT OUTPUT
  grep -qF "$1" <<<"$2" || { echo "missing: $1"; echo "$2"; exit 1; }
}
if out="$(cmake -S "$fixture" -B "$work/wrong" -DWRONG_LINK=ON 2>&1)"; then
  echo "the upward link was accepted"; exit 1
fi
expect "orvix_fixture_low (layer 0) links orvix_fixture_high (layer 1)" "$out"
cmake -S "$fixture" -B "$work/right" >/dev/null || exit 1
if out="$(python3 "$root/scripts/check-includes.py" "$work/right/modules.json" "$fixture")"; then
  echo "the include without a link was accepted"; exit 1
fi
expect "engine/low/Low.cpp: includes app/high/High.h of orvix_fixture_high" "$out"
expect "engine/low/Beside.cpp: includes engine/other/Other.h of orvix_fixture_other, which orvix_fixture_low does not link" "$out"
cmake -S "$fixture" -B "$work/excused" -DEXCUSED_LINK=ON >/dev/null || { echo "the listed link was refused"; exit 1; }
if out="$(python3 "$root/scripts/check-includes.py" "$work/excused/modules.json" "$fixture")"; then
  echo "the upward include over a listed link was accepted"; exit 1
fi
expect "engine/low/Low.cpp: includes app/high/High.h of orvix_fixture_high (layer 1), above orvix_fixture_low (layer 0)" "$out"
echo "the checks refuse the fixture's faults"
