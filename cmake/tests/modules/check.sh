#!/usr/bin/env bash
# check.sh ROOT WORK: the module check refuses a folder of two libraries, a library not named after
# its folder and a product file that includes a test's fake.
set -uo pipefail
root="$1"; work="$2"
rm -rf "$work"; mkdir -p "$work/tree/lib/testing" "$work/tree/other"
cat >"$work/modules.json" <<'JSON'
{"exceptions": [], "modules": {
  "orvix_lib": {"folder": "lib", "layer": 0, "links": [], "sources": ["lib/A.cpp"]},
  "orvix_lib_more": {"folder": "lib", "layer": 0, "links": [], "sources": ["lib/B.cpp"]},
  "orvix_wrong": {"folder": "other", "layer": 0, "links": [], "sources": ["other/C.cpp"]}}}
JSON
printf '#include "lib/testing/Fake.h"\n' >"$work/tree/lib/A.cpp"
printf 'int B();\n' >"$work/tree/lib/B.cpp"
printf 'int C();\n' >"$work/tree/other/C.cpp"
printf '#pragma once\n' >"$work/tree/lib/testing/Fake.h"
if out="$(python3 "$root/scripts/check-modules.py" "$work/modules.json" "$work/tree")"; then
  echo "the faults were accepted"; exit 1
fi
for line in "lib/ holds 2 libraries (orvix_lib, orvix_lib_more)" "other/ holds orvix_wrong; name it orvix_other" \
            "lib/A.cpp: includes lib/testing/Fake.h, a test's fake, from product code"; do
  grep -qF "$line" <<<"$out" || { echo "missing: $line"; echo "$out"; exit 1; }
done
echo "the module check refuses the fixture's faults"
