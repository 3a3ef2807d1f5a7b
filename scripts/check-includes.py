#!/usr/bin/env python3
"""Fails on an include of a header whose library the including library does not link, or of a
higher layer's header that ORVIX_INCLUDE_EXCEPTIONS does not list pair by pair.

Usage: check-includes.py MODULES_JSON REPO_ROOT

MODULES_JSON is written by the configure step (cmake/Layers.cmake): for every library, its folder,
layer, own sources and every library it links, directly or not, and the includes listed there as
exceptions. A source file belongs to the library that compiles it; a header to the library that
compiles the source of its name beside it, else to the library of the nearest library folder above
it (a folder holds one library, which scripts/check-modules.py checks). Files under tests/, bench/,
fuzz/ and testing/ folders, and sources no library compiles (programs' entries), are not checked.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SKIPPED = {"tests", "bench", "fuzz", "testing"}


class Owners:
    def __init__(self, modules):
        self.by_source = {}
        self.by_folder = {}
        for name, m in sorted(modules.items()):
            for source in m["sources"]:
                self.by_source[source] = name
            self.by_folder[m["folder"]] = name

    def folder_of(self, path):
        """The longest library folder above `path`."""
        best = None
        for folder in self.by_folder:
            if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
                best = folder
        return best

    def of(self, path):
        """The library that `path` belongs to, or None for a file of no library."""
        if path in self.by_source:
            return self.by_source[path]
        if not path.endswith(".h"):
            return None
        stem = path[:-2]
        for suffix in (".cpp", ".c"):
            if stem + suffix in self.by_source:
                return self.by_source[stem + suffix]
        return self.by_folder.get(self.folder_of(path))


def checked_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders if s not in SKIPPED and not s.startswith((".", "build")))
        for file in sorted(files):
            if file.endswith((".h", ".cpp", ".c")):
                yield os.path.relpath(os.path.join(folder, file), root)


def main():
    modules_file, root = sys.argv[1], sys.argv[2]
    with open(modules_file, encoding="utf-8") as f:
        written = json.load(f)
    modules = written["modules"]
    exceptions = set(written["exceptions"])
    owners = Owners(modules)
    problems = []
    for path in checked_files(root):
        home = owners.of(path)
        if home is None:
            continue
        allowed = set(modules[home]["links"]) | {home}
        layer = modules[home]["layer"]
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            if not os.path.exists(os.path.join(root, included)):
                continue  # a system or generated header
            if set(os.path.dirname(included).split("/")) & SKIPPED:
                continue
            owner = owners.of(included)
            if owner is None or owner == home:
                continue
            below = owner in allowed and modules[owner]["layer"] <= layer
            if below or f"{path} -> {included}" in exceptions:
                continue
            if modules[owner]["layer"] > layer:
                problems.append(f"{path}: includes {included} of {owner} (layer {modules[owner]['layer']}), "
                                f"above {home} (layer {layer})")
            else:
                problems.append(f"{path}: includes {included} of {owner}, which {home} does not link")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} includes break the layers: link the library below, or list the include "
              "in ORVIX_INCLUDE_EXCEPTIONS of cmake/Layers.cmake with its reason")
        return 1
    print(f"includes follow the links and layers of {len(modules)} libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
