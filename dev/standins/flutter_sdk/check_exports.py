#!/usr/bin/env python3
"""Checks that an engine library exports exactly the functions its headers
declare.

Every function the engine's C headers declare with FLUTTER_EXPORT must be in
the library's export table, and the library exports nothing else. The names
come from the headers themselves (by default headers/ beside this script), the
export table from `objdump -p`.

    check_exports.py [--headers DIR] [--objdump PROGRAM] LIBRARY.dll

Exits 0 when both lists agree, 1 when they differ (each difference listed),
2 when the headers or the library cannot be read.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys

HEADERS = (
    "flutter_export.h",
    "flutter_messenger.h",
    "flutter_plugin_registrar.h",
    "flutter_texture_registrar.h",
    "flutter_windows.h",
)


def strip_comments_and_directives(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"\\\n", " ", text)  # continued directive lines
    return "\n".join(line for line in text.splitlines()
                     if not line.lstrip().startswith("#"))


def declared_functions(folder):
    """{name: header} of every FLUTTER_EXPORT function declaration."""
    declared = {}
    for header in HEADERS:
        path = folder / header
        if not path.is_file():
            raise OSError(f"no header {path}")
        text = strip_comments_and_directives(path.read_text())
        # The name is the last identifier before the parameter list.
        for match in re.finditer(r"\bFLUTTER_EXPORT\b([^;{(]*)\(", text):
            names = re.findall(r"[A-Za-z_]\w*", match.group(1))
            if not names:
                raise OSError(f"{path}: unreadable declaration "
                              f"{match.group(0)!r}")
            if names[-1] in declared:
                raise OSError(f"{path}: {names[-1]} declared twice")
            declared[names[-1]] = header
    return declared


def exported_functions(library, objdump):
    output = subprocess.run([objdump, "-p", str(library)], check=True,
                            capture_output=True, text=True).stdout
    table = re.search(r"\[Ordinal/Name Pointer\] Table\n(.*?)(?:\n\s*\n|\Z)",
                      output, flags=re.S)
    if table is None:
        return set()  # no export table: nothing exported
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", table.group(1),
                          flags=re.M))


def find_objdump(chosen):
    for program in ([chosen] if chosen else
                    ["x86_64-w64-mingw32-objdump", "objdump"]):
        found = shutil.which(program)
        if found:
            return found
    raise OSError("no objdump found (give one with --objdump)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("library", type=pathlib.Path)
    parser.add_argument("--headers", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent /
                        "headers")
    parser.add_argument("--objdump")
    args = parser.parse_args()
    try:
        declared = declared_functions(args.headers)
        if not args.library.is_file():
            raise OSError(f"no library {args.library}")
        exported = exported_functions(args.library,
                                      find_objdump(args.objdump))
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"check_exports: {error}", file=sys.stderr)
        return 2

    missing = sorted(set(declared) - exported)
    extra = sorted(exported - set(declared))
    for name in missing:
        print(f"missing export: {name} (declared in {declared[name]})")
    for name in extra:
        print(f"export not declared in the headers: {name}")
    if missing or extra:
        print(f"{args.library}: {len(missing)} missing, {len(extra)} extra "
              f"of {len(declared)} declared")
        return 1
    print(f"{args.library}: exports exactly the {len(declared)} functions "
          f"of {args.headers}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
