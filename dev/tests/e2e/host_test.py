"""End-to-end sessions of Brenvo.exe under Wine: start and single instance,
the window's close and end-of-session rules, the Flutter host window, and
what the host asks of Windows, the engine and the plugins.

    python3 -m pytest dev/tests/e2e/host_test.py --build build/windows

Each test runs in the Wine prefix its `prefix` marker names ("main" when
not marked); see host.Prefix."""

import contextlib
import os
import re
import shutil
import tempfile

import pytest

from harness import (DEBUG, ENGINE_WITH_HELPER, HELPER, HELPER_PLACES, call,
                     check_helper_search, wait, windows_path)
from host import (ANSWER_CANCEL, ANSWER_EXIT, BLOCK_TEXT_CHINESE,
                  BLOCK_TEXT_ENGLISH, BUNDLE, ENDING_INSTANCE_WAIT,
                  EXIT_TIMEOUT, HOLD_EXIT_REQUESTS,
                  HOLD_FIRST_FRAME, HOST_PREFIX_DPI, PRESENT_FRAME, QUIT,
                  WM_DESTROY, WM_DPICHANGED,
                  WM_DWMCOLORIZATIONCOLORCHANGED, WM_ENDSESSION, WM_FONTCHANGE,
                  Brenvo, MutexHolder, OtherWindow, VirtualDisplay,
                  relay_call_lines, relay_calls, relay_engine_calls,
                  relay_engine_returns, relay_index, relay_results,
                  relay_text, second_start)

PLUGIN_TABLE = [
    "AppLinksPluginCApi", "ConnectivityPlusWindowsPlugin", "FileSelectorWindows",
    "FirebaseCorePluginCApi", "FlutterSecureStorageWindowsPlugin",
    "PermissionHandlerWindowsPlugin", "ScreenRetrieverPlugin",
    "SentryFlutterPlugin", "TrayManagerPlugin", "UrlLauncherWindows",
    "WindowManagerPlugin", "WindowsNotificationPluginCApi"]

CLOSE = {"window": "close"}
# The relay trace of the "host" prefix (host.RELAY_INCLUDE).
RELAY = {"WINEDEBUG": "-all,+relay"}
QUIET_WITH_RECORDING_DWMAPI = {
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d;"
                        "dwmapi=n"}

SWITCH_TUNNEL_ON = [call("access", call_id="access"), wait("access"),
                    call("on", call_id="on"), wait("on")]


def move(height, width=420):
    return {"window": "move", "x": 30, "y": 30, "width": width, "height": height}


def post(message, wparam=0, lparam=0):
    return {"window": "post", "msg": message, "wparam": wparam, "lparam": lparam}


def window_events(events):
    return [e["visible"] for e in events if e["event"] == "window"]


def test_start_registers_plugins_in_table_order(brenvo):
    host = brenvo(commands=[CLOSE])
    assert host.wait_exit() == 0
    # Every row's registrar is looked up, the one without a plugin too;
    # every plugin is registered once, in the table's order.
    lookups = [e["name"] for e in host.flutter_events()
               if e["event"] == "registrar"]
    assert lookups == PLUGIN_TABLE, lookups
    assert host.plugins() == [p for p in PLUGIN_TABLE
                              if p != "SentryFlutterPlugin"], host.plugins()
    created = host.flutter_events()[0]
    assert created["event"] == "engine_create", created
    assert created["entrypoint"] == "" and created["args"] == [], created
    for key, tail in (("assets_path", "\\data\\flutter_assets"),
                      ("icu_data_path", "\\data\\icudtl.dat"),
                      ("aot_library_path", "\\data\\app.so")):
        assert created[key].endswith("\\" + BUNDLE + tail), created
    # The plugins are registered (the tray and window plugins with
    # channels of their own) before the host's channels exist.
    events = host.flutter_events()
    channels = [e["name"] for e in events if e["event"] == "channel"]
    assert channels == ["tray_manager", "window_manager",
                        "com.tarnwick.app/vpn", "com.tarnwick.app/debug"]
    assert [e.get("name") for e in events].index("com.tarnwick.app/vpn") > \
        max(i for i, e in enumerate(events) if e["event"] == "registrar")


def close_through_the_interface(host, requests):
    """Closes the window of an interface that holds exit requests: the engine
    holds the close and asks; answered "exit", the close comes again and
    reaches the host. `requests` is the number of requests asked so far,
    this one included."""
    host.send(CLOSE)
    host.wait_for_count("exit_request", requests)
    host.send(ANSWER_EXIT)


def test_shown_after_first_frame_and_closed_at_start_height(brenvo):
    host = brenvo(commands=[HOLD_EXIT_REQUESTS, *SWITCH_TUNNEL_ON])
    assert host.answer("on")["success"] == 0
    host.wait_for("window", visible=True)
    names = host.flutter_names()
    # Not shown before the interface's first frame was presented.
    assert names.index("force_redraw") < names.index("frame_presented") < \
        names.index("next_frame") < names.index("window"), names
    # The interface is asked first, and a cancel keeps everything.
    host.send(CLOSE)
    host.wait_for_count("exit_request", 1)
    host.send(ANSWER_CANCEL, call("get_status", call_id="after_cancel"))
    assert host.answer("after_cancel")["success"] is True
    assert window_events(host.events()) == [True], host.events()
    close_through_the_interface(host, 2)
    assert host.wait_exit() == 0
    assert window_events(host.events()) == [True, False], host.events()
    names = host.flutter_names()
    assert names[-2:] == ["window", "engine_shutdown"], names
    # The view went with the window; the tunnel is switched off, then the
    # engine told to exit, after the loop.
    assert host.engine_calls()[-2:] == ["op_tunnel_off", "op_tunnel_exit"], \
        host.engine_calls()
    assert host.engine_calls().count("op_tunnel_exit") == 1


