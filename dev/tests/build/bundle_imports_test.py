#!/usr/bin/env python3
"""Every library a module of the installed bundle imports is found: beside
Brenvo.exe, or among the system's own (here, those of the Wine prefix).

The stand-in plugins are built by their own CMakeLists, as every real plugin
is, so under MinGW they import the toolchain's runtime libraries, which no
Windows has: the bundle must bring them. Without them Brenvo.exe ends at once
with code 53. Usage: bundle_imports_test.py BUNDLE SYSTEM32 OBJDUMP"""

import os
import subprocess
import sys

RUNTIME = {"libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"}


def imports(objdump, module):
    listing = subprocess.run([objdump, "-p", module], capture_output=True,
                             text=True, check=True).stdout
    return [line.split("DLL Name:", 1)[1].strip().lower()
            for line in listing.splitlines() if "DLL Name:" in line]


def lower_names(folder):
    return {name.lower() for name in os.listdir(folder)}


def main():
    bundle, system32, objdump = sys.argv[1:4]
    beside = lower_names(bundle)
    system = lower_names(system32)
    modules = ["Brenvo.exe"] + sorted(
        name for name in os.listdir(bundle) if name.lower().endswith(".dll"))
    problems = []
    plugins = [name for name in modules if name.endswith("_plugin.dll")]
    # What a real plugin's build gives; otherwise this test shows nothing.
    if not plugins or not all(RUNTIME & set(imports(objdump, os.path.join(
            bundle, name))) for name in plugins):
        problems.append(f"the plugins do not import the MinGW runtime: {plugins}")
    for name in modules:
        missing = [library for library in imports(objdump, os.path.join(
            bundle, name)) if library not in beside and library not in system]
        if missing:
            problems.append(f"{name} imports what is nowhere: {missing}")
    assert not problems, "\n".join(problems)


if __name__ == "__main__":
    sys.exit(main())
