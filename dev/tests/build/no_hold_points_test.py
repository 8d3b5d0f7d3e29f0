#!/usr/bin/env python3
"""The programs the sessions run are the ones that ship: built without the
hold points (bridge/sync_point.h) and the test hooks (BRENVO_TEST_HOOKS),
which only the native test builds keep.

Takes the hold points' names from the host's sources (the dotted names in
the files that use them, such as "switch.call_on") and looks for each in the
given programs, as the bytes a compiled name leaves. Test hooks are named
...ForTesting; MinGW keeps the programs' symbol names, so any name with that
mark is a hook compiled in. As checks that the searches see the programs'
strings and symbol names, each must hold the tunnel channel's name and that
of the function that starts a call's worker thread. Prints every name found
and in which program."""

import os
import re
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
SOURCE_FOLDERS = ["runner", "bridge", "autostart", "diagnostics", "platform"]
USES_HOLD_POINTS = re.compile(rb'#include "bridge/sync_point\.h"')
# A narrow literal such as "switch.call_on" (not L"...": those are not points).
POINT_NAME = re.compile(rb'(?<![A-Za-z0-9_])"([a-z]+\.[a-z_]+)"')
# A symbol holding a hook's name, mangled or not.
HOOK_SYMBOL = re.compile(rb"[A-Za-z0-9_]*ForTesting[A-Za-z0-9_]*")
ALWAYS_THERE = b"com.tarnwick.app/vpn"
ALWAYS_NAMED = b"StartCallWorker"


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


def findings(program, data, names):
    """What of the test builds the program holds, one line each."""
    found = []
    if ALWAYS_THERE not in data:
        found.append(f"{ALWAYS_THERE.decode()} not seen: "
                     "the search does not see its strings")
    if ALWAYS_NAMED not in data:
        found.append(f"{ALWAYS_NAMED.decode()} not seen: "
                     "the search does not see its symbol names")
    for name in names:
        # A literal is stored with its terminating NUL.
        if re.search(rb"(?<![a-z_.])" + re.escape(name) + rb"\0", data):
            found.append(f"hold point {name.decode()}")
    for symbol in sorted(set(HOOK_SYMBOL.findall(data))):
        found.append(f"test hook {symbol.decode()}")
    return [f"{program}: {line}" for line in found]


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
            lines = findings(program, file.read(), names)
        for line in lines:
            print(line)
        found += len(lines)
    print(f"{len(names)} hold point names, {len(programs)} programs, "
          f"{found} findings")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
