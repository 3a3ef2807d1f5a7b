#!/usr/bin/env bash
# check.sh ROOT WORK: the checks refuse the fixture's upward link and its include without a link.
set -uo pipefail
root="$1"; work="$2"
fixture="$root/cmake/tests/layers"
rm -rf "$work"
if out="$(cmake -S "$fixture" -B "$work/wrong" -DWRONG_LINK=ON 2>&1)"; then
  echo "the upward link was accepted"; exit 1
fi
grep -q "orvix_fixture_low (layer 0) links orvix_fixture_high (layer 1)" <<<"$out" || { echo "$out"; exit 1; }
cmake -S "$fixture" -B "$work/right" >/dev/null || exit 1
if out="$(python3 "$root/scripts/check-includes.py" "$work/right/modules.json" "$fixture")"; then
  echo "the include without a link was accepted"; exit 1
fi
grep -q "engine/low/Low.cpp: includes app/high/High.h of orvix_fixture_high" <<<"$out" || { echo "$out"; exit 1; }
echo "both checks refuse the fixture's faults"
