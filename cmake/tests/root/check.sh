#!/usr/bin/env bash
# check.sh ROOT WORK: the root check refuses a stray file committed beside the listed ones.
set -uo pipefail
root="$1"; work="$2"
rm -rf "$work"; mkdir -p "$work"
git -C "$work" init -q
touch "$work/README.md" "$work/shot.png"
git -C "$work" add README.md shot.png
if out="$(python3 "$root/scripts/check-root.py" "$work")"; then
  echo "the stray file was accepted"; exit 1
fi
grep -q "^shot.png: not a file the repository root holds" <<<"$out" || { echo "$out"; exit 1; }
grep -q "README.md" <<<"$out" && { echo "$out"; exit 1; }
echo "the root check refuses the stray file"
