"""End-to-end sessions of the tunnel channel through bridge-harness and the
demo engine: what the interface is answered and what the engine is asked.

    python3 -m pytest dev/tests/e2e/harness_test.py --build build/native
"""

import pytest

from harness import (DEBUG, ENGINE_WITH_HELPER, HELPER, HELPER_PLACES, call,
                     check_helper_search, run, wait, windows_path)


def test_full_session(build, windows):
    s = run(build, windows, [
        call("access", call_id="access"), wait("access"),
        call("set_hive", {"ip": "10.1.2.3", "port": "443", "ipv6Enable": True},
             call_id="hive"), wait("hive"),
        call("set_token", {"token": "s3cret", "uid": "u1"}, call_id="token"),
        call("set_cidr_rules", {"cidrRules": "10.0.0.0/8,, 172.16.0.0/12,"},
             call_id="cidr"),
        wait("hive", "token", "cidr"),
        call("init", {"app": "brenvo", "device_os_version": "10",
                      "data_path": "C:\\data", "taskName": "", "appPath": ""},
             call_id="init"), wait("init"),
        call("on", {"tlsMode": "tls13", "dnsMode": "doh"}, call_id="on"),
        wait("on"),
        call("get_status", call_id="status_on"),
        call("tunnel_property", {"key": "region"}, call_id="property"),
        call("get_device_id", call_id="device"),
        call("get_tunnel_version", call_id="version"),
        call("detect_vm", {"fields": "cpu"}, call_id="vm"),
        call("install_driver", call_id="install"),
        call("repair_network", call_id="repair"),
        call("op_uninstall_driver", call_id="uninstall"),
        wait(),
        call("off", call_id="off"), wait("off"),
        call("get_status", call_id="status_off"),
        call("tunnel_exit", call_id="exit"),
        call("Access", call_id="capital"),
        call("uninstall_driver", call_id="unprefixed"),
        call("OutputDebugString", {"message": "hello"}, "debug", DEBUG),
        wait(),
    ])
    for call_id in ("access", "hive", "token", "cidr", "init", "repair", "off",
                    "exit", "debug"):
        assert s.success(call_id) is None, call_id
    assert s.success("on") == 0
    assert s.success("status_on") is True
    assert s.success("status_off") is False
    assert s.success("property") == "property:region"
    assert s.success("device") == "demo-device-0001"
    assert s.success("version") == "demo-1.0.0"
    assert s.success("vm") == 0 and s.success("install") == 0
    assert s.success("uninstall") == 0
    assert s.answer("capital").get("not_implemented") is True
    assert s.answer("unprefixed").get("not_implemented") is True
    # The first "on" after "init" waits out the five seconds of settling.
    assert s.answer("on")["ms"] - s.answer("init")["ms"] >= 4900
    options = [tuple(c["args"]) for c in s.calls("op_tunnel_option")]
    assert options == [
        ("HiveIP", "10.1.2.3"), ("HivePort", "443"), ("Hive", ""),
        ("DNSProtocol", ""), ("LinkupLimit", ""), ("LinkdownLimit", ""),
        ("IPv6", ""), ("App", ""), ("UID", "u1"),
        ("Token", "fnv1a64:" + fnv1a64(b"s3cret")), ("Device", ""),
        ("Version", ""), ("TLSMode", "tls13"), ("DNSMode", "doh"),
        ("CIDRRules", "10.0.0.0/8"), ("CIDRRules", " 172.16.0.0/12")], options
    assert s.calls("op_tunnel_init")[0]["args"] == [
        "brenvo", "", "", "", "10", "C:\\data"]
    names = s.names()
    assert names.index("op_tunnel_and_proxy_loop") < names.index("op_tunnel_on")
    assert names.count("op_tunnel_off") == 1
    # The exit shutdown finds the tunnel off: only the exit entry is called.
    assert names[-1] == "op_tunnel_exit" and names.count("op_tunnel_exit") == 2


def fnv1a64(data):
    value = 0xcbf29ce484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{value:016x}"


