#!/usr/bin/env python3
"""Checks README.md's folder table against the tree and the layer table.

Usage: check-readme-folders.py MODULES_JSON REPO_ROOT

Every folder the table names exists; every library's folder is named by a row (its own, or a
row for a folder above it); and the rows that name library folders come in layer order.
"""
import json
import os
import re
import sys


def rows(readme):
    text = readme.split("## Folders", 1)[1].split("\n## ", 1)[0]
    for line in text.splitlines():
        if line.startswith("| `"):
            first = line.split("|")[1]
            yield [f.rstrip("/") for f in re.findall(r"`([^`]+)`", first)]


def main():
    modules_file, root = sys.argv[1], sys.argv[2]
    with open(modules_file, encoding="utf-8") as f:
        modules = json.load(f)["modules"]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        table = list(rows(f.read()))
    layer_of = {}
    for m in modules.values():
        layer_of[m["folder"]] = min(layer_of.get(m["folder"], m["layer"]), m["layer"])
    problems = []
    named = [folder for row in table for folder in row]
    for folder in named:
        if not os.path.isdir(os.path.join(root, folder)):
            problems.append(f"the table names {folder}/, which does not exist")
    for folder in sorted(layer_of):
        if not any(folder == n or folder.startswith(n + "/") for n in named):
            problems.append(f"no row names {folder}/")
    last = None
    for row in table:
        layers = [layer_of[f] for f in row if f in layer_of]
        if not layers:
            continue
        if last is not None and min(layers) < last[0]:
            problems.append(f"{row[0]}/ (layer {min(layers)}) comes after {last[1]}/ (layer {last[0]})")
        last = (max(layers), row[0])
    for p in problems:
        print(p)
    if problems:
        print("README.md's folder table names each library folder once, in the order of cmake/Layers.cmake")
        return 1
    print(f"the folder table names {len(named)} folders that exist, in layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
