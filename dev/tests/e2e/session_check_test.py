#!/usr/bin/env python3
"""The checks every harness and host session ends with, shown to fail on
crafted sessions: a second answer that only the once-only gate saw, one the
interface driver saw, and engine records of answers off the main thread or
after the engine had gone. Needs no build."""

import os
import sys
import unittest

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


class HarnessSessionCheck(unittest.TestCase):
    def test_a_clean_session_passes(self):
        check_answered_once(harness_session(ANSWERED))

    def test_a_second_answer_the_gate_dropped_fails(self):
        with self.assertRaisesRegex(AssertionError, "more than once"):
            check_answered_once(harness_session(ANSWERED, GATE_STDERR))

    def test_a_second_answer_the_driver_saw_fails(self):
        events = ANSWERED[:3] + [DUPLICATE] + ANSWERED[3:]
        with self.assertRaisesRegex(AssertionError, "duplicate"):
            check_answered_once(harness_session(events))


class HostSessionCheck(unittest.TestCase):
    def test_a_clean_session_passes(self):
        check_host_session(ANSWERED, "", ENGINE_EVENTS)

    def test_each_fault_fails(self):
        faults = {
            "gate": (ANSWERED, GATE_STDERR, ENGINE_EVENTS),
            "driver": (ANSWERED + [DUPLICATE], "", ENGINE_EVENTS),
            "off the main thread": (ANSWERED, "", ENGINE_EVENTS + [
                {"event": "response_off_main_thread",
                 "channel": "com.tarnwick.app/vpn"}]),
            "after the engine": (ANSWERED, "", ENGINE_EVENTS + [
                {"event": "response_dropped"}]),
            "repeated": (ANSWERED, "", ENGINE_EVENTS + [
                {"event": "response_repeated",
                 "channel": "com.tarnwick.app/vpn"}]),
        }
        for label, (events, stderr, engine_events) in faults.items():
            with self.subTest(label), self.assertRaises(AssertionError):
                check_host_session(events, stderr, engine_events)


class GateLine(unittest.TestCase):
    def test_is_the_line_the_channel_layer_writes(self):
        # The sessions look for the text the once-only gate of the stand-in
        # client wrapper prints; a change of wording there must not blind
        # them.
        folder = os.path.join(DEV, "standins", "flutter_sdk",
                              "cpp_client_wrapper")
        sources = ""
        for top, _, names in sorted(os.walk(folder)):
            for name in sorted(names):
                if name.endswith((".cc", ".h")):
                    with open(os.path.join(top, name), encoding="utf-8") as f:
                        sources += f.read()
        self.assertIn('"' + SECOND_ANSWER_LINE, sources)


if __name__ == "__main__":
    sys.exit(unittest.main())
