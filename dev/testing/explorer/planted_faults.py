#!/usr/bin/env python3
"""Shows that the explorer's own tests catch faults in it.

Plants one fault at a time in a copy of the explorer (dev/testing/explorer),
builds the copy with its tests and runs them: each fault must make the
tests named for it fail (a hang counts, cut short by a time limit). Prints
every test that failed for each fault.

    python3 dev/testing/explorer/planted_faults.py [--only NAME] [--jobs N]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# name, file, text replaced, replacement, tests that must fail (prefixes).
FAULTS = [
    ("every pair independent", "search.cc",
     "bool Dependent(Things a, Things b) { return (a & b) != 0; }",
     "bool Dependent(Things, Things) { return false; }",
     ["SearchTest.FindsALostUpdateByALoadAndAStore",
      "SearchTest.NeverPrunesADependentPair",
      "SearchTest.ReducedSearchRunsEveryClassOnce",
      "Shapes/SearchCountTest.RunsTheKnownNumberOfOrderings/two_dependent_3"]),
    ("every pair dependent", "search.cc",
     "bool Dependent(Things a, Things b) { return (a & b) != 0; }",
     "bool Dependent(Things, Things) { return true; }",
     ["Shapes/SearchCountTest.RunsTheKnownNumberOfOrderings/two_independent_4",
      "SearchTest.ReducedSearchRunsEveryClassOnce"]),
    ("no sleep sets", "search.cc",
     "if (thread != parent.chosen && !Dependent(touches, ran)) {",
     "if (false) {",
     ["SearchTest.ReducedSearchRunsEveryClassOnce"]),
    ("a race reversed one node late", "search.cc",
     "Node& node = stack_[at];",
     "Node& node = stack_[at + 1 < depth ? at + 1 : at];",
     ["SearchTest.NeverPrunesADependentPair",
      "SearchTest.ReducedSearchRunsEveryClassOnce"]),
    ("only the latest race of a step reversed", "search.cc",
     "if (At(clock, earlier.thread) <= i) Reverse(i, depth, clock, thread);",
     "if (At(clock, earlier.thread) <= i) {\n"
     "      Reverse(i, depth, clock, thread);\n"
     "      break;\n"
     "    }",
     ["SearchTest.ReducedSearchRunsEveryClassOnce"]),
    ("a thread's start not before its first step", "search.cc",
     "if (!found && next.started_in > 0) {",
     "if (false) {",
     ["SearchTest.CountsAThreadsStartAsBeforeItsFirstStep"]),
    ("the preemption bound ignored", "search.cc",
     "  return !bounded() || node.preemptions + Cost(node, thread) <= bound_;",
     "  return true;",
     ["Shapes/SearchCountTest.RunsTheKnownNumberOfOrderings/bound_1"]),
    ("the bounded search reduced by sleep sets", "search.cc",
     "    if (!bounded()) {\n      // Asleep here",
     "    if (true) {\n      // Asleep here",
     ["Shapes/SearchCountTest.RunsTheKnownNumberOfOrderings/bound_unreduced"]),
    ("the bound counted as hit when it cut nothing", "search.cc",
     "    if (!Allowed(node, thread)) {\n      bound_hit_ = true;",
     "    if (bounded()) bound_hit_ = true;\n    if (!Allowed(node, thread)) {",
     ["Shapes/SearchCountTest.RunsTheKnownNumberOfOrderings/bound_not_reached"]),
    ("yielding points count as preemptions", "search.cc",
     "return prev == nullptr || prev->yields ? 0 : 1;",
     "return prev == nullptr ? 0 : 1;",
     ["Shapes/SearchCountTest.RunsTheKnownNumberOfOrderings/bound_0_yielding"]),
    ("the reset recorded in the ordering before", "explorer.cc",
     "  scheduler_->BeginOrdering(number);\n  program.Reset();\n",
     "  program.Reset();\n  scheduler_->BeginOrdering(number);\n",
     ["ExplorerTest.RecordsEveryEventInTheOrderingAndStepItHappensIn"]),
    ("the step count kept from the ordering before", "scheduler.cc",
     "  ordering_ = Ordering();\n",
     "  const std::vector<explorer::Step> kept = ordering_.steps;\n"
     "  ordering_ = Ordering();\n"
     "  ordering_.steps = kept;\n",
     ["ExplorerTest.RecordsEveryEventInTheOrderingAndStepItHappensIn"]),
    ("no length bound", "explorer.cc",
     "if (ordering.steps.size() >= options_.max_steps) {",
     "if (false) {",
     ["Spinners/ExplorerSpinTest.FailsASpinningWaiterAsNoProgress"]),
    ("a replay that ends early passes", "explorer.cc",
     "  if (search.EndedInReplay()) {",
     "  if (false) {",
     ["ExplorerTest.FailsWhenAReplayedOrderingEndsBeforeItsTurn"]),
    ("the program shown a step once it has run", "explorer.cc",
     "    program.BeforeStep(ordering, enabled, next);\n"
     "    scheduler_->Run(next);\n",
     "    scheduler_->Run(next);\n"
     "    scheduler_->AwaitQuiet(options_.quiet_limit);\n"
     "    program.BeforeStep(ordering, enabled, next);\n",
     ["ExplorerTest.ShowsTheProgramEachStepBeforeItRuns"]),
    ("conditions ignored", "scheduler.cc",
     "} else if (slot.until && !slot.until()) {",
     "} else if (false) {",
     ["ExplorerTest.LetsAWaiterGoOnlyOnceItsConditionHolds"]),
    ("a bounded wait always settles", "scheduler.cc",
     "slot.until() ? Outcome::kSettled : Outcome::kBoundPassed;",
     "Outcome::kSettled;",
     ["ExplorerTest.RunsABoundedWaitBothSettledAndPastItsBound"]),
]

PROJECT = """cmake_minimum_required(VERSION 3.14)
project(planted_fault CXX)
set(CMAKE_CXX_STANDARD 17)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
include_directories(${CMAKE_CURRENT_SOURCE_DIR})
add_subdirectory(testing/explorer)
"""

# Per test; a fault that makes one hang fails it.
TEST_LIMIT_S = 30


def run_with(fault, work, jobs):
    name, file, old, new, expected = fault
    source = os.path.join(work, "src")
    shutil.copytree(HERE, os.path.join(source, "testing", "explorer"),
                    ignore=shutil.ignore_patterns("*.py", "__pycache__"))
    with open(os.path.join(source, "CMakeLists.txt"), "w") as out:
        out.write(PROJECT)
    path = os.path.join(source, "testing", "explorer", file)
    with open(path) as f:
        text = f.read()
    if text.count(old) != 1:
        return None, "the text to replace is not in %s once" % file
    with open(path, "w") as f:
        f.write(text.replace(old, new))
    build = os.path.join(work, "build")
    for command in (["cmake", "-S", source, "-B", build, "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=Debug"],
                    ["cmake", "--build", build, "-j%d" % jobs,
                     "--target", "explorer_tests"]):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            return None, done.stdout + done.stderr
    binary = os.path.join(build, "testing", "explorer", "explorer_tests")
    listed = subprocess.run([binary, "--gtest_list_tests"],
                            capture_output=True, text=True, check=True)
    tests, suite = [], ""
    for line in listed.stdout.splitlines():
        if not line.startswith(" "):
            suite = line.strip()
        else:
            tests.append(suite + line.split()[0])
    failed = []
    # One process per test, so that one hanging does not hide the others.
    for test in tests:
        try:
            done = subprocess.run([binary, "--gtest_filter=" + test],
                                  capture_output=True, text=True,
                                  timeout=TEST_LIMIT_S)
            if done.returncode != 0:
                failed.append(test)
        except subprocess.TimeoutExpired:
            failed.append(test + " (hung)")
    return failed, ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", help="the fault to plant (its name)")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    bad = 0
    for fault in FAULTS:
        if args.only and fault[0] != args.only:
            continue
        with tempfile.TemporaryDirectory(prefix="planted-fault-") as work:
            failed, error = run_with(fault, work, args.jobs)
        if failed is None:
            print("%s: could not plant it: %s" % (fault[0], error))
            bad += 1
            continue
        names = [f.split(" ")[0] for f in failed]
        missed = [e for e in fault[4]
                  if not any(n == e or n.startswith(e + "/") for n in names)]
        print("%s: %s" % (fault[0], "caught" if not missed else "MISSED"))
        for test in failed:
            print("    failed: " + test)
        for test in missed:
            print("    did not fail: " + test)
        bad += 1 if missed else 0
    print("%d faults not caught" % bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
