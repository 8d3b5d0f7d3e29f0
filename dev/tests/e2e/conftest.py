"""Fixtures of the end-to-end sessions: the build under test (--build), the
Wine prefix a host test runs in (its `prefix` marker), a copy of the
installed bundle, and Brenvo.exe processes that end with the test.

ctest runs each case on its own: --ctest-cases FILE, given with
--collect-only, writes one line per collected case, "<ctest name>|<node id>|
<prefix or nothing>", that dev/tests/CMakeLists.txt turns into tests."""

import contextlib
import os
import re
import shutil

import pytest

# The helpers' own checks report their values as the tests' do.
pytest.register_assert_rewrite("harness", "host")

from host import Brenvo, Prefix, isolated_bin  # noqa: E402

# Scripts with a command line of their own, which ctest runs directly.
collect_ignore = ["flutter_tool_test.py", "flutter_tool_files_test.py"]


def pytest_addoption(parser):
    parser.addoption("--build", help="the build folder under test "
                     "(build/native, build/windows)")
    parser.addoption("--windows", choices=("0", "1"),
                     help="whether the build is the Windows one (default: "
                     "whether it holds bin/bridge-harness.exe)")
    parser.addoption("--ctest-cases", metavar="FILE",
                     help="write the collected cases for ctest to FILE")


def windows_build(config):
    chosen = config.getoption("--windows")
    if chosen is not None:
        return chosen == "1"
    build = config.getoption("--build")
    return bool(build) and os.path.exists(
        os.path.join(build, "bin", "bridge-harness.exe"))


def pytest_collection_modifyitems(config, items):
    if windows_build(config):
        return
    left_out = [i for i in items if i.get_closest_marker("windows_only")]
    if left_out:
        config.hook.pytest_deselected(items=left_out)
        items[:] = [i for i in items if i not in left_out]


def prefix_name(item):
    marker = item.get_closest_marker("prefix")
    return marker.args[0] if marker else "main"


def ctest_case(item):
    """(name, node id, prefix) of a collected case: "host_test.py::
    test_x[a]" is the test "host.x[a]", run by its absolute node id; the
    prefix is empty for a case that runs in none."""
    suite = item.path.stem.removesuffix("_test")
    case = item.name.removeprefix("test_")
    # A ctest name cannot hold a space: the node id still names the case.
    name = re.sub(r"[^\w.\[\]=,+-]", "_", f"{suite}.{case}")
    node = os.path.join(str(item.config.rootpath), item.nodeid)
    prefix = prefix_name(item) if "prefix" in item.fixturenames else ""
    # Every host case runs Brenvo.exe in a prefix, whose lock it must take:
    # one that asks for its fixtures only from inside (getfixturevalue)
    # would run beside the prefix's other cases and meet their instances.
    if suite == "host" and not prefix:
        raise pytest.UsageError(
            f"{item.nodeid}: a host case must ask for the `prefix` fixture")
    return name, node, prefix


def pytest_collection_finish(session):
    path = session.config.getoption("--ctest-cases")
    if path is None:
        return
    with open(path, "w", encoding="utf-8") as out:
        for item in session.items:
            out.write("|".join(ctest_case(item)) + "\n")


@pytest.fixture(scope="session")
def build(pytestconfig):
    """The build folder under test, absolute."""
    folder = pytestconfig.getoption("--build")
    if not folder:
        raise pytest.UsageError("--build is required: the build folder under test")
    return os.path.abspath(folder)


@pytest.fixture(scope="session")
def windows(pytestconfig):
    """Whether the harness under test is the Windows one, run under Wine."""
    return windows_build(pytestconfig)


@pytest.fixture(scope="session")
def prefixes(build):
    made = {}

    def get(name):
        if name not in made:
            made[name] = Prefix(build, name)
        return made[name]
    return get


@pytest.fixture
def prefix(request, prefixes):
    """The test's Wine prefix, made and configured once: the one its
    `prefix` marker names, or "main"."""
    return prefixes(prefix_name(request.node))


@pytest.fixture
def bundle_copy(build):
    """A copy of the installed bundle that the test may change, removed
    after it. Asked for before `brenvo`, it goes after the hosts have."""
    folder = isolated_bin(build)
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def brenvo(build, prefix):
    """Starts Brenvo.exe in the test's prefix: brenvo(**options) takes the
    options of host.Brenvo and gives the running host. At the end of the
    test, the last started is closed first; each is killed if it does not
    end, and its files are removed."""
    with contextlib.ExitStack() as started:
        yield lambda **options: started.enter_context(
            Brenvo(build, prefix, **options))
