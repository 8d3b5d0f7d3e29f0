#!/usr/bin/env python3
"""The programs the sessions run are the ones that ship: built without the
hold points (bridge/sync_point.h), which only the native test builds keep.

Takes the hold points' names from the host's sources (the dotted names in
the files that use them, such as "switch.call_on") and looks for each in the
given programs, as the bytes a compiled name leaves. As a check that the
search sees the programs' strings, each must hold the tunnel channel's name.
Prints every name found and in which program."""

import os
import re
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
SOURCE_FOLDERS = ["runner", "bridge", "autostart", "diagnostics", "platform"]
USES_HOLD_POINTS = re.compile(rb'#include "bridge/sync_point\.h"')
# A narrow literal such as "switch.call_on" (not L"...": those are not points).
POINT_NAME = re.compile(rb'(?<![A-Za-z0-9_])"([a-z]+\.[a-z_]+)"')
ALWAYS_THERE = b"com.tarnwick.app/vpn"


def hold_point_names():
    names = set()
    for folder in SOURCE_FOLDERS:
        for top, _, files in os.walk(os.path.join(REPO, folder)):
            for name in files:
                if not name.endswith((".cc", ".h")):
                    continue
                with open(os.path.join(top, name), "rb") as file:
                    text = file.read()
                if USES_HOLD_POINTS.search(text) or name.startswith("sync_point."):
                    names.update(POINT_NAME.findall(text))
    return sorted(names)


def main():
    programs = sys.argv[1:]
    if not programs:
        print("usage: no_hold_points_test.py PROGRAM...")
        return 2
    names = hold_point_names()
    if not names:
        print("no hold point names found in the sources")
        return 1
    found = 0
    for program in programs:
        with open(program, "rb") as file:
            data = file.read()
        if ALWAYS_THERE not in data:
            print(f"{program}: {ALWAYS_THERE.decode()} not seen: "
                  "the search does not see its strings")
            found += 1
        for name in names:
            # A literal is stored with its terminating NUL.
            if re.search(rb"(?<![a-z_.])" + re.escape(name) + rb"\0", data):
                print(f"{program}: hold point {name.decode()}")
                found += 1
    print(f"{len(names)} hold point names, {len(programs)} programs, "
          f"{found} findings")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