def test_library_missing(build, windows):
    s = run(build, windows, [call("access", call_id=1), call("init", call_id=2),
                             call("install_driver", call_id=3), wait()],
            engine=None)
    code, message = s.error(1)
    folder = windows_path(s.folder) + "\\" if windows else s.folder + "/"
    prefix = folder + "app-op.dll not found. Error code: "
    assert (code, message) == ("file_not_found", prefix + "126")
    assert s.error(2) == ("symbol_not_found", "Failed to lookup init symbols")
    assert s.error(3) == ("symbol_not_found", "Failed to lookup InstallDriver")
    assert s.engine_calls == []
    # A file of that name that is no library: "not a valid library".
    s = run(build, windows, [call("access", call_id=1), wait()], engine=None,
            engine_text="not a library\n")
    folder = windows_path(s.folder) + "\\" if windows else s.folder + "/"
    expected = folder + "app-op.dll not found. Error code: 193"
    assert s.error(1) == ("file_not_found", expected), s.answer(1)


@pytest.mark.windows_only
@pytest.mark.parametrize("where", HELPER_PLACES)
def test_engine_imports_come_from_the_program_folder_only(build, windows, where):
    # A library the engine imports, planted in the working folder or on
    # PATH, is never loaded: the engine then fails to load.
    s = run(build, windows, [call("access", call_id=1), wait()],
            engine=ENGINE_WITH_HELPER, placed=[(HELPER, where)])
    check_helper_search(where, s.answer(1), s.engine_calls, s.folder)


# Install folders the engine must load from: a name outside every ANSI code
# page, and a path longer than the 260 characters of MAX_PATH.
INSTALL_FOLDERS = {
    "non_ascii_name": ["Brenv\u00f6 \u5b89\u88c5 \u0417\u0430\u043f\u0443\u0441\u043a"],
    "path_over_260_characters": ["install-" + "x" * 100, "deeper-" + "y" * 100,
                                 "deepest-" + "z" * 60],
}


@pytest.mark.parametrize("label", INSTALL_FOLDERS)
def test_access_from_unusual_install_folders(build, windows, label):
    install = INSTALL_FOLDERS[label]
    s = run(build, windows, [call("access", call_id="access"), wait("access"),
                             call("get_device_id", call_id="device"), wait()],
            install=install)
    assert s.success("access") is None, (label, s.answer("access"))
    assert s.success("device") == "demo-device-0001", label
    # Without the library, the message names it by its full path.
    s = run(build, windows, [call("access", call_id="access"), wait()],
            engine=None, install=install)
    path = (windows_path(s.folder) + "\\" if windows else s.folder + "/") + \
        "app-op.dll"
    assert len(path) > 260 or label != "path_over_260_characters", path
    code, message = s.error("access")
    assert code == "file_not_found", (label, code)
    assert message.startswith(path + " not found. Error code: "), \
        (label, message, path)


def test_load_timeout_then_retry(build, windows):
    s = run(build, windows, [
        call("access", call_id="slow"), wait("slow"),
        {"sleep_ms": 2500},
        call("access", call_id="again"), wait("again"),
        call("get_device_id", call_id="device"), wait()],
        env={"BRENVO_ENGINE_LOAD_DELAY_MS": "21000",
             "BRENVO_ENGINE_LOAD_DELAY_ONCE": "1"})
    assert s.error("slow") == ("timeout", "DLL load timed out")
    assert s.answer("slow")["ms"] >= 19900
    assert s.success("again") is None
    assert s.success("device") == "demo-device-0001"


def test_repeated_access(build, windows):
    s = run(build, windows, [
        call("access", call_id=1), wait(1),
        call("init", call_id=2), wait(2),
        call("on", call_id=3), wait(3),
        call("access", call_id=4), wait(4),
        call("get_status", call_id=5),
        call("init", call_id=6),
        call("access", call_id=7), wait(7),
        call("on", call_id=8), wait()])
    assert s.success(3) == 0 and s.success(4) is None
    assert s.success(5) is False
    assert s.error(6)[0] == "already_init"
    assert s.success(8) == 0
    names = s.names()
    assert len(s.calls("load")) == 1
    second = names.index("op_tunnel_on")
    # Tunnel on: off then exit; tunnel off: exit only; then "on" again.
    assert names[second + 1:second + 5] == [
        "op_tunnel_off", "op_tunnel_exit", "op_tunnel_exit", "op_tunnel_on"], names
    assert names.count("op_tunnel_and_proxy_loop") == 1


# (variant folder, script, check) for libraries that lack chosen exports.
def check_no_install(s):
    assert s.success(1) is None
    assert s.error(2) == ("symbol_not_found", "Failed to lookup InstallDriver")
    assert s.success(3) == "demo-device-0001"


def check_no_tunnel_on(s):
    assert s.success(2) == 0
    assert s.success(3) is None
    switches = {"op_proxy_on", "op_proxy_off", "op_tunnel_on", "op_tunnel_off"}
    assert [n for n in s.names() if n in switches] == [
        "op_proxy_on", "op_proxy_off"]


