#!/usr/bin/env python3
"""check-root.py ROOT: the repository's top level holds only the files listed here, so a stray
screenshot or scratch file written by a test or a session never lands beside them."""
import subprocess
import sys

ALLOWED_FILES = {
    ".clang-format", ".gitignore", "CMakeLists.txt", "CONVENTIONS.md", "README.md",
    "bench.sh", "run.sh", "test.sh",
}


def main() -> int:
    root = sys.argv[1]
    names = subprocess.run(["git", "-C", root, "ls-files"], check=True, capture_output=True,
                           text=True).stdout.split("\n")
    stray = sorted({n for n in names if n and "/" not in n} - ALLOWED_FILES)
    for name in stray:
        print(f"{name}: not a file the repository root holds (scripts/check-root.py lists them)")
    return 1 if stray else 0


if __name__ == "__main__":
    sys.exit(main())
