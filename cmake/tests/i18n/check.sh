#!/usr/bin/env bash
# check.sh ROOT WORK: the key list check refuses a list that misses a key the code asks for, even
# one the resources lack, and takes the list the collector writes.
set -uo pipefail
root="$1"; work="$2"
rm -rf "$work"; mkdir -p "$work/assets/resources/i18n" "$work/shell/i18n/tests" "$work/app"
git -C "$work" init -q
echo '{"items": [{"key": "pad_title"}, {"key": "push_d1_title"}, {"key": "push_d2_title"}]}' \
  >"$work/assets/resources/i18n/en.json"
cat >"$work/app/Screen.cpp" <<'CODE'
auto title = Localized("pad_title");
auto lost = Localized("missing_key");
auto push = WithDay("push_d{0}_title", day);
CODE
printf '# stale\npad_title\n' >"$work/shell/i18n/tests/used_keys.txt"
git -C "$work" add -A
collect="$root/scripts/collect-i18n-keys.py"
if out="$(python3 "$collect" "$work" --check)"; then
  echo "the stale list was accepted"; exit 1
fi
grep -q "missing_key is asked for by the code but not listed" <<<"$out" || { echo "$out"; exit 1; }
grep -q "push_d2_title is asked for" <<<"$out" || { echo "$out"; exit 1; }
python3 "$collect" "$work" --write && python3 "$collect" "$work" --check >/dev/null || exit 1
grep -qx "missing_key" "$work/shell/i18n/tests/used_keys.txt" || { echo "the written list lacks missing_key"; exit 1; }
echo "the key list check refuses the stale list"