def test_window_stays_hidden_until_the_first_frame(brenvo):
    host = brenvo(commands=[HOLD_FIRST_FRAME,
                            call("get_status", call_id="status")])
    # The engine runs and answers, the host asked for a redraw, but the
    # interface has drawn nothing: no frame, no window.
    assert host.answer("status")["success"] is False
    names = host.flutter_names()
    assert "force_redraw" in names and "next_frame" not in names, names
    assert window_events(host.events()) == []
    host.send(PRESENT_FRAME)
    host.wait_for("window", visible=True)
    names = host.flutter_names()
    assert names.index("frame_presented") < names.index("next_frame"), names
    host.send(CLOSE)
    assert host.wait_exit() == 0


def test_tray_start_stays_hidden_until_a_second_start(build, prefix, brenvo):
    host = brenvo(args=["--tray"])
    host.send(call("get_status", call_id="status"),
              call("OutputDebugString", {"message": "x"}, "debug", DEBUG))
    # Both channels answer while the window stays hidden, and no frame
    # was asked for.
    assert host.answer("status")["success"] is False
    assert host.answer("debug")["success"] is None
    assert window_events(host.events()) == []
    assert "force_redraw" not in host.flutter_names()

    code, own_events = second_start(
        build, prefix, ["brenvo://connect?id=7", "zwei w\u00f6rter"])
    # The second start only hands over: no engine, no window of its own.
    assert code == 0 and own_events == [], (code, own_events)
    link = host.wait_for("link")
    assert link["args"] == ["brenvo://connect?id=7", "zwei w\u00f6rter"], link
    # The links plugin took the hand-over and told the interface.
    assert any(e["event"] == "message" and
               e["channel"] == "brenvo.standin/app_links"
               for e in host.flutter_events()), host.flutter_events()
    host.wait_for("window", visible=True)
    assert host.running()

    host.send(CLOSE)
    assert host.wait_exit() == 0


@pytest.mark.parametrize("mode", ["released", "event", "owned"])
def test_start_while_another_holds_the_mutex_exits_with_1(build, prefix, mode):
    # The mutex exists and no window of this program: nothing to hand over
    # to. An event under its name (another program's object) counts as
    # another instance too: never run without the mutex. An instance that
    # never finishes starting, or going, is waited for, bounded.
    with MutexHolder(build, prefix, mode):
        code, own_events = second_start(
            build, prefix, timeout=ENDING_INSTANCE_WAIT + EXIT_TIMEOUT)
    assert code == 1, (mode, code)
    # Given up before any window: no engine, no view, no plugin.
    assert own_events == [], (mode, own_events)


def test_a_link_goes_only_to_this_programs_instance(build, prefix):
    # Another program has a window under the host's class name, found first
    # by class: it must get neither a link (it may carry a sign-in code) nor
    # the activation.
    with OtherWindow(build, prefix) as other:
        # No instance of this program: the start runs as the instance.
        with Brenvo(build, prefix, args=["brenvo://signin?code=1"]) as host:
            host.wait_for("window", visible=True)
            assert host.flutter_events()[0]["args"] == ["brenvo://signin?code=1"]
            # With one running, the next start's link goes to it.
            code, own_events = second_start(build, prefix,
                                            ["brenvo://signin?code=2"])
            assert code == 0 and own_events == [], (code, own_events)
            assert host.wait_for("link")["args"] == ["brenvo://signin?code=2"]
            host.send(CLOSE)
            assert host.wait_exit() == 0
        assert other.records() == [], other.records()


def test_start_while_the_first_switches_off_runs_after_it(build, prefix, brenvo):
    # The first instance's window has closed; its engine takes 35 s to exit,
    # longer than the shutdown's own 30 s bound for a switch inside it.
    env = {"BRENVO_ENGINE_DELAY_op_tunnel_exit": "35000"}
    first = brenvo(env=env, commands=[call("access", call_id="access"),
                                      wait("access"), CLOSE])
    first.wait_until(lambda: "op_tunnel_exit" in first.engine_calls(),
                     "the engine's exit")
    second = brenvo()
    # Not handed to the instance on its way out: this start waits for it to
    # end, then runs as the one instance.
    assert first.wait_exit() == 0
    second.wait_for("window", visible=True)
    second.send(call("get_status", call_id="status"))
    assert second.answer("status")["success"] is False
    assert second.flutter_events()[0]["event"] == "engine_create"
    # And a start now hands over to it.
    code, own_events = second_start(build, prefix, ["brenvo://x"])
    assert code == 0 and own_events == [], (code, own_events)
    assert second.wait_for("link")["args"] == ["brenvo://x"]
    second.send(CLOSE)
    assert second.wait_exit() == 0


@pytest.mark.parametrize("args", [["--TRAY"], ["--tray=1"], ["--tray "]],
                         ids=["capitals", "with_a_value", "trailing_space"])
def test_tray_switch_must_match_exactly(brenvo, args):
    host = brenvo(args=args)
    host.wait_for("window", visible=True)
    assert host.flutter_events()[0]["args"] == args
    host.send(CLOSE)
    assert host.wait_exit() == 0, args


def exit_requests(host):
    """Whether each exit request the engine made was held for the script."""
    return [e["held"] for e in host.flutter_events()
            if e["event"] == "exit_request"]


