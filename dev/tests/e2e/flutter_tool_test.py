#!/usr/bin/env python3
"""Builds the product folders the way the Flutter tool builds a Windows app,
and runs a session of the installed Brenvo.exe under Wine.

The repository without its development folder (dev/) is copied as the
windows/ folder of an app, and the stand-in plugin packages into a package
cache beside it, so the build can reach nothing of dev/. A Flutter root is
prepared from the stand-in SDK that the development build made (its tool
backend and engine artifacts, as an installed SDK has them). Then, as the
tool does: its files are written (generated_config.cmake, plugin links, the
plugin registrant), the backend lays out flutter/ephemeral/, the folder is
configured with -DFLUTTER_TARGET_PLATFORM=windows-x64 and its install target
is built. The bundle's layout is checked and the installed Brenvo.exe answers
a session, with every plugin registrar looked up in order."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from harness import call, wait
from host import Brenvo, Prefix

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
DEV = os.path.join(REPO, "dev")
TOOLCHAIN = os.path.join(DEV, "cmake", "mingw-w64-x86_64.cmake")

# What a user's bundle holds beside Brenvo.exe.
BUNDLE_FILES = [
    "Brenvo.exe", "flutter_windows.dll", "app-op.dll",
    "app_links_plugin.dll", "connectivity_plus_plugin.dll",
    "file_selector_windows_plugin.dll",
    "flutter_secure_storage_windows_plugin.dll",
    "permission_handler_windows_plugin.dll", "screen_retriever_plugin.dll",
    "tray_manager_plugin.dll", "url_launcher_windows_plugin.dll",
    "window_manager_plugin.dll", "windows_notification_plugin.dll",
    # Built with MinGW, the plugins import its runtime.
    "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
    os.path.join("data", "icudtl.dat"), os.path.join("data", "app.so"),
    os.path.join("data", "flutter_assets", "AssetManifest.json"),
]

# The registrars Brenvo.exe looks up, in order.
REGISTRAR_LOOKUPS = [
    "AppLinksPluginCApi", "ConnectivityPlusWindowsPlugin", "FileSelectorWindows",
    "FirebaseCorePluginCApi", "FlutterSecureStorageWindowsPlugin",
    "PermissionHandlerWindowsPlugin", "ScreenRetrieverPlugin",
    "SentryFlutterPlugin", "TrayManagerPlugin", "UrlLauncherWindows",
    "WindowManagerPlugin", "WindowsNotificationPluginCApi"]


def run(*command, env=None):
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    assert done.returncode == 0, f"{command} failed:\n{done.stdout[-6000:]}"
    return done.stdout


def copy_app(app, development=True):
    """The repository as the app's windows/ folder, without builds, history
    or a prepared SDK; without dev/ unless development."""
    skipped = [".git", "build*", "ephemeral", "__pycache__"]

    def ignore(folder, names):
        ignored = shutil.ignore_patterns(*skipped)(folder, names)
        if not development and os.path.samefile(folder, REPO):
            ignored.add("dev")
        return ignored

    shutil.copytree(REPO, os.path.join(app, "windows"), ignore=ignore,
                    symlinks=True)


def copy_standins(cache):
    """The stand-in packages in a package cache, as pub keeps plugins."""
    standins = os.path.join(cache, "standins")
    shutil.copytree(os.path.join(DEV, "standins"), standins, symlinks=True,
                    ignore=shutil.ignore_patterns("__pycache__"))
    return standins


def prepare_flutter_root(build, root):
    """An installed Flutter SDK: the tool backend and the engine artifacts,
    copied from the stand-in root the development build prepared, without its
    note on where to rebuild them from."""
    made = os.path.join(build, "flutter_root")
    ignore = shutil.ignore_patterns("standin-sdk.cmake")
    shutil.copytree(made, root, ignore=ignore)
    artifacts = os.path.join(root, "bin", "cache", "artifacts", "engine",
                             "windows-x64")
    assert os.path.exists(os.path.join(artifacts, "flutter_windows.dll.lib")), \
        "the development build has not built the stand-in SDK"


def tool_environment(root, app):
    env = dict(os.environ)
    env.update({"FLUTTER_ROOT": root, "PROJECT_DIR": app,
                "FLUTTER_EPHEMERAL_DIR": os.path.join(app, "windows", "flutter",
                                                      "ephemeral")})
    return env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    options = parser.parse_args()
    build = os.path.abspath(options.build)

    work = tempfile.mkdtemp(prefix="brenvo-flutter-app-")
    try:
        app = os.path.join(work, "app")
        root = os.path.join(work, "flutter")
        windows = os.path.join(app, "windows")
        copy_app(app, development=False)
        assert not os.path.exists(os.path.join(windows, "dev"))
        standins = copy_standins(os.path.join(work, "pub-cache"))
        prepare_flutter_root(build, root)
        # The tunnel engine is provided beside the sources, as a user would.
        os.makedirs(os.path.join(windows, "engine"))
        shutil.copy2(os.path.join(build, "bin", "app-op.dll"),
                     os.path.join(windows, "engine", "app-op.dll"))

        # The tool's files, then its backend lays out ephemeral/.
        run("cmake", f"-DFLUTTER_ROOT={root}", f"-DPROJECT_DIR={app}",
            f"-DWINDOWS_DIR={windows}",
            f"-DPLUGINS_DIR={os.path.join(standins, 'plugins')}",
            "-P", os.path.join(standins, "flutter_tool",
                               "write_tool_files.cmake"))
        backend = os.path.join(root, "packages", "flutter_tools", "bin",
                               "tool_backend.bat")
        run(backend, "windows-x64", "Release", env=tool_environment(root, app))
        ephemeral = os.path.join(windows, "flutter", "ephemeral")
        for name in ("flutter_windows.dll", "flutter_windows.dll.lib",
                     "flutter_windows.h", "icudtl.dat",
                     os.path.join("cpp_client_wrapper", "core_implementations.cc"),
                     os.path.join("cpp_client_wrapper", "include", "flutter",
                                  "method_channel.h")):
            assert os.path.exists(os.path.join(ephemeral, name)), name

        # Configure and build the install target.
        out = os.path.join(app, "build", "windows", "x64")
        run("cmake", "-S", windows, "-B", out, "-G", "Ninja",
            "-DFLUTTER_TARGET_PLATFORM=windows-x64",
            f"-DCMAKE_TOOLCHAIN_FILE={TOOLCHAIN}", "-DCMAKE_BUILD_TYPE=Release")
        run("cmake", "--build", out, "--target", "install", "-j2")

        bundle = os.path.join(out, "runner")
        missing = [name for name in BUNDLE_FILES
                   if not os.path.exists(os.path.join(bundle, name))]
        assert not missing, f"missing from the bundle: {missing}"
        # Nothing of the development build came along.
        assert not os.path.exists(os.path.join(out, "bin")), "development build"

        # A prefix of its own: the build above takes minutes, and the main
        # prefix's single-instance scenarios must not wait for it.
        prefix = Prefix(build, "flutter-tool")
        with Brenvo(build, prefix, folder=bundle, commands=[
                call("access", call_id="access"), wait("access"),
                call("get_device_id", call_id="device"), wait("device"),
                {"window": "close"}]) as host:
            assert host.answer("access").get("success", "no") is None
            assert host.answer("device").get("success") == "demo-device-0001"
            assert host.wait_exit() == 0
            # With the registrant as the tool wrote it, the host still looks
            # the error-reporting plugin's registrar up in its place.
            lookups = [e["name"] for e in host.flutter_events()
                       if e["event"] == "registrar"]
            assert lookups == REGISTRAR_LOOKUPS, lookups
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