def check_no_tunnel_init(s):
    assert s.success(2) is None
    assert "op_tunnel_init" not in s.names()
    assert "op_tunnel_and_proxy_loop" in s.names()


def check_no_loop(s):
    assert s.error(2) == ("symbol_not_found", "Failed to lookup init symbols")
    assert s.names() == ["op_tunnel_exit"]


def check_no_option(s):
    assert s.error(2) == ("symbol_not_found", "Failed to lookup tunnel on symbols")
    assert s.error(3) == ("symbol_not_found",
                          "Failed to lookup TunnelOption symbols")


def check_no_proxy(s):
    assert s.error(2) == ("symbol_not_found", "Failed to lookup tunnel on symbols")
    assert s.success(3) is False


def check_no_exit(s):
    assert s.error(3) == ("symbol_not_found", "Failed to lookup TunnelExit symbol")
    # The shutdown at the end still switches the tunnel off.
    assert s.names()[-1] == "op_tunnel_off"


def check_no_detect_vm(s):
    assert s.error(2) == ("symbol_not_found", "Failed to lookup DetectVM")
    assert s.success(3) == "property:"


VARIANTS = [
    ("no_install_driver", [call("install_driver"), call("get_device_id")],
     check_no_install),
    ("no_tunnel_on", [call("on"), call("off")], check_no_tunnel_on),
    ("no_tunnel_init", [call("init")], check_no_tunnel_init),
    ("no_loop", [call("init")], check_no_loop),
    ("no_tunnel_option", [call("on"), call("set_hive")], check_no_option),
    ("no_proxy", [call("on", {"useProxy": "1"}), call("get_status")],
     check_no_proxy),
    ("no_tunnel_exit", [call("on"), call("tunnel_exit")], check_no_exit),
    ("no_detect_vm", [call("detect_vm"), call("tunnel_property", [1, 2])],
     check_no_detect_vm),
]


@pytest.mark.parametrize("variant, script, check", VARIANTS,
                         ids=[variant for variant, _, _ in VARIANTS])
def test_missing_exports(build, windows, variant, script, check):
    # "access" is id 1; the variant's calls take ids 2, 3, ...
    # Each call waits for the one before, so the order is the script's.
    steps = [call("access"), wait(1)]
    for i, command in enumerate(script):
        steps += [dict(command, id=i + 2), wait(i + 2)]
    s = run(build, windows, steps, engine="engines/" + variant)
    try:
        check(s)
    except AssertionError as failure:
        raise AssertionError(f"{variant}: {failure}\n{s.events}\n{s.engine_calls}")


def test_engine_answers_passed_through(build, windows):
    s = run(build, windows, [
        call("access", call_id=1), wait(1),
        call("on", call_id=2), wait(2),
        call("get_status", call_id=3), call("off", call_id=4),
        call("install_driver", call_id=5), call("tunnel_property", call_id=6),
        call("get_device_id", call_id=7), call("get_tunnel_version", call_id=8),
        wait()],
        env={"BRENVO_ENGINE_RETURN_op_tunnel_on": "5",
             "BRENVO_ENGINE_RETURN_op_install_driver": "-3",
             "BRENVO_ENGINE_NULL_op_tunnel_property": "1",
             "BRENVO_ENGINE_NULL_op_device_id": "1",
             "BRENVO_ENGINE_NULL_op_version": "1"})
    assert s.success(2) == 5 and s.success(3) is False
    assert s.error(4) == ("already_tunnel_off", "Already tunnel off")
    assert s.success(5) == -3 and s.success(6) == ""
    assert s.error(7) == ("device_id_not_found", "Device ID not found")
    assert s.error(8) == ("version_not_found", "Tunnel version not found")


def test_odd_messages_and_arguments(build, windows):
    s = run(build, windows, [
        call("access", call_id=1), wait(1),
        {"raw": "ff00", "id": "garbage"},
        # "get_status" with null arguments, then a stray byte.
        {"raw": "070a6765745f7374617475730000", "id": "trailing"},
        {"raw": "070a6765745f7374617475730c00", "id": "list_args"},
        call("tunnel_property", None, call_id="null_args"),
        call("detect_vm", ["fields", "x"], call_id="list"),
        call("set_hive", {"port": 443, "ip": {"$int64": 1}}, call_id="numbers"),
        wait()])
    assert s.answer("garbage").get("not_implemented") is True
    assert s.answer("trailing").get("not_implemented") is True
    assert s.success("list_args") is False
    assert s.success("null_args") == "property:"
    assert s.success("list") == 0
    assert s.success("numbers") is None
    assert [c["args"] for c in s.calls("op_detect_vm")] == [[""]]
    assert all(c["args"][1] == "" for c in s.calls("op_tunnel_option"))