def test_close_at_720_logical_pixels_only_hides(build, prefix, brenvo):
    # The interface answers the engine's exit request itself, as an app does
    # when nothing objects.
    host = brenvo()
    host.wait_for("window", visible=True)
    host.send(move(720), CLOSE)
    host.wait_for("window", visible=False)
    assert exit_requests(host) == [False], host.flutter_events()
    # Still running and answering, window hidden.
    host.send(call("get_status", call_id="after_hide"))
    assert host.answer("after_hide")["success"] is False
    assert host.running()
    # A second start shows it again.
    code, _ = second_start(build, prefix)
    assert code == 0
    assert window_events(host.events()) == [True, False, True]
    # One pixel more and closing ends the program.
    host.send(move(721), CLOSE)
    assert host.wait_exit() == 0
    assert exit_requests(host) == [False, False], host.flutter_events()
    assert host.flutter_names()[-1] == "engine_shutdown"


def test_quit_from_the_interface_closes_as_a_close_does(brenvo, tmp_path):
    # The interface's own exit (the tray's "Quit") ends the message loop
    # with a quit message and no close. The tunnel's off waits until this
    # test has looked.
    looked = tmp_path / "looked"
    env = {"BRENVO_ENGINE_WAIT_op_tunnel_off": windows_path(str(looked))}
    host = brenvo(env=env, commands=SWITCH_TUNNEL_ON)
    assert host.answer("on")["success"] == 0
    host.wait_for("window", visible=True)
    host.send(QUIT)
    host.wait_until(lambda: "op_tunnel_off" in host.engine_calls(),
                    "the tunnel's off")
    # As the shutdown begins, the window has gone as on a close: the
    # interface was not asked, the view and engine are gone, and COM was
    # still there for the plugins as they went.
    events = host.flutter_events()
    shutdown = [e for e in events if e["event"] == "engine_shutdown"]
    assert shutdown and shutdown[0]["com_apartment"] is True, events
    assert not any(e["event"] == "exit_request" for e in events)
    assert window_events(host.events()) == [True, False], host.events()
    looked.touch()
    assert host.wait_exit() == 0
    assert host.engine_calls()[-2:] == ["op_tunnel_off", "op_tunnel_exit"], \
        host.engine_calls()


SET_TRAY_ICON = call("setIcon", {"iconPath": "app_icon.ico"}, "tray",
                     "tray_manager")
NIM_ADD, NIM_DELETE = 0, 2


def end_by_closing(host, prefix):
    host.send(CLOSE)


def end_by_quitting(host, prefix):
    host.send(QUIT)


def end_by_the_window_plugin(host, prefix):
    host.send(call("destroy", call_id="destroy", channel="window_manager"))


def end_the_session(host, prefix):
    prefix.end_session()


@pytest.mark.prefix("host")
@pytest.mark.parametrize("way", [end_by_closing, end_by_quitting,
                                 end_by_the_window_plugin, end_the_session],
                         ids=["close", "quit", "window_plugin", "session_end"])
def test_tray_icon_goes_with_the_window_on_every_way_out(prefix, brenvo, way):
    # The interface shows a tray icon, then leaves one way or another. The
    # tray plugin removes its icon when it sees the top-level window's
    # WM_DESTROY, so that must come while the view, and the plugins, live;
    # the tunnel's shutdown still comes after the window, on the main thread
    # and before COM is left (at the end of a session it comes first, under
    # the block reason).
    host = brenvo(env={"WINEDEBUG": "-all,+relay"},
                  commands=[*SWITCH_TUNNEL_ON, SET_TRAY_ICON])
    assert host.answer("tray")["success"] is None
    host.wait_for("window", visible=True)
    way(host, prefix)
    assert host.wait_exit() == 0
    trace = host.stderr_text()
    events = host.flutter_events()
    names = [e["event"] for e in events]
    icons = [e for e in events if e["event"] == "tray_icon"]
    assert [(e["action"], e.get("on")) for e in icons] == [
        ("add", None), ("remove", "WM_DESTROY")], icons
    assert names.index("tray_icon", names.index("tray_icon") + 1) < \
        names.index("engine_shutdown"), names
    if way is end_by_closing:
        # Through the engine's exit request, which the interface granted.
        assert exit_requests(host) == [False], events

    icon_calls = relay_call_lines(trace, "shell32.Shell_NotifyIconW")
    assert [args.split(",", 1)[0] for _, _, args in icon_calls] == [
        f"{NIM_ADD:08x}", f"{NIM_DELETE:08x}"], icon_calls
    removed, main_thread = icon_calls[1][0], icon_calls[1][1]
    engine = [(number, export)
              for number, thread, export in relay_engine_calls(trace)
              if thread == main_thread]
    after = [export for number, export in engine if number > removed]
    if way is end_the_session:
        blocked = relay_index(trace, "Call user32.ShutdownBlockReasonDestroy")
        assert 0 <= blocked < removed, (blocked, removed)
        assert [export for number, export in engine
                if number < removed][-2:] == \
            ["op_tunnel_off", "op_tunnel_exit"], engine
        # If the loop's end is reached, the engine is told to exit once
        # more; the tunnel is off already.
        assert after in ([], ["op_tunnel_exit"]), engine
        # The session's end may stop the process before COM is left; until
        # the loop ends, the main thread stays in it.
        return
    assert after == ["op_tunnel_off", "op_tunnel_exit"], engine
    # COM is left last, after the engine's last call (the engine's own look
    # at the apartment as it shuts down comes earlier).
    left = [number for name in ("ole32.CoUninitialize", "combase.CoUninitialize")
            for number, thread, _ in relay_call_lines(trace, name)
            if thread == main_thread]
    assert left and max(left) > engine[-1][0], (left, engine)


def fixture(build, name):
    return os.path.join(os.path.abspath(build), "fixtures", name)


def tray_icon_actions(host):
    return [(e["action"], e.get("on")) for e in host.flutter_events()
            if e["event"] == "tray_icon"]


