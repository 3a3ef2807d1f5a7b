#!/usr/bin/env python3
"""Fails on an include of a header whose module the including module does not link.

Usage: check-includes.py MODULES_JSON REPO_ROOT

MODULES_JSON is written by the configure step (cmake/Layers.cmake): for every library, its folder
and every library it links, directly or not, and the includes listed there as exceptions. A file belongs to the library of the longest folder
that holds it; its own tests/, bench/, fuzz/ and testing/ folders are not scanned.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SKIPPED = {"tests", "bench", "fuzz", "testing"}


def owner_of(path, folders):
    """The folder of the modules that hold `path`: the longest module folder above it."""
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    modules_file, root = sys.argv[1], sys.argv[2]
    with open(modules_file, encoding="utf-8") as f:
        written = json.load(f)
    modules = written["modules"]
    exceptions = set(written["exceptions"])
    # A folder may hold more than one library: its files may use what any of them links.
    folders = {}
    for name, m in modules.items():
        entry = folders.setdefault(m["folder"], {"names": set(), "links": set()})
        entry["names"].add(name)
        entry["links"].update(m["links"])
    problems = []
    for home, entry in sorted(folders.items()):
        allowed = entry["links"] | entry["names"]
        name = " and ".join(sorted(entry["names"]))
        for folder, subfolders, files in os.walk(os.path.join(root, home)):
            rel = os.path.relpath(folder, root)
            subfolders[:] = [s for s in subfolders if s not in SKIPPED]
            if owner_of(rel, folders) != home:
                continue
            for file in files:
                # A program's entry links the program's own list, not its folder's library.
                if not file.endswith((".h", ".cpp")) or file == "main.cpp":
                    continue
                with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    if not os.path.exists(os.path.join(root, included)):
                        continue  # a system or generated header
                    owner = owner_of(os.path.dirname(included), folders)
                    parts = set(os.path.dirname(included).split("/"))
                    if owner is None or owner == home or folders[owner]["names"] & allowed or parts & SKIPPED:
                        continue
                    if f"{rel}/{file} -> {included}" in exceptions:
                        continue
                    owners = " or ".join(sorted(folders[owner]["names"]))
                    problems.append(f"{rel}/{file}: includes {included} of {owners}, which {name} does not link")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} includes of modules that are not linked: link the module, or list the include "
              "in ORVIX_INCLUDE_EXCEPTIONS of cmake/Layers.cmake with its reason")
        return 1
    print(f"includes follow the links of {len(modules)} libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
