"""The checks every harness and host session ends with, shown to fail on
crafted sessions: a second answer that only the once-only gate saw, one the
interface driver saw, and engine records of answers off the main thread or
after the engine had gone. Needs no build.

    python3 -m pytest dev/tests/e2e/session_check_test.py
"""

import os

import pytest

from harness import DEV, SECOND_ANSWER_LINE, Session, check_answered_once
from host import check_host_session

ANSWERED = [{"event": "ready", "ms": 0},
            {"event": "sent", "id": 1, "method": "get_status", "ms": 1},
            {"event": "answer", "id": 1, "method": "get_status", "ms": 2,
             "success": False},
            {"event": "done", "unanswered": [], "ms": 3}]
DUPLICATE = {"event": "duplicate", "id": 1, "ms": 2}
# Standard error of a session in which the gate dropped a second answer, as
# the channel layer writes it amid other output.
GATE_STDERR = f"some engine line\n{SECOND_ANSWER_LINE}\nanother line\n"
ENGINE_EVENTS = [{"event": "engine_create"}, {"event": "channel"}]


def harness_session(events, stderr=""):
    return Session(events=list(events), engine_calls=[], stderr=stderr,
                   returncode=0)


def test_a_clean_harness_session_passes():
    check_answered_once(harness_session(ANSWERED))


def test_a_second_harness_answer_the_gate_dropped_fails():
    with pytest.raises(AssertionError, match="more than once"):
        check_answered_once(harness_session(ANSWERED, GATE_STDERR))


def test_a_second_harness_answer_the_driver_saw_fails():
    events = ANSWERED[:3] + [DUPLICATE] + ANSWERED[3:]
    with pytest.raises(AssertionError, match="duplicate"):
        check_answered_once(harness_session(events))


def test_a_clean_host_session_passes():
    check_host_session(ANSWERED, "", ENGINE_EVENTS)


HOST_FAULTS = {
    "gate": (ANSWERED, GATE_STDERR, ENGINE_EVENTS),
    "driver": (ANSWERED + [DUPLICATE], "", ENGINE_EVENTS),
    "off_the_main_thread": (ANSWERED, "", ENGINE_EVENTS + [
        {"event": "response_off_main_thread",
         "channel": "com.tarnwick.app/vpn"}]),
    "after_the_engine": (ANSWERED, "", ENGINE_EVENTS + [
        {"event": "response_dropped"}]),
    "repeated": (ANSWERED, "", ENGINE_EVENTS + [
        {"event": "response_repeated", "channel": "com.tarnwick.app/vpn"}]),
}


@pytest.mark.parametrize("fault", HOST_FAULTS)
def test_each_host_session_fault_fails(fault):
    events, stderr, engine_events = HOST_FAULTS[fault]
    with pytest.raises(AssertionError):
        check_host_session(events, stderr, engine_events)


def test_the_gate_line_is_the_one_the_channel_layer_writes():
    # The sessions look for the text the once-only gate of the stand-in
    # client wrapper prints; a change of wording there must not blind them.
    folder = os.path.join(DEV, "standins", "flutter_sdk", "cpp_client_wrapper")
    sources = ""
    for top, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            if name.endswith((".cc", ".h")):
                with open(os.path.join(top, name), encoding="utf-8") as f:
                    sources += f.read()
    assert '"' + SECOND_ANSWER_LINE in sources