@pytest.mark.prefix("host")
def test_tray_icon_comes_back_when_the_taskbar_is_created_again(build, prefix):
    # Started at logon, the instance has no window on screen, only its tray
    # icon. When Explorer restarts, the new taskbar announces itself to every
    # window; the tray plugin adds its icon again then. The host runs
    # elevated and the taskbar does not, so on Windows the announcement gets
    # through only because the window lets it, from the moment it exists
    # (Wine drops nothing, so here the filter call shows it).
    with Brenvo(build, prefix, args=["--tray"], env=RELAY,
                commands=[SET_TRAY_ICON]) as host:
        assert host.answer("tray")["success"] is None
        done = prefix.wine(fixture(build, "host-taskbar-created.exe"))
        assert done.returncode == 0, done.stderr
        host.wait_until(lambda: tray_icon_actions(host) == [
            ("add", None), ("add", "TaskbarCreated")], "the icon added again")
        assert window_events(host.events()) == [], host.events()
        trace = host.stderr_text()
        windows = relay_results(trace, "user32.CreateWindowExW")
        top = [(number, thread, window) for number, thread, args, window
               in windows if 'L"FLUTTER_VOSK_WIN32_WINDOW"' in args]
        assert len(top) == 1, windows
        created, main_thread, window = top[0]
        message = next(value for _, thread, args, value
                       in relay_results(trace, "user32.RegisterWindowMessageW")
                       if thread == main_thread and 'L"TaskbarCreated"' in args)
        filters = [(number, args.split(","))
                   for number, thread, args in relay_call_lines(
                       trace, "user32.ChangeWindowMessageFilterEx")]
        allowed = [number for number, args in filters
                   if args == [window, message, "00000001", "00000000"]]
        assert allowed, (window, message, filters)
        # Before the view and the plugins exist: before the engine's first
        # window.
        engine_window = min(number for number, thread, _, _ in windows
                            if thread == main_thread and number > created)
        assert created < allowed[0] < engine_window, \
            (created, allowed, engine_window)
        host.send(CLOSE)
        assert host.wait_exit() == 0


def claimed_the_mutex(start):
    return any('L"vosk.mutex"' in args for args in relay_calls(
        start.stderr_text(), "KERNEL32.CreateMutexW"))


@contextlib.contextmanager
def instance_held_in_its_exit(build, prefix):
    """The only instance, closed and held inside its engine shutdown (in its
    window's teardown, its window still there) until the gate file exists.
    Yields the instance and the gate."""
    gates = tempfile.mkdtemp(prefix="brenvo-gates-")
    gate = os.path.join(gates, "let-go")
    try:
        with Brenvo(build, prefix,
                    env={"BRENVO_ENGINE_SHUTDOWN_WAIT": windows_path(gate)},
                    commands=[call("access", call_id="access"),
                              wait("access"), CLOSE]) as first:
            first.wait_for_engine_event("shutdown_held")
            yield first, gate
    finally:
        shutil.rmtree(gates, ignore_errors=True)


@pytest.mark.prefix("host")
def test_start_while_the_first_tears_down_runs_with_its_link(build, prefix):
    # The second start must not hand its link to the window that is going,
    # but wait, and then run as the one instance with it.
    link = "brenvo://connect?id=9"
    with instance_held_in_its_exit(build, prefix) as (first, gate):
        with Brenvo(build, prefix, args=[link], env=RELAY) as second:
            second.wait_until(
                lambda: claimed_the_mutex(second),
                "the second start claiming the single-instance mutex")
            open(gate, "w").close()
            assert first.wait_exit() == 0
            second.wait_for("window", visible=True)
            created = second.flutter_events()[0]
            assert created["event"] == "engine_create", created
            assert created["args"] == [link], created
            # The first instance's interface got nothing.
            assert not any(e["event"] == "link" for e in first.events())
            second.send(CLOSE)
            assert second.wait_exit() == 0


@pytest.mark.prefix("host")
def test_two_starts_during_an_exit_keep_both_links(build, prefix):
    # Two starts wait while the only instance tells the engine to exit. When
    # it has gone, one runs as the instance with its link; the other finds
    # it (and waits until it takes links) and hands its own link to it.
    links = ["brenvo://connect?id=1", "brenvo://connect?id=2"]
    with instance_held_in_its_exit(build, prefix) as (first, gate), \
            Brenvo(build, prefix, args=[links[0]], env=RELAY) as a, \
            Brenvo(build, prefix, args=[links[1]], env=RELAY) as b:
        for start in (a, b):
            start.wait_until(lambda: claimed_the_mutex(start),
                             "the start claiming the single-instance mutex")
        open(gate, "w").close()
        assert first.wait_exit() == 0
        starts = {links[0]: a, links[1]: b}
        # Whichever ends first, a's wait sees it.
        ended = a.wait_until(lambda: [link for link, start in starts.items()
                                      if not start.running()],
                             "one start ending")
        assert len(ended) == 1, ended
        handed, = ended
        instance_link, = [link for link in links if link != handed]
        instance = starts[instance_link]
        assert starts[handed].wait_exit() == 0
        # It only handed over: no engine, no view of its own.
        assert starts[handed].flutter_events() == [], \
            starts[handed].flutter_events()
        instance.wait_for("window", visible=True)
        assert instance.flutter_events()[0]["args"] == [instance_link]
        assert instance.wait_for("link")["args"] == [handed]
        instance.send(CLOSE)
        assert instance.wait_exit() == 0


