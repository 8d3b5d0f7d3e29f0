#!/usr/bin/env python3
"""A configure by hand or by an IDE before the first `flutter build windows`
must not take the Flutter tool's later builds over.

The repository is copied as an app's windows/ folder and configured with the
mingw preset, which lays out the stand-in SDK. Then, as the tool does: it
writes its own generated_config.cmake (another Flutter root, another version),
plugin links (another package folder) and plugin files in flutter/ (which
must be the committed ones), and configures a new build folder
with -DFLUTTER_TARGET_PLATFORM=windows-x64 and no preset. That configure must
use the tool's files as they are: the file and the links stay as written, the
build runs the tool's backend and compiles the tool's version. A later preset
configure must refuse rather than rewrite them.

The tool's configure is also the shipping build's: it shows a warning when no
tunnel engine is provided. In both builds the host's own settings (include
root, strict C++17, NOMINMAX, warnings as errors, the Windows version, the
static runtime) are on the host and stay off the plugins, whose link the
bundle's runtime libraries make up for."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile

from flutter_tool_test import REPO, TOOLCHAIN, copy_app

TOOL_VERSION = ("4.5.6", "7")


def configure(*command, cwd=None):
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def links(folder):
    return {name: os.readlink(os.path.join(folder, name))
            for name in sorted(os.listdir(folder))}


def build_statements(build):
    """(outputs, rule, inputs, variables) of each build statement of the
    folder's build.ninja."""
    statements = []
    with open(os.path.join(build, "build.ninja")) as file:
        for line in file:
            line = line.rstrip("\n")
            if line.startswith("build "):
                head, _, tail = line[len("build "):].partition(": ")
                rule, *inputs = tail.split("|")[0].split()
                statements.append((head.split(), rule, inputs, {}))
            elif line.startswith("  ") and statements and " = " in line:
                name, _, value = line.strip().partition(" = ")
                statements[-1][3][name] = value.replace("$$", "$")
    return statements


def compile_flags(build, source_tail):
    """The compiler arguments of the first source whose path ends with
    source_tail."""
    for _, rule, inputs, variables in build_statements(build):
        if rule.startswith("CXX_COMPILER") and inputs[0].endswith(source_tail):
            return shlex.split(" ".join(variables.get(name, "") for name in
                                        ("DEFINES", "FLAGS", "INCLUDES")))
    raise AssertionError(f"{source_tail} is not compiled")


def link_flags(build, output_tail):
    """The linker options of the file whose path ends with output_tail."""
    for outputs, rule, _, variables in build_statements(build):
        if "LINKER" in rule and any(o.endswith(output_tail) for o in outputs):
            return shlex.split(variables.get("LINK_FLAGS", ""))
    raise AssertionError(f"{output_tail} is not linked")


def host_settings(build, source_tail, windows, output_tail=None):
    """Which of the host's own settings the compile of a source (and the link
    of its output, when given) has."""
    flags = compile_flags(build, source_tail)
    found = {"NOMINMAX": "-DNOMINMAX" in flags,
             "windows/ on the include path": f"-I{windows}" in flags,
             "strict C++17": "-std=c++17" in flags,
             "-Wall": "-Wall" in flags, "-Wextra": "-Wextra" in flags,
             "-Werror": "-Werror" in flags,
             "the Windows 10 API": "-D_WIN32_WINNT=0x0A00" in flags}
    if output_tail:
        link = link_flags(build, output_tail)
        found["a static runtime"] = all(
            option in link
            for option in ("-static", "-static-libgcc", "-static-libstdc++"))
    return found


def check_settings(build, windows, problems, configure):
    """The host's settings are its own: the host has all of them, a plugin
    none, its link included (the stand-in plugin packages are built as a
    real plugin is, by their own CMakeLists alone)."""
    host = host_settings(build, "/runner/flutter_window.cc", windows,
                         "runner/Brenvo.exe")
    if not all(host.values()):
        problems.append(f"{configure}: the host lacks its own settings: {host}")
    plugin = host_settings(
        build, "/app_links/windows/app_links_plugin_c_api.cc", windows,
        "app_links_plugin.dll")
    if any(plugin.values()):
        problems.append(f"{configure}: a plugin gets the host's settings: "
                        f"{plugin}")


