"""What the tests that run the real program on the accessibility bus share: a D-Bus session of
their own for the part of the test that talks to the bus, the stopping of what they start, and
finding and working the window's controls there."""

import os
import signal
import subprocess
import sys
import tempfile
import time


# How long a test waits for what the program or the bus should do, in seconds.
PATIENCE = 20.0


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


def pump_events():
    """Takes in the events that have come from the bus, which keep the client's copy of states
    and names up to date."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, condition, patience=PATIENCE, turn=pump_events, told=lambda: "",
             interval=0.005):
    """What condition() gives once it is true, asked every interval seconds; turn() runs before
    each try, by default taking in the events from the bus. Fails after patience seconds,
    saying what told() adds."""
    deadline = time.monotonic() + patience
    while True:
        turn()
        result = condition()
        if result:
            return result
        check(time.monotonic() < deadline, f"timed out waiting for {what}{told()}")
        time.sleep(interval)


class Program:
    """The program started on the accessibility bus, on X, with a runtime folder of its own, for
    a with block that stops it and removes the folder at its end; without_locale, with no locale
    in its environment at all."""

    def __init__(self, program, without_locale=False):
        self.runtime = tempfile.TemporaryDirectory()
        self.log = tempfile.TemporaryFile(mode="w+")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   XDG_RUNTIME_DIR=self.runtime.name)
        env.pop("QT_SCALE_FACTOR", None)
        if without_locale:
            for variable in [name for name in env if name.startswith(("LC_", "LANG"))]:
                del env[variable]
        self.process = subprocess.Popen([program], env=env, stdout=self.log, stderr=self.log,
                                        start_new_session=True)

    def said(self):
        """What the program has printed so far."""
        self.log.seek(0)
        return self.log.read()

    def failed(self, failure):
        """1, once the failure and what the program printed are told."""
        sys.stderr.write(f"FAIL: {failure}\n{self.said()}")
        return 1

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        stop_process(self.process)
        self.runtime.cleanup()
        return False


def with_program(program, test):
    """Runs test(frame, said) on the program started on the accessibility bus: frame is its
    window there, said() what it has printed so far. Returns 0, or 1 after printing the failure
    and what the program printed."""
    with Program(program) as app:
        try:
            test(wait_for("the window on the accessibility bus", ostrevan_window), app.said)
            return 0
        except Failure as failure:
            return app.failed(failure)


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
    # What the test skipped, for CTest's log and ./test's list of skips, and what it measured.
    sys.stdout.write("".join(line for line in errors.splitlines(True)
                             if line.startswith(("SKIP   : ", "INFO   : "))))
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