@pytest.mark.prefix("host")
def test_close_rule_uses_the_scale_of_creation(brenvo):
    scale = HOST_PREFIX_DPI / 96
    host = brenvo()
    host.wait_for("window", visible=True)
    # 540 physical pixels are exactly 720 logical ones at this scale.
    host.send(move(int(720 * scale)), CLOSE)
    host.wait_for("window", visible=False)
    host.send(call("get_status", call_id="after_hide"))
    assert host.answer("after_hide")["success"] is False
    # 541 physical pixels are 721.33 logical ones.
    host.send(move(int(720 * scale) + 1), CLOSE)
    assert host.wait_exit() == 0


@pytest.mark.prefix("dpi120")
def test_close_rule_divides_exactly_at_120_dpi(build, prefix):
    # 899, 900 and 901 physical pixels are 719.2, 720 and 720.8 logical ones:
    # only 900 keeps the program. Truncating the logical height would keep
    # it at 901 too.
    with VirtualDisplay(prefix):
        with Brenvo(build, prefix) as host:
            host.wait_for("window", visible=True)
            host.send(move(900), CLOSE)
            host.wait_for("window", visible=False)
            host.send(call("get_status", call_id="after_hide"))
            assert host.answer("after_hide")["success"] is False
            host.send(move(901), CLOSE)
            assert host.wait_exit() == 0
        with Brenvo(build, prefix) as host:
            host.wait_for("window", visible=True)
            host.send(move(899), CLOSE)
            assert host.wait_exit() == 0
            assert window_events(host.events()) == [True, False], host.events()


@pytest.mark.prefix("host")
def test_end_of_session_shuts_the_tunnel_down(prefix, brenvo):
    host = brenvo(env={"WINEDEBUG": "-all,+relay"}, commands=SWITCH_TUNNEL_ON)
    assert host.answer("on")["success"] == 0
    prefix.end_session()
    assert host.wait_exit() == 0
    trace = host.stderr_text()

    reasons = relay_calls(trace, "user32.ShutdownBlockReasonCreate")
    assert [relay_text(args) for args in reasons] == [BLOCK_TEXT_ENGLISH], \
        reasons
    assert relay_calls(trace, "user32.ShutdownBlockReasonDestroy")
    # Off and exit run on the main thread while the block reason stands.
    created = relay_index(trace, "Call user32.ShutdownBlockReasonCreate")
    destroyed = relay_index(trace, "Call user32.ShutdownBlockReasonDestroy")
    main_thread = trace.splitlines()[created].split(":", 1)[0]
    blocked = [(thread, export)
               for number, thread, export in relay_engine_calls(trace)
               if created < number < destroyed]
    assert blocked == [(main_thread, "op_tunnel_off"),
                       (main_thread, "op_tunnel_exit")], \
        (created, destroyed, relay_engine_calls(trace))
    # Whether the process then reaches the end of its loop (exit once
    # more, the tunnel being off) is up to how soon the session ends it.
    calls = host.engine_calls()
    on = calls.index("op_tunnel_on")
    assert calls[on + 1:] in (
        ["op_tunnel_off", "op_tunnel_exit"],
        ["op_tunnel_off", "op_tunnel_exit", "op_tunnel_exit"]), calls
    assert "engine_shutdown" in host.flutter_names()

    # Both mutexes were created at start and stayed open until the end.
    mutexes = {relay_text(args): args
               for args in relay_calls(trace, "KERNEL32.CreateMutexW")
               if 'L"' in args}
    assert mutexes["vosk.mutex"].split(",")[1] == "00000001", mutexes
    assert mutexes["Global\\vosk.mutex"].split(",")[1] == "00000000", mutexes
    ended = relay_index(trace, "Call user32.ShutdownBlockReasonDestroy")
    for name in ("vosk.mutex", "Global\\vosk.mutex"):
        created = relay_index(trace, mutexes[name])
        handle = trace.splitlines()[created + 1].split("retval=")[1].split()[0]
        assert int(handle, 16) != 0, name
        # Handle values are reused: only a close after the creation counts.
        closed = relay_index(trace, f"Call KERNEL32.CloseHandle({handle})",
                             created)
        assert closed == -1 or closed > ended, (name, closed, ended)


# As long as a real switch-on may take over a slow or lossy network.
SLOW_SWITCH_MS = "8000"
OFF_ENTRY = {"tunnel": "op_tunnel_off", "proxy": "op_proxy_off"}


def check_exit_after_returns(trace, exports):
    """The engine is told to exit only once each of `exports` has returned."""
    exits = [number for number, _, export in relay_engine_calls(trace)
             if export == "op_tunnel_exit"]
    returned = {export: number
                for number, _, export in relay_engine_returns(trace)}
    for export in exports:
        assert exits and export in returned and returned[export] < exits[0], \
            (export, exits, returned)


@pytest.mark.prefix("host")
@pytest.mark.parametrize("way, mode", [
    (end_by_closing, "tunnel"), (end_by_quitting, "proxy"),
    (end_the_session, "tunnel")], ids=["close-tunnel", "quit-proxy",
                                       "session_end-tunnel"])