def main():
    work = tempfile.mkdtemp(prefix="brenvo-tool-files-")
    problems = []
    try:
        app = os.path.join(work, "app")
        windows = os.path.join(app, "windows")
        copy_app(app)
        ephemeral = os.path.join(windows, "flutter", "ephemeral")

        # 1. A configure before the tool's first build (an IDE, by hand).
        code, output = configure("cmake", "--preset", "mingw", cwd=windows)
        assert code == 0, f"the mingw preset does not configure:\n{output[-4000:]}"
        preset_build = os.path.join(windows, "build", "windows")
        standin_root = os.path.join(preset_build, "flutter_root")

        # 2. The tool writes its own files: another Flutter root, the app's
        # version, plugin links into its package cache.
        flutter_root = os.path.join(work, "flutter")
        os.makedirs(os.path.join(flutter_root, "bin"))
        cache = os.path.join(work, "pub-cache")
        shutil.copytree(os.path.join(windows, "dev", "standins"),
                        os.path.join(cache, "standins"), symlinks=True)
        code, output = configure(
            "cmake", f"-DFLUTTER_ROOT={flutter_root}", f"-DPROJECT_DIR={app}",
            f"-DWINDOWS_DIR={windows}",
            f"-DPLUGINS_DIR={os.path.join(cache, 'standins', 'plugins')}",
            f"-DBUILD_NAME={TOOL_VERSION[0]}", f"-DBUILD_NUMBER={TOOL_VERSION[1]}",
            "-P", os.path.join(windows, "dev", "standins", "flutter_tool",
                               "write_tool_files.cmake"))
        assert code == 0, output
        # The plugin files the tool rewrites in flutter/ are committed as it
        # writes them.
        for name in ("generated_plugin_registrant.cc",
                     "generated_plugin_registrant.h", "generated_plugins.cmake"):
            with open(os.path.join(windows, "flutter", name), "rb") as written, \
                    open(os.path.join(REPO, "flutter", name), "rb") as committed:
                if written.read() != committed.read():
                    problems.append(f"flutter/{name} is not as the tool writes it")
        config = os.path.join(ephemeral, "generated_config.cmake")
        with open(config, "rb") as file:
            tool_config = file.read()
        tool_links = links(os.path.join(ephemeral, ".plugin_symlinks"))

        # 3. The tool's configure of a new build folder.
        out = os.path.join(app, "build", "windows", "x64")
        code, output = configure(
            "cmake", "-S", windows, "-B", out, "-G", "Ninja",
            "-DFLUTTER_TARGET_PLATFORM=windows-x64",
            f"-DCMAKE_TOOLCHAIN_FILE={TOOLCHAIN}", "-DCMAKE_BUILD_TYPE=Release")
        assert code == 0, f"the tool's configure fails:\n{output[-4000:]}"

        with open(config, "rb") as file:
            if file.read() != tool_config:
                problems.append("the tool's generated_config.cmake was rewritten")
        if links(os.path.join(ephemeral, ".plugin_symlinks")) != tool_links:
            problems.append("the tool's plugin links were rewritten")
        with open(os.path.join(out, "build.ninja")) as file:
            ninja = file.read()
        backend = f"{flutter_root}/packages/flutter_tools/bin/tool_backend.bat"
        if backend not in ninja:
            problems.append("the build does not run the tool's backend")
        if standin_root in ninja or os.path.exists(os.path.join(out, "flutter_root")):
            problems.append("the build uses a stand-in Flutter root")
        version = '-DFLUTTER_VERSION="{}+{}"'.format(*TOOL_VERSION)
        if version not in compile_flags(out, "/runner/main.cc"):
            problems.append("Brenvo.exe is not built with the tool's version")

        # The shipping build without windows/engine/app-op.dll.
        if not ("CMake Warning" in output and "app-op.dll" in output):
            problems.append("no warning that the bundle lacks app-op.dll:\n"
                            + output[-2000:])

        # The host's settings are its own, in the shipping build and in the
        # development build.
        check_settings(out, windows, problems, "the tool's configure")
        check_settings(preset_build, windows, problems, "the mingw preset")

        # 4. Asked for the stand-in SDK again, a configure refuses rather than
        # rewrite the tool's files.
        code, output = configure("cmake", "--preset", "mingw", cwd=windows)
        if code == 0:
            problems.append("a preset configure takes the tool's files over")
        with open(config, "rb") as file:
            if file.read() != tool_config:
                problems.append("a preset configure rewrote generated_config.cmake")
        if links(os.path.join(ephemeral, ".plugin_symlinks")) != tool_links:
            problems.append("a preset configure rewrote the plugin links")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    assert not problems, "\n".join(problems)


if __name__ == "__main__":
    sys.exit(main())
