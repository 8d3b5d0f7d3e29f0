"""Runs Brenvo.exe under Wine with the stand-in engine and plugins beside it.

A run talks to the host through the interface driver inside the stand-in
engine: commands go through a FIFO (so a test can act between them), events
are read back from the transcript while the program runs, and the engine,
plugin and demo-engine records are read at the end."""

import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import time

from harness import DEV, check_no_second_answer, place_files, windows_path

WINE_RUN = os.path.join(DEV, "scripts", "wine-run")
WINE_PREFIX = os.path.join(DEV, "scripts", "wine-prefix")

INSTANCE_MUTEX = "vosk.mutex"
WINDOW_CLASS = "FLUTTER_VOSK_WIN32_WINDOW"

WM_DESTROY = 0x0002
WM_ENDSESSION = 0x0016
WM_FONTCHANGE = 0x001D
WM_DPICHANGED = 0x02E0
WM_DWMCOLORIZATIONCOLORCHANGED = 0x0320

BLOCK_TEXT_ENGLISH = "Closing tunnel, please wait\u2026"
BLOCK_TEXT_CHINESE = "\u6b63\u5728\u5173\u95ed\u96a7\u9053\uff0c\u8bf7\u7a0d\u5019\u2026"

# What the relay trace of the "host" prefix shows. The demo engine reads its
# delay switch (BRENVO_ENGINE_DELAY_<export>) as each export begins, so the
# environment reads place the engine's calls among the system calls.
RELAY_INCLUDE = ";".join([
    "kernel32.CreateMutexW", "kernel32.CloseHandle",
    "user32.ShutdownBlockReasonCreate", "user32.ShutdownBlockReasonDestroy",
    "kernel32.GetEnvironmentVariableW", "shell32.Shell_NotifyIconW",
    "ole32.CoUninitialize", "combase.CoUninitialize",
    "user32.CreateWindowExW", "user32.RegisterWindowMessageW",
    "user32.ChangeWindowMessageFilterEx"])
# 72 DPI: a scale of 0.75, so that heights in logical pixels are fractions.
HOST_PREFIX_DPI = 72
# The DPI of each private prefix; 120 is a scale of 1.25, where rounding and
# truncation part ways.
PREFIX_DPI = {"host": HOST_PREFIX_DPI, "dpi120": 120}

# Where the install step lays out Brenvo.exe with everything it loads.
BUNDLE = "runner"

# Driver commands of the interface's frames and exit.
HOLD_FIRST_FRAME = {"frame": "hold"}
PRESENT_FRAME = {"frame": "present"}
HOLD_EXIT_REQUESTS = {"app_exit": "hold"}
ANSWER_EXIT = {"app_exit": "exit"}
ANSWER_CANCEL = {"app_exit": "cancel"}
QUIT = {"app_exit": "quit"}

EVENT_TIMEOUT = 30
EXIT_TIMEOUT = 60
# How long a start waits for an instance on its way out before it exits 1.
ENDING_INSTANCE_WAIT = 60