def test_every_way_out_lets_a_slow_switch_on_finish_then_switches_it_off(
        prefix, brenvo, way, mode):
    # The switch-on is inside the engine, for 8 s, when the host is told to
    # go: the way out lets it return, switches its mode off, and only then
    # tells the engine to exit. At the end of the session the block reason
    # stands meanwhile.
    on_entry, off_entry = ON_ENTRY[mode], OFF_ENTRY[mode]
    env = {"WINEDEBUG": "-all,+relay",
           f"BRENVO_ENGINE_DELAY_{on_entry}": SLOW_SWITCH_MS}
    commands = [call("access", call_id="access"), wait("access"),
                call("on", {"useProxy": "1"} if mode == "proxy" else None,
                     call_id="on")]
    host = brenvo(env=env, commands=commands)
    host.wait_until(lambda: on_entry in host.engine_calls(),
                    "the switch-on inside the engine")
    way(host, prefix)
    assert host.wait_exit() == 0
    calls = host.engine_calls()
    after_on = calls[calls.index(on_entry) + 1:]
    expected = [off_entry, "op_tunnel_exit"]
    if way is end_the_session:
        # The loop's end, if reached, tells the engine to exit once more.
        assert after_on in (expected, expected + ["op_tunnel_exit"]), calls
        trace = host.stderr_text()
        shown = relay_index(trace, "Call user32.ShutdownBlockReasonCreate")
        gone = relay_index(trace, "Call user32.ShutdownBlockReasonDestroy")
        begun = {}
        for number, _, export in relay_engine_calls(trace):
            begun.setdefault(export, number)
        assert 0 <= shown < begun[off_entry] < \
            begun["op_tunnel_exit"] < gone, (shown, begun, gone)
    else:
        assert after_on == expected, calls
    check_exit_after_returns(host.stderr_text(), [on_entry, off_entry])


@pytest.mark.prefix("host")
def test_a_close_lets_a_slow_off_finish_before_the_engine_exits(build, prefix):
    # The "off" is inside the engine, for 8 s, when the window closes: the
    # engine is told to exit only once it has returned, and it is not called
    # again.
    env = {"WINEDEBUG": "-all,+relay",
           "BRENVO_ENGINE_DELAY_op_tunnel_off": SLOW_SWITCH_MS}
    with Brenvo(build, prefix, env=env,
                commands=[*SWITCH_TUNNEL_ON, call("off", call_id="off")]) as host:
        assert host.answer("on")["success"] == 0
        host.wait_until(lambda: "op_tunnel_off" in host.engine_calls(),
                        "the off inside the engine")
        host.send(CLOSE)
        assert host.wait_exit() == 0
        calls = host.engine_calls()
        assert calls[calls.index("op_tunnel_on") + 1:] == [
            "op_tunnel_off", "op_tunnel_exit"], calls
        check_exit_after_returns(host.stderr_text(), ["op_tunnel_off"])


def test_a_close_during_a_slow_engine_load_ends_the_process_at_once(build, prefix):
    # The engine library's DllMain runs for 30 s, holding the loader lock
    # all that time: the process ends without waiting for it.
    env = {"BRENVO_ENGINE_LOAD_DELAY_MS": "30000"}
    with Brenvo(build, prefix, env=env,
                commands=[call("access", call_id="access")]) as host:
        host.wait_for("window", visible=True)
        host.wait_until(
            lambda: any(r["call"] == "load" for r in host.engine_records()),
            "the engine library's DllMain")
        host.send(CLOSE)
        assert host.wait_exit(timeout=10) == 0
        # Not loaded when the shutdown ran: nothing of it is called.
        assert host.engine_calls() == [], host.engine_calls()


@pytest.mark.prefix("host")
@pytest.mark.parametrize("locale, text", [
    ("zh_CN.UTF-8", BLOCK_TEXT_CHINESE), ("zh_TW.UTF-8", BLOCK_TEXT_CHINESE),
    ("ja_JP.UTF-8", BLOCK_TEXT_ENGLISH)], ids=["zh_CN", "zh_TW", "ja_JP"])
def test_block_reason_follows_the_user_locale(prefix, brenvo, locale, text):
    host = brenvo(env={"WINEDEBUG": "-all,+relay", "LC_ALL": locale})
    host.wait_for("ready")
    prefix.end_session()
    assert host.wait_exit() == 0
    reasons = relay_calls(host.stderr_text(), "user32.ShutdownBlockReasonCreate")
    assert [relay_text(args) for args in reasons] == [text], (locale, reasons)
    # The engine was never loaded: nothing is called.
    assert host.engine_calls() == [], host.engine_calls()


def set_app_theme(prefix, light):
    """AppsUseLightTheme of the current user: "0", "1" or None (missing)."""
    key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
    if light is None:
        prefix.wine("reg", "delete", key, "/v", "AppsUseLightTheme", "/f")
    else:
        prefix.reg("add", key, "/v", "AppsUseLightTheme", "/t", "REG_DWORD",
                   "/d", light, "/f")


@pytest.fixture
def app_theme(prefix):
    """Sets the prefix's app theme (set_app_theme); removed after the test."""
    yield lambda light: set_app_theme(prefix, light)
    set_app_theme(prefix, None)


@pytest.mark.prefix("host")
# The setting, and the dark flag DWM attribute 20 is given.
@pytest.mark.parametrize("light, flags", [("0", ["1"]), ("1", ["0"]), (None, [])],
                         ids=["dark", "light", "no_setting"])
def test_title_bar_follows_the_app_theme(build, bundle_copy, app_theme, brenvo,
                                         light, flags):
    shutil.copy2(os.path.join(build, "fixtures", "dwmapi", "dwmapi.dll"),
                 bundle_copy)
    app_theme(light)
    host = brenvo(folder=bundle_copy, env=QUIET_WITH_RECORDING_DWMAPI)
    host.wait_for("window", visible=True)
    if light == "0":
        # A theme change while running is applied when Windows announces it.
        app_theme("1")
        host.send(post(WM_DWMCOLORIZATIONCOLORCHANGED))
        host.wait_until(lambda: len(host.dwm_lines()) == 2, "the second DWM call")
        flags = flags + ["0"]
    host.send(CLOSE)
    assert host.wait_exit() == 0
    assert host.dwm_lines() == [("20", "4", f) for f in flags], \
        (light, host.dwm_lines())


