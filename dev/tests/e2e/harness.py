"""Runs bridge-harness (native or under Wine) with the demo engine beside it
and reads back what it answered and what the engine was asked."""

import json
import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass, field

# The development folder.
DEV = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
VPN = "com.tarnwick.app/vpn"
# What the channel layer's once-only gate writes to standard error when it
# drops a second answer, which then never reaches the interface driver.
SECOND_ANSWER_LINE = "error: a method call was answered more than once"
DEBUG = "com.tarnwick.app/debug"


@dataclass
class Session:
    events: list
    engine_calls: list
    stderr: str
    returncode: int
    folder: str = ""
    windows: bool = False
    answers: dict = field(default_factory=dict)

    def answer(self, call_id):
        found = self.answers.get(json.dumps(call_id))
        assert found is not None, f"no answer for {call_id!r}: {self.events}"
        return found

    def success(self, call_id):
        answer = self.answer(call_id)
        assert "success" in answer, f"{call_id!r} failed: {answer}"
        return answer["success"]

    def error(self, call_id):
        answer = self.answer(call_id)
        assert "error" in answer, f"{call_id!r} did not fail: {answer}"
        return answer["error"]["code"], answer["error"]["message"]

    def calls(self, name=None):
        return [c for c in self.engine_calls if name is None or c["call"] == name]

    def names(self):
        return [c["call"] for c in self.engine_calls if c["call"] != "load"]


def windows_path(path):
    """How a Windows program under Wine sees an absolute Unix path."""
    return "Z:" + path.replace("/", "\\")


def place_files(build, placed, folders, env):
    """Copies each (build-relative file, place) of `placed` into
    folders[place]. A file placed on "path" goes to a folder that Wine puts on
    the program's PATH (through `env`)."""
    for path, where in placed:
        if where == "path":
            os.makedirs(folders["path"], exist_ok=True)
            env["WINEPATH"] = windows_path(folders["path"])
        shutil.copy2(os.path.join(build, path), folders[where])


def run(build, windows, script, engine="bin", env=None, timeout=120,
        placed=(), install=(), engine_text=None):
    """Runs one session. `engine` is the build's folder holding the app-op.dll
    to place beside the program ("bin", "engines/no_loop", ...) or None;
    `engine_text`, when given, is written as an app-op.dll that is no library;
    `install` names the folders, one inside the other, that hold both.
    The program starts from a working folder that is not its own; `placed`
    puts more files "beside" it, in that "working" folder or on its "path"
    (see place_files)."""
    build = os.path.abspath(build)
    top = tempfile.mkdtemp(prefix="brenvo-e2e-")
    folder = os.path.join(top, *install)
    try:
        os.makedirs(folder, exist_ok=True)
        program = "bridge-harness.exe" if windows else "bridge-harness"
        shutil.copy2(os.path.join(build, "bin", program), folder)
        if engine is not None:
            shutil.copy2(os.path.join(build, engine, "app-op.dll"), folder)
        if engine_text is not None:
            with open(os.path.join(folder, "app-op.dll"), "w") as fake:
                fake.write(engine_text)
        working = os.path.join(top, "working")
        os.mkdir(working)
        log = os.path.join(top, "engine.log")
        run_env = dict(os.environ)
        run_env["BRENVO_ENGINE_LOG"] = windows_path(log) if windows else log
        place_files(build, placed, {"beside": folder, "working": working,
                                    "path": os.path.join(folder, "path")},
                    run_env)
        run_env.update(env or {})
        command = [os.path.join(folder, program)]
        if windows:
            run_env["BRENVO_BUILD_DIR"] = build
            command = [os.path.join(DEV, "scripts", "wine-run")] + command
        text = "\n".join(json.dumps(c) if not isinstance(c, str) else c for c in script)
        # Output goes to files, not pipes: Wine's service processes may
        # inherit the program's handles and keep a pipe open after it ends.
        out_path = os.path.join(top, "events.out")
        err_path = os.path.join(top, "events.err")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            try:
                returncode = subprocess.run(
                    command, input=text.encode() + b"\n", env=run_env,
                    stdout=out, stderr=err, timeout=timeout,
                    cwd=working).returncode
            except subprocess.TimeoutExpired:
                returncode = None
        with open(out_path, "rb") as f:
            stdout = f.read().decode(errors="replace")
        with open(err_path, "rb") as f:
            stderr = f.read().decode(errors="replace")
        if returncode is None:
            raise AssertionError(f"no end after {timeout} s; events so far:\n"
                                 f"{stdout}\nstderr:\n{stderr}")
        events = [json.loads(line) for line in stdout.splitlines()
                  if line.strip()]
        calls = []
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="surrogateescape") as f:
                calls = [json.loads(line) for line in f if line.strip()]
        session = Session(events, calls, stderr, returncode, folder, windows)
        check_answered_once(session)
        return session
    finally:
        shutil.rmtree(top, ignore_errors=True)


def check_no_second_answer(events, stderr):
    """No call was answered twice: neither a second answer that reached the
    driver ("duplicate") nor one that the once-only gate dropped."""
    duplicates = [e for e in events if e["event"] == "duplicate"]
    assert not duplicates, f"answered twice: {duplicates}"
    dropped = stderr.count(SECOND_ANSWER_LINE)
    assert not dropped, f"{dropped} answer(s) dropped as second: {SECOND_ANSWER_LINE}"


def check_answered_once(session):
    """Every call is answered exactly once and the session ends with done."""
    check_no_second_answer(session.events, session.stderr)
    for event in session.events:
        if event["event"] == "answer":
            session.answers[json.dumps(event["id"])] = event
    assert session.events and session.events[-1]["event"] == "done", session.events
    assert session.returncode == 0, (session.returncode, session.stderr)


# The demo engine that imports engine-helper.dll, and that library.
ENGINE_WITH_HELPER = "engines/with_helper"
HELPER = ENGINE_WITH_HELPER + "/engine-helper.dll"
# Where the helper may be placed; only beside the program may it be loaded.
HELPER_PLACES = ("working", "path", "beside")


def check_helper_search(where, answer, records, program_folder):
    """Checks the "access" `answer` and the engine's `records` of a program
    in `program_folder` whose engine's helper was placed at `where`."""
    folder = windows_path(program_folder) + "\\"
    if where == "beside":
        assert answer.get("success", "") is None, (where, answer)
        assert records[:2] == [
            {"call": "load", "args": []},
            {"call": "helper", "args": [folder + "engine-helper.dll"]}], \
            (where, records)
    else:
        # ERROR_MOD_NOT_FOUND: the engine's import is nowhere to be found.
        assert answer.get("error") == {
            "code": "file_not_found",
            "message": folder + "app-op.dll not found. Error code: 126",
            "details": None}, (where, answer)
        assert records == [], (where, records)


def call(method, args=None, call_id=None, channel=None):
    command = {"call": method}
    if args is not None:
        command["args"] = args
    if call_id is not None:
        command["id"] = call_id
    if channel is not None:
        command["channel"] = channel
    return command


def wait(*ids):
    return {"await": list(ids) if ids else "all"}