class Prefix:
    """A Wine prefix of the build. "main" is the build's own (shared with the
    other Windows tests); "host" is this suite's private one, with a relay
    trace filter and a DPI of its own, where the registry may be changed and
    the session ended; "dpi120" has another DPI and draws on an X display
    (see VirtualDisplay), as Wine's null display is too small for it."""

    def __init__(self, build, name):
        self.build = os.path.abspath(build)
        self.name = name
        suffix = "" if name == "main" else "-" + name
        self.path = os.path.join(self.build, "wineprefix" + suffix)
        self.display = None
        subprocess.run([WINE_PREFIX, self.path], check=True)
        if name in PREFIX_DPI:
            self._configure_once()

    def env(self, extra=None):
        env = dict(os.environ)
        env["WINEPREFIX"] = self.path
        env.pop("WINEDEBUG", None)
        if self.display:
            env["DISPLAY"] = self.display
        env.update(extra or {})
        return env

    def wine(self, *args, env=None, timeout=EXIT_TIMEOUT):
        return subprocess.run([WINE_RUN, *args], env=self.env(env),
                              capture_output=True, timeout=timeout)

    def reg(self, *args):
        done = self.wine("reg", *args)
        assert done.returncode == 0, (args, done.stderr)

    def end_session(self):
        """Ends the Windows session of every program in the prefix."""
        done = self.wine("wineboot", "-e")
        assert done.returncode == 0, done.stderr

    def _configure_once(self):
        # The marker holds the settings made, so that changed settings reach
        # a prefix made earlier.
        marker = os.path.join(self.path, ".brenvo-host-configured")
        settings = f"{RELAY_INCLUDE} {PREFIX_DPI[self.name]}"
        with open(self.path + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if os.path.exists(marker) and open(marker).read() == settings:
                return
            if self.name == "host":
                self.reg("add", r"HKCU\Software\Wine\Debug", "/v",
                         "RelayInclude", "/d", RELAY_INCLUDE, "/f")
            else:
                # Back to Wine's X11 driver.
                self.reg("add", r"HKCU\Software\Wine\Drivers", "/v",
                         "Graphics", "/d", "x11", "/f")
            self.reg("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                     "/t", "REG_DWORD", "/d", str(PREFIX_DPI[self.name]), "/f")
            with open(marker, "w") as out:
                out.write(settings)


class VirtualDisplay:
    """An X display (Xvfb) that a prefix draws on for the length of a `with`
    block. Wine's null display is 1024 by 768 pixels, and no window grows
    taller than the screen. On the way out the prefix's programs end before
    the display does."""

    def __init__(self, prefix, width=1280, height=1024):
        self.prefix = prefix
        self.dir = tempfile.mkdtemp(prefix="brenvo-display-")
        number = os.path.join(self.dir, "display")
        with open(number, "w") as out:
            # Xvfb picks a free display and writes its number once ready.
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0",
                 f"{width}x{height}x24", "-nolisten", "tcp"],
                pass_fds=[out.fileno()], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + EVENT_TIMEOUT
        while True:
            with open(number) as written:
                display = written.read().strip()
            if display:
                break
            assert self.process.poll() is None, "Xvfb ended"
            assert time.monotonic() < deadline, "Xvfb never started"
            time.sleep(0.05)
        prefix.display = ":" + display

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        subprocess.run(["wineserver", "-k"], env=self.prefix.env(),
                       capture_output=True)
        self.prefix.display = None
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def read_json_lines(path):
    """Complete lines only: the program may be writing the last one."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    return [json.loads(line) for line in text.split("\n")[:-1] if line.strip()]


def matches(event, kind, fields):
    return event.get("event") == kind and all(
        event.get(key) == value for key, value in fields.items())


class Brenvo:
    """One Brenvo.exe process. Use as a context manager: the process is
    killed and its files removed on the way out."""

    def __init__(self, build, prefix, args=(), env=None, folder=None,
                 launcher=False, commands=(), placed=()):
        """`placed` puts build files in the "working" folder the program
        starts from, or on its "path" (see harness.place_files)."""
        self.build = os.path.abspath(build)
        self.prefix = prefix
        self.dir = tempfile.mkdtemp(prefix="brenvo-host-")
        folder = folder or os.path.join(self.build, BUNDLE)
        self.exe = os.path.join(folder, "Brenvo.exe")
        self.paths = {name: os.path.join(self.dir, name) for name in (
            "commands", "transcript", "flutter.log", "engine.log", "plugins.log",
            "dwm.log", "stderr.txt")}
        os.mkfifo(self.paths["commands"])
        # Read-write, so that opening does not wait for the program; the
        # driver sees the end of its commands once this is closed.
        self.commands = os.open(self.paths["commands"], os.O_RDWR)
        run_env = {
            "BRENVO_INTERFACE_SCRIPT": self.paths["commands"],
            "BRENVO_INTERFACE_TRANSCRIPT": self.paths["transcript"],
            "BRENVO_FLUTTER_LOG": self.paths["flutter.log"],
            "BRENVO_ENGINE_LOG": windows_path(self.paths["engine.log"]),
            "BRENVO_PLUGIN_LOG": self.paths["plugins.log"],
            # Read only by the recording dwmapi.dll of the theme tests.
            "BRENVO_DWM_LOG": windows_path(self.paths["dwm.log"]),
        }
        place_files(self.build, placed,
                    {"working": self.dir, "path": os.path.join(self.dir, "path")},
                    run_env)
        run_env.update(env or {})
        program = [self.exe]
        if launcher:
            program = [os.path.join(self.build, "fixtures", "host-launch.exe"),
                       windows_path(self.exe)]
        self.stderr = open(self.paths["stderr.txt"], "wb")
        self.process = subprocess.Popen(
            [WINE_RUN, *program, *args], env=prefix.env(run_env),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=self.stderr, cwd=self.dir)
        # The interface presents its first frame once the driver has read
        # the first line, unless that line holds it back.
        if not commands or commands[0] != HOLD_FIRST_FRAME:
            os.write(self.commands, b"\n")
        self.send(*commands)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            # Closed first: a program started through the launcher is not
            # the process killed below, and must not outlive the scenario.
            if self.commands is not None:
                # The interface's quit, for a close it holds.
                self.send({"window": "close"}, QUIT)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.stderr.close()
        if self.commands is not None:
            os.close(self.commands)
        shutil.rmtree(self.dir, ignore_errors=True)

    # Commands and events.

    def send(self, *commands):
        for command in commands:
            os.write(self.commands, (json.dumps(command) + "\n").encode())

    def end_commands(self):
        os.close(self.commands)
        self.commands = None

    def events(self):
        return read_json_lines(self.paths["transcript"])

    def wait_until(self, found, what, timeout=EVENT_TIMEOUT):
        """Polls `found()` until it gives something; fails once the program
        has ended without it, or after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            ended = self.process.poll() is not None
            result = found()
            if result:
                return result
            if ended:
                raise AssertionError(f"exited ({self.process.returncode}) "
                                     f"without {what}: {self.events()}")
            if time.monotonic() > deadline:
                raise AssertionError(f"no {what}: {self.events()}")
            time.sleep(0.05)

    def wait_for(self, kind, **fields):
        """The first transcript event of that kind with those fields."""
        return self.wait_until(
            lambda: next((e for e in self.events() if matches(e, kind, fields)),
                         None), f"{kind} {fields}")

    def wait_for_engine_event(self, kind, **fields):
        """The first engine (BRENVO_FLUTTER_LOG) event of that kind."""
        return self.wait_until(
            lambda: next((e for e in self.flutter_events()
                          if matches(e, kind, fields)), None),
            f"engine event {kind} {fields}")

    def answer(self, call_id):
        return self.wait_for("answer", id=call_id)

    def wait_for_count(self, kind, count):
        """Until the transcript holds `count` events of that kind."""
        return self.wait_until(
            lambda: sum(e["event"] == kind for e in self.events()) >= count,
            f"{count} {kind} event(s)")

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError(f"still running: {self.events()}")
        check_host_session(self.events(), self.stderr_text(),
                           self.flutter_events())
        return code

    def running(self):
        return self.process.poll() is None

    # Records.

    def flutter_events(self):
        return read_json_lines(self.paths["flutter.log"])

    def flutter_names(self):
        return [e["event"] for e in self.flutter_events()]

    def engine_records(self):
        return read_json_lines(self.paths["engine.log"])

    def engine_calls(self):
        return [c["call"] for c in read_json_lines(self.paths["engine.log"])
                if c["call"] != "load"]

    def plugins(self):
        path = self.paths["plugins.log"]
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [line.strip() for line in f if line.strip()]

    def dwm_lines(self):
        """(attribute, size, value) of each DwmSetWindowAttribute call."""
        path = self.paths["dwm.log"]
        if not os.path.exists(path):
            return []
        with open(path, encoding="ascii") as f:
            return [tuple(line.split()) for line in f if line.strip()]

    def stderr_text(self):
        self.stderr.flush()
        with open(self.paths["stderr.txt"], encoding="utf-8", errors="replace") as f:
            return f.read()


# Engine records of answers the host must never send: off the main thread,
# after the engine has gone, or a second time.
ENGINE_ANSWER_FAULTS = ("response_off_main_thread", "response_dropped",
                        "response_repeated")


def check_host_session(events, stderr, engine_events):
    """However a session went, every answer it sent was a first one, on the
    main thread, while the engine ran."""
    check_no_second_answer(events, stderr)
    faults = [e for e in engine_events if e["event"] in ENGINE_ANSWER_FAULTS]
    assert not faults, f"answers the engine recorded as faults: {faults}"


def second_start(build, prefix, args=(), env=None, timeout=EXIT_TIMEOUT):
    """Starts Brenvo.exe once more and waits for it; returns the exit code
    and the engine events it caused itself (none, when it only handed over)."""
    folder = tempfile.mkdtemp(prefix="brenvo-second-")
    try:
        log = os.path.join(folder, "flutter.log")
        run_env = {"BRENVO_FLUTTER_LOG": log}
        run_env.update(env or {})
        done = prefix.wine(os.path.join(os.path.abspath(build), BUNDLE, "Brenvo.exe"),
                           *args, env=run_env, timeout=timeout)
        return done.returncode, read_json_lines(log)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class HeldFixture:
    """A fixture program (build/fixtures/<program>) that takes its arguments
    (`args` gives them for the fixture's own folder) and then a READY and a
    RELEASE file: it holds something from READY on until RELEASE exists.
    Use as a context manager."""

    def __init__(self, build, prefix, program, args):
        self.dir = tempfile.mkdtemp(prefix="brenvo-fixture-")
        ready = os.path.join(self.dir, "ready")
        self.release = os.path.join(self.dir, "release")
        fixture = os.path.join(os.path.abspath(build), "fixtures", program)
        self.process = subprocess.Popen(
            [WINE_RUN, fixture, *args(self.dir), windows_path(ready),
             windows_path(self.release)],
            env=prefix.env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + EVENT_TIMEOUT
        while not os.path.exists(ready):
            code = self.process.poll()
            assert code is None, f"{program} ended with {code}"
            assert time.monotonic() < deadline, f"{program} never got ready"
            time.sleep(0.05)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        open(self.release, "w").close()
        try:
            self.process.wait(timeout=EXIT_TIMEOUT + ENDING_INSTANCE_WAIT)
        finally:
            if self.process.poll() is None:
                self.process.kill()
            shutil.rmtree(self.dir, ignore_errors=True)


class MutexHolder(HeldFixture):
    """Another process holding the single-instance mutex's name without a
    window: the mutex "owned", as an instance owns it while it starts and
    once it decides to end; "released", so that it exists with no owner; or
    an "event" under its name."""

    def __init__(self, build, prefix, mode="released", name=INSTANCE_MUTEX):
        super().__init__(build, prefix, "host-hold-mutex.exe",
                         lambda folder: [mode, name])


class OtherWindow(HeldFixture):
    """Another program's hidden window under the host's class name, above
    every other window; records() gives what reached it ("copydata <size>"
    for each WM_COPYDATA, "shown" when it was shown)."""

    def __init__(self, build, prefix):
        super().__init__(build, prefix, "host-other-window.exe",
                         lambda folder: [WINDOW_CLASS, windows_path(
                             os.path.join(folder, "log"))])
        self.log = os.path.join(self.dir, "log")

    def records(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="ascii") as f:
            return [line.strip() for line in f if line.strip()]


def isolated_bin(build, extra_files=()):
    """A copy of the installed bundle, with `extra_files` added."""
    folder = tempfile.mkdtemp(prefix="brenvo-bin-")
    shutil.copytree(os.path.join(build, BUNDLE), folder, dirs_exist_ok=True)
    for path in extra_files:
        shutil.copy2(path, folder)
    return folder


def relay_call_lines(trace, name):
    """(line number, thread, arguments) of every relay-traced call of
    `name`, in order."""
    marker = f":Call {name}("
    return [(number, line.split(":", 1)[0],
             line.split(marker, 1)[1].rsplit(") ret=", 1)[0])
            for number, line in enumerate(trace.splitlines()) if marker in line]


def relay_results(trace, name):
    """(line number, thread, arguments, return value) of every relay-traced
    call of `name` that returned, in the order of the calls. A call's return
    is the next one of `name` on its thread that no call nested in it
    takes."""
    marker, ret_marker = f":Call {name}(", f":Ret  {name}("
    results, open_calls = [], {}
    for number, line in enumerate(trace.splitlines()):
        thread = line.split(":", 1)[0]
        if marker in line:
            args = line.split(marker, 1)[1].rsplit(") ret=", 1)[0]
            open_calls.setdefault(thread, []).append((number, args))
        elif ret_marker in line and open_calls.get(thread):
            called, args = open_calls[thread].pop()
            value = line.split("retval=", 1)[1].split()[0]
            results.append((called, thread, args, value))
    return sorted(results)


def relay_calls(trace, name):
    """The arguments of every relay-traced call of `name`, in order."""
    return [args for _, _, args in relay_call_lines(trace, name)]


def relay_index(trace, text, start=0):
    """The number of the first trace line from `start` on that contains
    `text`, or -1."""
    lines = trace.splitlines()
    for number in range(start, len(lines)):
        if text in lines[number]:
            return number
    return -1


def relay_switch_reads(trace, switch):
    """(line number, thread, export) of each read of the demo engine's
    switch `switch` (e.g. "BRENVO_ENGINE_DELAY_") the trace shows, in order."""
    marker = f'L"{switch}'
    calls = []
    for number, line in enumerate(trace.splitlines()):
        if ":Call KERNEL32.GetEnvironmentVariableW(" in line and marker in line:
            export = line.split(marker, 1)[1].split('"', 1)[0]
            calls.append((number, line.split(":", 1)[0], export))
    return calls


def relay_engine_calls(trace):
    """(line number, thread, export) of each demo-engine export the trace
    shows beginning, in order."""
    return relay_switch_reads(trace, "BRENVO_ENGINE_DELAY_")


def relay_engine_returns(trace):
    """(line number, thread, export) of each demo-engine export the trace
    shows about to return: its crash switch is read last, after its delay
    and wait."""
    return relay_switch_reads(trace, "BRENVO_ENGINE_CRASH_")


def relay_text(argument):
    """Decodes a wide string argument of the relay trace: L"..." with
    non-ASCII code units written as \\xxxx."""
    body = argument[argument.index('L"') + 2:argument.rindex('"')]
    out, i = [], 0
    while i < len(body):
        if body[i] == "\\" and i + 1 < len(body) and body[i + 1] == "\\":
            out.append("\\")
            i += 2
        elif body[i] == "\\" and i + 4 < len(body):
            out.append(chr(int(body[i + 1:i + 5], 16)))
            i += 5
        else:
            out.append(body[i])
            i += 1
    return "".join(out)