@pytest.mark.parametrize("where", HELPER_PLACES)
def test_engine_imports_come_from_the_program_folder_only(build, bundle_copy,
                                                          brenvo, where):
    shutil.copy2(os.path.join(build, ENGINE_WITH_HELPER, "app-op.dll"),
                 bundle_copy)
    placed = [(HELPER, where)]
    if where == "beside":
        shutil.copy2(os.path.join(build, HELPER), bundle_copy)
        placed = []
    host = brenvo(folder=bundle_copy, placed=placed,
                  commands=[call("access", call_id="access"), wait("access"),
                            CLOSE])
    assert host.wait_exit() == 0, where
    check_helper_search(where, host.answer("access"), host.engine_records(),
                        bundle_copy)


def test_hook_consuming_close_keeps_the_window(brenvo):
    host = brenvo(env={"BRENVO_ENGINE_CONSUME_CLOSE": "1"})
    host.wait_for("window", visible=True)
    host.send(CLOSE)
    host.wait_for_engine_event("close_consumed")
    host.send(call("get_status", call_id="after_close"))
    assert host.answer("after_close")["success"] is False
    assert window_events(host.events()) == [True]
    # WM_DESTROY still tears the window down and ends the program.
    host.send(post(WM_DESTROY))
    assert host.wait_exit() == 0
    assert host.flutter_names()[-1] == "engine_shutdown"


def test_window_messages_that_keep_it_running(brenvo):
    host = brenvo(commands=SWITCH_TUNNEL_ON)
    host.answer("on")
    # A DPI change posted by another program, without the rectangle the
    # system's own points to, and an end of session that was called off do
    # nothing; a font change reloads the engine's fonts (posted after them,
    # so handled after them).
    host.send(post(WM_DPICHANGED, 0x00900090, 0), post(WM_ENDSESSION, 0),
              post(WM_FONTCHANGE))
    host.wait_for_engine_event("reload_fonts")
    host.send(call("get_status", call_id="status"))
    assert host.answer("status")["success"] is True
    assert "op_tunnel_off" not in host.engine_calls()
    host.send(CLOSE)
    assert host.wait_exit() == 0


@pytest.mark.parametrize("case", ["no_assets", "no_view"])
def test_view_controller_failure_exits_with_1(request, prefix, case):
    # The engine cannot run (no assets in the bundle), or the view cannot be
    # made: no view controller, so the wrapper's view() is null.
    if case == "no_assets":
        folder = request.getfixturevalue("bundle_copy")
        shutil.rmtree(os.path.join(folder, "data", "flutter_assets"))
        host = request.getfixturevalue("brenvo")(folder=folder)
    else:
        host = request.getfixturevalue("brenvo")(
            env={"BRENVO_ENGINE_FAIL": "view"})
    assert host.wait_exit() == 1, case
    names = host.flutter_names()
    assert "engine_create" in names, (case, names)
    assert "view_create_failed" in names, (case, names)
    # Nothing past the failure: no plugin, no channel, no window.
    assert host.plugins() == [] and "channel" not in names, names
    assert "window" not in names and "registrar" not in names, names


def test_debug_channel_writes_to_the_debugger_output(brenvo):
    host = brenvo(env={"WINEDEBUG": "-all,warn+seh,warn+debugstr"})
    host.send(call("OutputDebugString", {"message": "interface line 42"},
                   "debug", DEBUG), CLOSE)
    assert host.answer("debug")["success"] is None
    assert host.wait_exit() == 0
    lines = [line for line in host.stderr_text().splitlines()
             if "OutputDebugString" in line]
    assert any('"interface line 42"' in line for line in lines), lines


def test_start_at_logon_failures_are_errors(brenvo):
    # Wine's scheduler connects but cannot set a principal: switching start
    # at logon on must fail as an error, never as a success.
    task = f"BrenvoHostTest{os.getpid()}"
    host = brenvo()
    host.send(call("set_auto_start", {"enable": "1", "taskName": task,
                                      "appPath": "C:\\Brenvo\\Brenvo.exe"},
                   "enable"))
    error = host.answer("enable").get("error")
    assert error is not None and error["code"].startswith("com_task_"), error
    host.send(call("is_auto_start_enabled", {"taskName": task}, "enabled"))
    assert host.answer("enabled")["success"] is False
    host.send(call("set_auto_start", {"enable": "0", "taskName": task,
                                      "appPath": "C:\\Brenvo\\Brenvo.exe"},
                   "disable"))
    assert host.answer("disable")["success"] is None
    host.send(CLOSE)
    assert host.wait_exit() == 0


def test_arguments_reach_the_entry_point_as_utf8(brenvo):
    # A lone surrogate cannot be converted: an empty argument in its place.
    args = ["\\ud800", "w\\u00f6rld", "a\\udc00b", "--tray"]
    host = brenvo(args=args, launcher=True)
    host.wait_for("ready")
    created = host.flutter_events()[0]
    assert created["args"] == ["", "w\u00f6rld", "", "--tray"], created
    host.send(CLOSE)
    assert host.wait_exit() == 0