def test_answers_follow_worker_order(build, windows):
    s = run(build, windows, [
        call("access", call_id=1), wait(1),
        call("get_tunnel_version", call_id="slow"),
        call("get_device_id", call_id="fast"), wait()],
        env={"BRENVO_ENGINE_DELAY_op_version": "1500"})
    order = [e["id"] for e in s.events if e["event"] == "answer"]
    assert order.index("fast") < order.index("slow"), order


def test_proxy_left_on_is_shut_down_at_exit(build, windows):
    s = run(build, windows, [call("access", call_id=1), wait(1),
                             call("on", {"useProxy": "yes"}, call_id=2), wait()])
    assert s.success(2) == 0
    assert s.names()[-2:] == ["op_proxy_off", "op_tunnel_exit"], s.names()


def test_start_at_logon_methods_answer(build, windows):
    s = run(build, windows, [
        call("is_auto_start_enabled", {"taskName": ""}, call_id=1),
        call("set_auto_start", {"enable": "1", "taskName": "", "appPath": "x"},
             call_id=2), wait()])
    assert s.success(1) is False
    assert s.error(2) == ("invalid_arguments", "Task name or app path is empty")
    # A real request: Wine's scheduler cannot create the task (it has no
    # principal setters); off Windows there is no scheduler at all. Either
    # way it is an error, never a success.
    task = "BrenvoHarnessTest"
    request = {"enable": "1", "taskName": task, "appPath": "C:\\B\\Brenvo.exe"}
    s = run(build, windows, [
        call("set_auto_start", request, call_id="enable"), wait("enable"),
        call("is_auto_start_enabled", {"taskName": task}, call_id="enabled"),
        call("set_auto_start", dict(request, enable="0"), call_id="disable"),
        wait()])
    expected = "com_task_create_failed" if windows else "com_task_service_failed"
    assert s.error("enable")[0] == expected, s.answer("enable")
    assert s.success("enabled") is False
    if windows:
        assert s.success("disable") is None  # no such task: nothing to do


# Names the Task Scheduler would take as paths, or cut short at the NUL.
PATH_LIKE_TASK_NAMES = ["sub\\Task", "..\\..\\Out", "\\Brenvo", "sub/Task",
                        "Brenvo\u0000Start"]
TASK_NAME_REFUSED = ("invalid_arguments",
                     "Task name must name a task in the root folder: "
                     "no \\, / or NUL")
# Under Wine, what its Task Scheduler library traces once it is used.
TASK_SCHEDULER_TRACE = {"WINEDEBUG": "-all,trace+taskschd"}


def task_scheduler_used(session):
    return ":trace:taskschd:" in session.stderr


def test_path_like_task_names_reach_no_task(build, windows):
    script = []
    for number, name in enumerate(PATH_LIKE_TASK_NAMES):
        request = {"taskName": name, "appPath": "C:\\B\\Brenvo.exe"}
        script += [
            call("set_auto_start", dict(request, enable="1"), f"on{number}"),
            call("set_auto_start", dict(request, enable="0"), f"off{number}"),
            call("is_auto_start_enabled", {"taskName": name}, f"is{number}"),
            call("init", request, f"init{number}")]
    # The refreshes of the "init" calls run on threads of their own.
    s = run(build, windows, script + [wait(), {"sleep_ms": 1500}],
            env=TASK_SCHEDULER_TRACE)
    for number, name in enumerate(PATH_LIKE_TASK_NAMES):
        assert s.error(f"on{number}") == TASK_NAME_REFUSED, name
        assert s.error(f"off{number}") == TASK_NAME_REFUSED, name
        assert s.success(f"is{number}") is False, name
    if windows:
        assert not task_scheduler_used(s), s.stderr[-3000:]
        # A name of the root folder is looked up.
        s = run(build, windows, [
            call("is_auto_start_enabled", {"taskName": "Brenvo"}, "is"),
            wait()], env=TASK_SCHEDULER_TRACE)
        assert s.success("is") is False
        assert task_scheduler_used(s), s.stderr[-3000:]
