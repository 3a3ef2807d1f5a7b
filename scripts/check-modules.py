#!/usr/bin/env python3
"""Checks two rules of the tree's modules.

Usage: check-modules.py MODULES_JSON REPO_ROOT

A library folder holds one library, named orvix_<folder path with _ for />; and no file of a
library includes a header under a testing/ folder.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SKIPPED = {"tests", "bench", "fuzz", "testing"}


def library_problems(modules):
    folders = {}
    for name, m in modules.items():
        folders.setdefault(m["folder"], []).append(name)
    problems = []
    for folder, names in sorted(folders.items()):
        named = "orvix_" + folder.replace("/", "_")
        if len(names) > 1:
            problems.append(f"{folder}/ holds {len(names)} libraries ({', '.join(sorted(names))}); give each its folder")
        elif names[0] != named:
            problems.append(f"{folder}/ holds {names[0]}; name it {named}")
    return problems


def product_files(root, modules):
    folders = sorted({m["folder"] for m in modules.values()})
    for home in folders:
        if "testing" in home.split("/"):
            continue  # a library of test support
        for folder, subfolders, files in os.walk(os.path.join(root, home)):
            subfolders[:] = sorted(s for s in subfolders if s not in SKIPPED)
            rel = os.path.relpath(folder, root)
            # A deeper library folder is walked on its own.
            if rel != home and rel in folders:
                subfolders[:] = []
                continue
            for file in sorted(files):
                if file.endswith((".h", ".cpp", ".c")):
                    yield os.path.join(rel, file)


def testing_problems(root, modules):
    problems = []
    for path in product_files(root, modules):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            parts = set(os.path.dirname(included).split("/"))
            if "testing" in parts:
                problems.append(f"{path}: includes {included}, a test's fake, from product code")
    return problems


def main():
    modules_file, root = sys.argv[1], sys.argv[2]
    with open(modules_file, encoding="utf-8") as f:
        modules = json.load(f)["modules"]
    problems = library_problems(modules) + testing_problems(root, modules)
    for p in problems:
        print(p)
    if problems:
        print("one library per folder, named after it, and no testing/ include from product code")
        return 1
    print(f"{len(modules)} libraries, each alone in its folder and named after it, include no test fakes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