def test_answers_around_the_window_going(brenvo, tmp_path):
    # The demo engine holds calls until this test has seen what they wait
    # for. The device id waits until the main thread is in the shutdown's
    # off, and the off until the device id was asked: its answer is posted
    # while the main thread is in the engine (the exit's delay keeping it
    # there), and waits in the queue. The property waits until the exit at
    # the end of the loop, after the window has gone (the same delay keeps
    # the process alive for its answer).
    shutting_down = tmp_path / "shutting-down"
    device_asked = tmp_path / "device-asked"
    window_gone = tmp_path / "window-gone"
    env = {"BRENVO_ENGINE_WAIT_op_device_id": windows_path(str(shutting_down)),
           "BRENVO_ENGINE_WAIT_op_tunnel_off": windows_path(str(device_asked)),
           "BRENVO_ENGINE_DELAY_op_tunnel_exit": "1500",
           "BRENVO_ENGINE_WAIT_op_tunnel_property": windows_path(str(window_gone))}

    def release_when(name, count, gate):
        host.wait_until(lambda: host.engine_calls().count(name) >= count,
                        f"{name} called {count} time(s)")
        gate.touch()

    host = brenvo(env=env, commands=SWITCH_TUNNEL_ON)
    on = host.answer("on")
    host.send(call("get_device_id", call_id="queued"),
              call("tunnel_property", {"key": "region"}, call_id="late"),
              post(WM_ENDSESSION, 1))
    release_when("op_tunnel_off", 1, shutting_down)
    release_when("op_device_id", 1, device_asked)
    release_when("op_tunnel_exit", 2, window_gone)
    assert host.wait_exit() == 0
    # The device id came after the shutdown's exit, as the window went; the
    # property, answered when it had gone, was dropped.
    queued = host.answer("queued")
    assert queued["success"] == "demo-device-0001", queued
    assert queued["ms"] - on["ms"] >= 1500, (on, queued)
    done = host.wait_for("done")
    assert done["unanswered"] == ["late"], done
    # Records are made as calls begin: the workers' in any order, the
    # shutdown's off before its exit.
    calls = host.engine_calls()
    after_on = calls[calls.index("op_tunnel_on") + 1:]
    assert sorted(after_on) == [
        "op_device_id", "op_tunnel_exit", "op_tunnel_exit",
        "op_tunnel_off", "op_tunnel_property"], calls
    assert after_on.index("op_tunnel_off") < \
        after_on.index("op_tunnel_exit"), calls


# The low byte of each crash's exit code, as it reaches the shell: an access
# violation ends with its exception code (0xC0000005), terminate and abort
# with abort()'s 3.
CRASH_CODE = {"access_violation": 5, "terminate": 3, "abort": 3}
ON_ENTRY = {"tunnel": "op_tunnel_on", "proxy": "op_proxy_on"}
# Never created: an off entry point told to wait for it hangs for 60 s.
NEVER = windows_path(os.path.join(tempfile.gettempdir(), "brenvo-never-there"))


def crash_on_main(kind):
    return [{"crash": kind}], {}


def crash_in_device_id(kind):
    return ([call("get_device_id", call_id="device")],
            {"BRENVO_ENGINE_CRASH_op_device_id": kind})


def crash_in_proxy_on(kind):
    return [], {"BRENVO_ENGINE_CRASH_op_proxy_on": kind}


# (case, mode switched on (None: none), how it crashes, crash kind, engine
# calls after the mode's switch-on, extra engine switches)
CRASH_CASES = [
    ("main thread, access violation", "tunnel", crash_on_main,
     "access_violation", ["op_tunnel_off"], {}),
    ("main thread, access violation", "proxy", crash_on_main,
     "access_violation", ["op_proxy_off"], {}),
    ("main thread, terminate", "tunnel", crash_on_main, "terminate",
     ["op_tunnel_off"], {}),
    ("main thread, terminate", "proxy", crash_on_main, "terminate",
     ["op_proxy_off"], {}),
    ("main thread, abort", "tunnel", crash_on_main, "abort",
     ["op_tunnel_off"], {}),
    ("main thread, abort", "proxy", crash_on_main, "abort",
     ["op_proxy_off"], {}),
    ("engine call on a worker", "tunnel", crash_in_device_id,
     "access_violation", ["op_device_id", "op_tunnel_off"], {}),
    ("engine call on a worker", "proxy", crash_in_device_id,
     "access_violation", ["op_device_id", "op_proxy_off"], {}),
    # Inside the switch-on itself, on its worker: the mode is being switched.
    ("inside the switch-on", "proxy", crash_in_proxy_on, "abort",
     ["op_proxy_off"], {}),
    ("nothing on", None, crash_on_main, "access_violation", [], {}),
    # An off entry point that hangs: the crash still ends the process, well
    # before the engine's 60 s.
    ("off entry point hangs", "tunnel", crash_on_main, "access_violation",
     ["op_tunnel_off"], {"BRENVO_ENGINE_WAIT_op_tunnel_off": NEVER}),
]
# Far more than the guard's few seconds, far less than the hang.
CRASH_EXIT_TIMEOUT = 30


@pytest.mark.parametrize(
    "mode, route, kind, after_on, switches",
    [case[1:] for case in CRASH_CASES],
    ids=[re.sub(r"\W+", "_", case) + "-" + (mode or "none")
         for case, mode, *_ in CRASH_CASES])
def test_a_crash_switches_off_the_mode_that_was_on(brenvo, mode, route, kind,
                                                   after_on, switches):
    crash, env = route(kind)
    commands = [call("access", call_id="access"), wait("access")]
    if mode is not None:
        commands.append(call("on", {"useProxy": "1"} if mode == "proxy"
                             else None, call_id="on"))
        # A switch-on that crashes is never answered.
        if "BRENVO_ENGINE_CRASH_" + ON_ENTRY[mode] not in env:
            commands.append(wait("on"))
    host = brenvo(env={**env, **switches}, commands=commands + crash)
    code = host.wait_exit(timeout=CRASH_EXIT_TIMEOUT)
    calls = host.engine_calls()
    # Nothing else is called: no second off, no exit of the engine.
    if mode is None:
        assert calls == [], calls
    else:
        on_entry = ON_ENTRY[mode]
        assert on_entry in calls, calls
        assert calls[calls.index(on_entry) + 1:] == after_on, calls
    # The crash's own code: never swallowed, never made a clean end.
    assert code == CRASH_CODE[kind], (code, host.stderr_text())
