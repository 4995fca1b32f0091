"""What the tests that run the real program on the accessibility bus share: a D-Bus session of
their own for the part of the test that talks to the bus, the stopping of what they start, and
finding and working the window's controls there."""

import os
import signal
import subprocess
import sys
import tempfile
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def stop_process(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def find(root, role, name):
    """The first accessible of the role and name in the tree below root, root included."""
    if root.getRole() == role and root.name == name:
        return root
    for child in root:
        if child is not None:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def ostrevan_window():
    """The program's window on the accessibility bus, once it is there."""
    import pyatspi
    for application in pyatspi.Registry.getDesktop(0):
        for child in application or []:
            if child is not None and child.name.endswith(" Ostrevan"):
                return child
    return None


def act(accessible, action):
    actions = accessible.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    check(action in names, f"{accessible.name} offers {names}, not {action}")
    actions.doAction(names.index(action))


def wait_for(what, condition, patience):
    """What condition() gives once it is true; meanwhile the events from the bus come in, which
    keep the client's copy of states and names up to date. Fails after patience seconds."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    deadline = time.monotonic() + patience
    while True:
        while context.pending():
            context.iteration(False)
        result = condition()
        if result:
            return result
        check(time.monotonic() < deadline, f"timed out waiting for {what}")
        time.sleep(0.005)


def with_program(program, test):
    """Runs test(frame, said) on the program started on the accessibility bus, on X, with a
    runtime folder of its own: frame is its window there, said() what it has printed so far.
    Returns 0, or 1 after printing the failure and what the program printed."""
    runtime = tempfile.TemporaryDirectory()
    log = tempfile.TemporaryFile(mode="w+")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_RUNTIME_DIR=runtime.name)
    env.pop("QT_SCALE_FACTOR", None)

    def said():
        log.seek(0)
        return log.read()

    app = subprocess.Popen([program], env=env, stdout=log, stderr=log, start_new_session=True)
    try:
        test(wait_for("the window on the accessibility bus", ostrevan_window, 20.0), said)
        return 0
    except Failure as failure:
        sys.stderr.write(f"FAIL: {failure}\n{said()}")
        return 1
    finally:
        stop_process(app)
        runtime.cleanup()


def own_home(home):
    """The environment of a home folder of the test's own, with its settings, data, cache and
    runtime folders inside."""
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    os.chmod(runtime, 0o700)
    return {"HOME": home, "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache")}


def run_inside(script, program, patience, with_home=False):
    """Runs SCRIPT --inside PROGRAM in a D-Bus session of its own, on the X display in DISPLAY;
    returns its exit status, showing what it said when it failed. With with_home, the session
    and every service that it starts live in a home folder of their own, removed afterwards."""
    check(os.environ.get("DISPLAY"), "no X display: run this test through scripts/virtual-display")
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    home = tempfile.TemporaryDirectory() if with_home else None
    if home:
        env.update(own_home(home.name))
    session = subprocess.Popen(
        ["dbus-run-session", "--", sys.executable, os.path.abspath(script), "--inside", program],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
        start_new_session=True)
    try:
        errors, _ = session.communicate(timeout=patience)
    except subprocess.TimeoutExpired:
        stop_process(session)
        raise Failure("the test inside the D-Bus session did not finish")
    finally:
        if home:
            home.cleanup()
    # What the test skipped, for CTest's log and ./test's list of skips.
    sys.stdout.write("".join(line for line in errors.splitlines(True)
                             if line.startswith("SKIP   : ")))
    if session.returncode != 0:
        # The bus daemons chatter; only the test's own lines and the program's matter here.
        sys.stderr.write("".join(line for line in errors.splitlines(True)
                                 if not line.startswith(("dbus-daemon", "SpiRegistry"))))
        return 1
    return 0


def main(script, usage, inside, patience, with_home=False):
    """The test's command line: the outer run, or with --inside the test itself."""
    try:
        if len(sys.argv) == 3 and sys.argv[1] == "--inside":
            return inside(sys.argv[2])
        if len(sys.argv) != 2:
            sys.stderr.write(usage)
            return 2
        return run_inside(script, sys.argv[1], patience, with_home)
    except Failure as failure:
        sys.stderr.write(f"FAIL: {failure}\n")
        return 1
