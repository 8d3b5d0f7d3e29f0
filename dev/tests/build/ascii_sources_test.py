#!/usr/bin/env python3
"""Every file the Flutter tool's build reads from this folder is plain ASCII:
MSVC reads a source without a byte-order mark in the system's code page, so a
byte above 0x7F is a warning (an error under /WX) on some Windows systems.
Text that needs more is written with escapes.

Checks the host's sources (runner/, bridge/, autostart/, diagnostics/,
platform/, flutter/) and every CMake file; prints each offending byte's file,
line and column of its first such byte. Pass other paths to check those instead."""

import os
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
SOURCE_FOLDERS = ["runner", "bridge", "autostart", "diagnostics", "platform",
                  "flutter"]
# Not read as text by any compiler.
BINARY_SUFFIXES = (".ico",)
# Builds and the SDK the Flutter tool unpacks are not ours.
SKIPPED_FOLDERS = {".git", "ephemeral"}


def is_cmake(name):
    return name == "CMakeLists.txt" or name.endswith(".cmake")


def product_files():
    for folder in SOURCE_FOLDERS:
        for top, folders, names in os.walk(os.path.join(REPO, folder)):
            folders[:] = [f for f in folders if f not in SKIPPED_FOLDERS]
            for name in names:
                if not name.endswith(BINARY_SUFFIXES):
                    yield os.path.join(top, name)
    for top, folders, names in os.walk(REPO):
        folders[:] = [f for f in folders if f not in SKIPPED_FOLDERS
                      and not (top == REPO and f.startswith("build"))]
        for name in names:
            if is_cmake(name):
                yield os.path.join(top, name)


def non_ascii_lines(path):
    """(line number, column of the first byte above 0x7F) of each line
    holding one."""
    with open(path, "rb") as file:
        for number, line in enumerate(file, 1):
            column = next((i for i, byte in enumerate(line, 1) if byte > 0x7F),
                          None)
            if column:
                yield number, column


def main():
    paths = sys.argv[1:] or sorted(set(product_files()))
    found = 0
    for path in paths:
        for number, column in non_ascii_lines(path):
            found += 1
            print(f"{os.path.relpath(path, REPO)}:{number}:{column}: "
                  "not ASCII")
    print(f"{len(paths)} files checked, {found} lines not ASCII")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
