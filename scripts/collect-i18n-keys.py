#!/usr/bin/env python3
"""Collects every localisation key the app's code asks for.

Usage: collect-i18n-keys.py REPO_ROOT [--write | --check]

Without an option it prints the keys; --write writes them into shell/i18n/tests/used_keys.txt,
--check fails when that file differs from what the code asks for today.

The app's sources are the C++ files git tracks outside tests, benchmarks, the back end and the
tools. A key the code asks for is
- a string literal handed to a lookup (GetLocalizedValue, GetLocalizedCount, Localized,
  LocalizedCount, Text, TranslatableElement, Translated), whether the resources hold it or not;
- any other string literal that is a key of the English resource;
- a key of the English resource that the code builds: a literal with "{0}" in it ("push_d{0}_title"
  stands for push_d1_title, push_d2_title...), a literal followed by "+" ("date_month_short_" + n),
  or a literal joined to one of the code's suffix literals (key + "_title");
- with each of those, its "_one" form when the resource holds one (the count lookup's singular).
"""
import json
import os
import re
import subprocess
import sys

USED_KEYS = "shell/i18n/tests/used_keys.txt"
HEADER = [
    "# Every localisation key the app's code asks for, one per line, written by",
    "# scripts/collect-i18n-keys.py --write; the English resource must hold each of them.",
]
LITERAL = r'"((?:[^"\\\n]|\\.)*)"'
LOOKUP = re.compile(
    r"\b(?:GetLocalizedValue|GetLocalizedCount|Localized|LocalizedCount|Text|TranslatableElement>)\(\s*"
    + LITERAL)
TRANSLATED = re.compile(r"\bTranslated\((?:[^;]*?),\s*" + LITERAL + r"\s*\)")
PREFIX = re.compile(LITERAL + r"\s*\+")
SUFFIX = re.compile(r"\+\s*" + LITERAL)
KEYLIKE = re.compile(r"[a-z][a-z0-9_]*")


def sources(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "*.cpp", "*.h"], capture_output=True,
                            text=True, check=True).stdout.split()
    skipped = ("backend/", "tools/", "bench/")
    for path in listed:
        parts = path.split("/")
        if path.startswith(skipped) or "tests" in parts or "bench" in parts or "testing" in parts:
            continue
        yield path


def english_keys(root):
    with open(os.path.join(root, "assets/resources/i18n/en.json"), encoding="utf-8") as f:
        return {item["key"] for item in json.load(f)["items"]}


def collect(root):
    english = english_keys(root)
    asked, stems, suffixes, patterns = set(), set(), set(), []
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        asked.update(m.group(1) for m in LOOKUP.finditer(text) if KEYLIKE.fullmatch(m.group(1)))
        asked.update(m.group(1) for m in TRANSLATED.finditer(text) if KEYLIKE.fullmatch(m.group(1)))
        for m in re.finditer(LITERAL, text):
            literal = m.group(1)
            if literal in english:
                asked.add(literal)
            elif "{0}" in literal and KEYLIKE.fullmatch(literal.replace("{0}", "0")):
                patterns.append(re.escape(literal).replace(re.escape("{0}"), r"\d+"))
            elif KEYLIKE.fullmatch(literal):
                stems.add(literal)
        patterns += [re.escape(m.group(1)) + r"\d+" for m in PREFIX.finditer(text)
                     if KEYLIKE.fullmatch(m.group(1)) and m.group(1).endswith("_")]
        suffixes.update(m.group(1) for m in SUFFIX.finditer(text) if re.fullmatch(r"_[a-z0-9_]+", m.group(1)))
    built = {key for key in english if any(re.fullmatch(p, key) for p in patterns)}
    built |= {stem + suffix for stem in stems for suffix in suffixes if stem + suffix in english}
    keys = asked | built
    keys |= {key + "_one" for key in keys if key + "_one" in english}
    return sorted(keys)


def listed(root):
    with open(os.path.join(root, USED_KEYS), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("--") or len(args) > 2 or args[1:] not in ([], ["--write"], ["--check"]):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = args[0]
    keys = collect(root)
    if args[1:] == ["--write"]:
        with open(os.path.join(root, USED_KEYS), "w", encoding="utf-8") as f:
            f.write("\n".join(HEADER + keys) + "\n")
    elif args[1:] == ["--check"]:
        have = listed(root)
        if have != keys:
            for key in sorted(set(keys) - set(have)):
                print(f"{USED_KEYS}: {key} is asked for by the code but not listed")
            for key in sorted(set(have) - set(keys)):
                print(f"{USED_KEYS}: {key} is listed but the code no longer asks for it")
            if set(have) == set(keys):
                print(f"{USED_KEYS}: the keys are not in order")
            print("run scripts/collect-i18n-keys.py . --write and commit the list")
            return 1
        print(f"{USED_KEYS} lists the {len(keys)} keys the code asks for")
    else:
        print("\n".join(keys))
    return 0


if __name__ == "__main__":
    sys.exit(main())
