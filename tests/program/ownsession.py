"""What the tests that run the real program share: a D-Bus session of their own for the part of
the test that talks to the bus, the stopping of what they start, finding and working the
window's controls there, and named steps that say where a test failed and what it saw."""

import contextlib
import glob
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import traceback


# How long a test waits for what the program or the bus should do, in seconds.
PATIENCE = 20.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class StepFailure(Failure):
    """A failure already told with its step, what was seen and the screenshot."""


def screenshot(path):
    """Saves the whole X screen in DISPLAY as a PNG at path; says where it is, or why not."""
    try:
        # The X display, also where a Wayland one is in the environment too.
        os.environ["GDK_BACKEND"] = "x11"
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        root = Gdk.get_default_root_window()
        check(root is not None, "no X display")
        pixels = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
        check(pixels is not None, "the screen cannot be read")
        pixels.savev(path, "png", [], [])
        return f"the screen then: {path}"
    except Exception as error:
        return f"no screenshot ({error})"


# How a step's beginning is marked in the test's output.
STEP = "STEP   : "


def screenshot_name(test, step):
    """Where the screenshot of a failure in the test's step is kept: in the test's build folder
    (OSTREVAN_TEST_OUTPUT, else the current folder)."""
    folder = os.environ.get("OSTREVAN_TEST_OUTPUT") or os.getcwd()
    slug = re.sub(r"[^a-z0-9*]+", "-", step.lower()).strip("-")
    return os.path.join(folder, f"{test}-failed-{slug}.png")


class Steps:
    """A test's named steps, each a with block: with steps("press Start"): ... A failure inside
    says which step, what seen() tells of the program then, and keeps a screenshot of the screen
    in the test's build folder, named in the message. The screenshots of the test's last run are
    removed when it starts again."""

    def __init__(self, test, seen=lambda: ""):
        self.test = test
        self.seen = seen
        for old in glob.glob(screenshot_name(test, "*")):
            with contextlib.suppress(OSError):
                os.remove(old)

    @contextlib.contextmanager
    def __call__(self, name):
        # For a test that hangs: the one that runs it names the last step begun.
        sys.stderr.write(f"{STEP}{name}\n")
        sys.stderr.flush()
        try:
            yield
        except StepFailure:
            raise
        except Exception as error:
            what = str(error) if isinstance(error, Failure) else traceback.format_exc().rstrip()
            raise StepFailure(self.told(name, what)) from None

    def told(self, name, what):
        try:
            seen = self.seen()
        except Exception as error:
            seen = f"nothing more ({type(error).__name__}: {error})"
        shot = screenshot(screenshot_name(self.test, name))
        return (f"in the step \"{name}\": {what}\n  seen: {seen or 'nothing more'}\n  {shot}")


def described(frame):
    """What the window shows on the bus, for a failure: where it is and whether it is active, what
    has the focus, what its text boxes read and which speed is chosen."""
    import pyatspi
    if frame is None:
        return "no window on the bus"
    parts = []
    try:
        x, y, width, height = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        active = "active" if frame.getState().contains(pyatspi.STATE_ACTIVE) else "not active"
        parts.append(f"the window at {x},{y}, {width} x {height}, {active}")
        everything = list(accessibles_below(frame))
        focused = [f"the {accessible.getRoleName()} {accessible.name!r}" for accessible in everything
                   if accessible.getState().contains(pyatspi.STATE_FOCUSED)]
        parts.append("the focus on " + (", ".join(focused) or "nothing"))
        for accessible in everything:
            if accessible.getRole() == pyatspi.ROLE_TEXT and accessible.name in ("Вход:", "Изход:"):
                parts.append(f"{accessible.name} reads {accessible.queryText().getText(0, -1)!r}")
            if accessible.getRole() == pyatspi.ROLE_LIST:
                chosen = [item.name for item in accessible
                          if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)]
                parts.append(f"{accessible.name} has {chosen} chosen")
    except Exception as error:
        parts.append(f"the window no longer answers on the bus ({error})")
    return "; ".join(parts)


def accessibles_below(root):
    yield root
    for child in root:
        if child is not None:
            yield from accessibles_below(child)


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


def find_controls(frame, wanted):
    """The window's controls by name, each of the role given: wanted holds (role, name) pairs."""
    controls = {}
    for role, name in wanted:
        controls[name] = find(frame, role, name)
        check(controls[name] is not None, f"no {name} on the bus")
    return controls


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


def accessibility_bus_started():
    """Starts the session's accessibility bus, as a desktop has it before a program starts, and
    returns once it is there. Started by the program's first call to it instead, it takes its
    name while Qt watches that name, and Qt (seen with 6.8 on a busy machine) then prints
    "QDBusConnection: name 'org.a11y.Bus' had owner '' but we thought it was ':1.2'"."""
    from gi.repository import Gio, GLib
    Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
        GLib.VariantType("(s)"), 0, int(PATIENCE * 1000), None)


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
        accessibility_bus_started()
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


def with_program(program, name, test):
    """Runs test(frame, said, steps) on the program started on the accessibility bus: frame is
    its window there, said() what it has printed so far, steps the named steps of the test NAME,
    which tell the window as the bus shows it. Returns 0, or 1 after printing the failure and
    what the program printed."""
    with Program(program) as app:
        frame = None
        steps = Steps(name, lambda: described(frame))
        try:
            with steps("find the window on the bus"):
                frame = wait_for("the window on the accessibility bus", ostrevan_window)
            test(frame, app.said, steps)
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
    test = os.path.splitext(os.path.basename(script))[0]
    try:
        errors, _ = session.communicate(timeout=patience)
    except subprocess.TimeoutExpired:
        shot = screenshot(screenshot_name(test, "unfinished"))
        stop_process(session)
        errors, _ = session.communicate()
        begun = [line[len(STEP):] for line in errors.splitlines() if line.startswith(STEP)]
        raise Failure(f"the test did not finish within {patience:.0f} s, in the step "
                      f"\"{begun[-1] if begun else 'before the first'}\"\n  {shot}\n"
                      + "".join(own_lines(errors)[-40:]))
    finally:
        if home:
            home.cleanup()
    # What the test skipped, for CTest's log and ./test's list of skips, and what it measured.
    sys.stdout.write("".join(line for line in errors.splitlines(True)
                             if line.startswith(("SKIP   : ", "INFO   : "))))
    if session.returncode != 0:
        sys.stderr.write("".join(own_lines(errors)))
        return 1
    return 0


def own_lines(output):
    """The lines of the test and the program in the session's output: the bus daemons chatter."""
    return [line for line in output.splitlines(True)
            if not line.startswith(("dbus-daemon", "SpiRegistry"))]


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


def main_alone(usage, run):
    """The command line of a test that needs no D-Bus session of its own: PATH_TO_OSTREVAN."""
    if len(sys.argv) != 2:
        sys.stderr.write(usage)
        return 2
    try:
        return run(sys.argv[1])
    except Failure as failure:
        sys.stderr.write(f"FAIL: {failure}\n")
        return 1


def read_text(path):
    """What a log of the program or a server holds, whatever bytes it wrote."""
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


def run_rows(rows):
    """Runs each row, a name and a function, on after a failed one: 0 when all passed."""
    failed = []
    for name, row in rows:
        try:
            row()
            print(f"PASS   : {name}")
        except Failure as failure:
            failed.append(name)
            sys.stderr.write(f"FAIL!  : {name}: {failure}\n")
    if failed:
        sys.stderr.write(f"{len(failed)} of {len(rows)} rows failed: {', '.join(failed)}\n")
        return 1
    return 0
