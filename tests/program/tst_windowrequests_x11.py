#!/usr/bin/env python3
"""Ostrevan on X11 under a window manager (icewm, GNOME's mutter or KDE's KWin, named by
OSTREVAN_WINDOW_MANAGER, icewm by default), asked for every other size and state that a window
manager or another program can ask of a window: maximized (also in one direction), full screen,
tiled, resized and moved by another program, minimized, rolled up, each by the window manager's
own key where it has one or by another program's message, and each undone again. After each
request and after its reversal the window must be at 461 x 341 as X reports it, in its normal
state and shown, with the program alive; at the end the window manager's close ends it cleanly.

A request that the window manager refuses changes nothing, and one that it grants is answered by
the program some moments later; so after each, the test asks the window manager for a harmless
state (above the others) and takes it away again, which it does only after what came before, and
then pings the program, which answers only after what it had to do.

A window manager that is not installed, or cannot start here, makes the test skip with that
reason. mutter and KWin run in a D-Bus session and with settings of the test's own.

Usage: [OSTREVAN_WINDOW_MANAGER=icewm|mutter|kwin] scripts/virtual-display
       tst_windowrequests_x11.py PATH_TO_OSTREVAN
"""

import os
import shutil
import subprocess
import sys
import tempfile

from ownsession import (Failure, check, main_alone, own_home, read_text, stop_process,
                        wait_for)

PATIENCE = 30.0
CLIENT = (461, 341)
# The states in which a window manager sizes the window itself, and the minimized one.
SIZED_STATES = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                "_NET_WM_STATE_FULLSCREEN"}
HIDDEN = "_NET_WM_STATE_HIDDEN"
# icewm binds no key to its tiling by default; the test gives it these.
PREFERENCES = 'KeyWinTileLeft="Super+Left"\nKeyWinTileRight="Super+Right"\n'

ADD, REMOVE = 1, 0


class Desktop:
    """The X display as another program sees it, through its own connection."""

    def __init__(self):
        from Xlib import X, display, protocol

        self.X = X
        self.protocol = protocol
        self.display = display.Display()
        self.root = self.display.screen().root
        # The pings that a program answers go to the root window, to whoever listens there.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.display.flush()

    def atom(self, name):
        return self.display.intern_atom(name)

    def name(self, atom):
        return self.display.get_atom_name(atom)

    def window(self, xid):
        return self.display.create_resource_object("window", xid)

    def find(self, title):
        """The mapped top-level window whose title ends with title, or None."""
        for child in self.root.query_tree().children:
            client = self.client_of(child)
            if client is None:
                continue
            name = client.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
            if name and name.value.decode("utf-8", "replace").endswith(title):
                if client.get_attributes().map_state == self.X.IsViewable:
                    return client
        return None

    def client_of(self, frame):
        """The client window in a window manager's frame: the one with WM_STATE."""
        if frame.get_full_property(self.atom("WM_STATE"), self.X.AnyPropertyType):
            return frame
        for child in frame.query_tree().children:
            found = self.client_of(child)
            if found is not None:
                return found
        return None

    def states(self, window):
        value = window.get_full_property(self.atom("_NET_WM_STATE"), self.X.AnyPropertyType)
        return {self.name(atom) for atom in (value.value if value else [])}

    def size(self, window):
        geometry = window.get_geometry()
        return (geometry.width, geometry.height)

    def viewable(self, window):
        return window.get_attributes().map_state == self.X.IsViewable

    def send(self, window, message, data, to_root=True):
        event = self.protocol.event.ClientMessage(
            window=window, client_type=self.atom(message),
            data=(32, (list(data) + [0] * 5)[:5]))
        target = self.root if to_root else window
        mask = (self.X.SubstructureRedirectMask | self.X.SubstructureNotifyMask) if to_root else 0
        target.send_event(event, event_mask=mask)
        self.display.flush()

    def state(self, window, action, *names):
        atoms = [self.atom(name) for name in names] + [0, 0]
        # Source 2: a pager or another tool, as the user's agent.
        self.send(window, "_NET_WM_STATE", [action, atoms[0], atoms[1], 2])

    def pending(self):
        while self.display.pending_events():
            yield self.display.next_event()


def xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], check=True)


def key(name):
    return lambda desktop, window: xdotool("key", name)


def state(action, *names):
    return lambda desktop, window: desktop.state(window, action, *names)


def configure(width, height):
    """Another program resizes the window, as xdotool windowsize does."""
    def request(desktop, window):
        window.configure(width=width, height=height)
        desktop.display.flush()
    return request


def move_resize(x, y, width, height):
    """Another program moves and resizes it through the window manager (_NET_MOVERESIZE_WINDOW,
    from a pager: gravity, x, y, width and height given)."""
    def request(desktop, window):
        desktop.send(window, "_NET_MOVERESIZE_WINDOW",
                     [(2 << 12) | (0xF << 8), x, y, width, height])
    return request


def iconify(desktop, window):
    """The ICCCM's request to minimize, which any program can make."""
    desktop.send(window, "WM_CHANGE_STATE", [3])


def activate(desktop, window):
    """A pager or task bar brings the window back."""
    desktop.send(window, "_NET_ACTIVE_WINDOW", [2, 0, 0])


def close(desktop, window):
    """A task bar's close (_NET_CLOSE_WINDOW), which the window manager passes on as its own."""
    desktop.send(window, "_NET_CLOSE_WINDOW", [0, 2])


MAX_BOTH = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
# What another program asks, and how it undoes it, on every window manager.
MAXIMIZING = [
    ("another program maximizing it", state(ADD, *MAX_BOTH), "its taking that back",
     state(REMOVE, *MAX_BOTH)),
    ("another program maximizing it horizontally", state(ADD, MAX_BOTH[1]),
     "its taking that back", state(REMOVE, MAX_BOTH[1])),
    ("another program maximizing it vertically", state(ADD, MAX_BOTH[0]),
     "its taking that back", state(REMOVE, MAX_BOTH[0])),
    ("another program making it full screen", state(ADD, "_NET_WM_STATE_FULLSCREEN"),
     "its taking that back", state(REMOVE, "_NET_WM_STATE_FULLSCREEN")),
]
RESIZING = [
    ("another program resizing it larger", configure(800, 600), "resizing it smaller",
     configure(200, 100)),
    ("another program moving and resizing it through the window manager",
     move_resize(10, 10, 900, 700), "the same to a small size", move_resize(40, 40, 100, 80)),
]
MINIMIZING = [("another program minimizing it", iconify, "a task bar activating it", activate)]


class WindowManager:
    """A window manager as the test starts it: its program, what it needs around it, its own
    keys' requests among the others', and how the user closes the window there."""

    def __init__(self, name, command, requests, closing, settings=None, session=False):
        self.name = name
        self.command = command
        self.requests = requests
        self.closing = closing
        self.settings = settings
        self.session = session

    def missing(self):
        """Why it cannot run here, or None."""
        for needed in [self.command[0]] + (["dbus-run-session"] if self.session else []):
            if shutil.which(needed) is None:
                return f"{needed} is not installed"
        return None

    def start(self, folder, log):
        environment = dict(os.environ)
        environment.pop("WAYLAND_DISPLAY", None)
        environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if self.settings:
            environment.update(self.settings(folder))
        command = (["dbus-run-session", "--"] if self.session else []) + self.command
        return subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True)


def icewm_settings(folder):
    settings = os.path.join(folder, "icewm")
    os.mkdir(settings)
    with open(os.path.join(settings, "preferences"), "w", encoding="utf-8") as file:
        file.write(PREFERENCES)
    return {"ICEWM_PRIVCFG": settings}


def own_desktop_settings(folder):
    """A home of the window manager's own, its settings in memory: the keys are its defaults."""
    home = os.path.join(folder, "home")
    os.mkdir(home)
    return dict(own_home(home), GSETTINGS_BACKEND="memory")


WINDOW_MANAGERS = {
    "icewm": WindowManager("icewm", ["icewm"], [
        ("icewm's maximize key", key("alt+F10"), "the key again", key("alt+F10")),
        ("icewm's maximize-vertically key", key("alt+shift+F10"), "the key again",
         key("alt+shift+F10")),
        ("icewm's full-screen key", key("alt+F11"), "the key again", key("alt+F11")),
    ] + MAXIMIZING + [
        ("icewm's key for the left half", key("super+Left"), "icewm's restore key",
         key("alt+F5")),
    ] + RESIZING + [
        ("icewm's minimize key", key("alt+F9"), "a task bar activating it", activate),
    ] + MINIMIZING + [
        ("icewm's roll-up key", key("alt+F12"), "the key again", key("alt+F12")),
    ], ("icewm's close key", key("alt+F4")), settings=icewm_settings),
    # GNOME's window manager as an X11 one; full screen is a program's own key in GNOME.
    "mutter": WindowManager("mutter", ["mutter", "--x11", "--replace", "--sm-disable"], [
        ("mutter's maximize key", key("super+Up"), "its restore key", key("super+Down")),
        ("mutter's maximize-toggling key", key("alt+F10"), "the key again", key("alt+F10")),
        ("mutter's key for the left half", key("super+Left"), "the key again",
         key("super+Left")),
    ] + MAXIMIZING + RESIZING + [
        ("mutter's minimize key", key("super+h"), "a task bar activating it", activate),
    ] + MINIMIZING, ("mutter's close key", key("alt+F4")), settings=own_desktop_settings,
        session=True),
    # KDE's on X11; its keys need KDE's shortcut service, so other programs ask here.
    "kwin": WindowManager("KWin", ["kwin_x11", "--replace"], MAXIMIZING + RESIZING + MINIMIZING,
                          ("a task bar's close", close), settings=own_desktop_settings,
                          session=True),
}


def run(program):
    chosen = os.environ.get("OSTREVAN_WINDOW_MANAGER", "icewm")
    manager = WINDOW_MANAGERS.get(chosen)
    check(manager is not None, f"no window manager {chosen!r}; "
          f"one of {', '.join(WINDOW_MANAGERS)}")
    why = manager.missing()
    if why:
        sys.stderr.write(f"SKIP   : tst_windowrequests_x11_{chosen}: {why} here\n")
        return 0
    desktop = Desktop()
    folder = tempfile.mkdtemp(prefix="ostrevan-x11-")
    processes = []
    wm_name = manager.name
    try:
        wm_log_path = os.path.join(folder, "windowmanager.txt")
        with open(wm_log_path, "wb") as wm_log:
            wm = manager.start(folder, wm_log)
        processes.append(wm)

        def wm_said():
            return read_text(wm_log_path)[-3000:]

        check_atom = desktop.atom("_NET_SUPPORTING_WM_CHECK")

        def managing():
            return (wm.poll() is not None
                    or desktop.root.get_full_property(check_atom, desktop.X.AnyPropertyType))

        wait_for(f"{wm_name} to manage the screen", managing, PATIENCE, turn=lambda: None,
                 interval=0.05, told=lambda: f"; it said:\n{wm_said()}")
        if wm.poll() is not None:
            last = (wm_said().strip().splitlines() or ["nothing"])[-1]
            sys.stderr.write(f"SKIP   : tst_windowrequests_x11_{chosen}: {wm_name} cannot start "
                             f"here (it ended with {wm.returncode}, saying: {last})\n")
            return 0

        errors_path = os.path.join(folder, "stderr.txt")
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb")
        environment.pop("WAYLAND_DISPLAY", None)
        with open(errors_path, "wb") as errors:
            ostrevan = subprocess.Popen([program], env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=errors,
                                        start_new_session=True)
        processes.append(ostrevan)

        def alive():
            check(ostrevan.poll() is None,
                  f"the program ended with {ostrevan.returncode}:\n{read_text(errors_path)}")
            check(wm.poll() is None, f"{wm_name} ended:\n{wm_said()}")

        def found():
            alive()
            return desktop.find(" Ostrevan")

        window = wait_for(f"the window, managed by {wm_name}", found, PATIENCE, turn=lambda: None,
                          interval=0.05)

        def seen():
            return (f"{desktop.size(window)[0]} x {desktop.size(window)[1]}, states "
                    f"{sorted(desktop.states(window)) or 'none'}, "
                    f"{'shown' if desktop.viewable(window) else 'not shown'}")

        def whole(shown):
            """At its size, in no state that sizes it, and shown where it must be."""
            alive()
            states = desktop.states(window)
            return (desktop.size(window) == CLIENT and not states & SIZED_STATES
                    and (not shown or (desktop.viewable(window) and HIDDEN not in states)))

        def wm_caught_up():
            """The window manager has handled everything asked before: it grants a state asked
            after it."""
            for action, wanted in ((ADD, True), (REMOVE, False)):
                desktop.state(window, action, "_NET_WM_STATE_ABOVE")
                wait_for(f"{wm_name} to handle a request for the window to stay above", lambda: (
                    "_NET_WM_STATE_ABOVE" in desktop.states(window)) == wanted,
                    PATIENCE, turn=lambda: None, interval=0.01)

        def program_caught_up():
            """The program has handled everything before: it answers a ping after it."""
            stamp = 0x5EED
            desktop.send(window, "WM_PROTOCOLS", [desktop.atom("_NET_WM_PING"), stamp,
                                                  window.id], to_root=False)
            protocols = desktop.atom("WM_PROTOCOLS")

            def answered():
                alive()
                return any(event.type == desktop.X.ClientMessage
                           and event.client_type == protocols
                           and event.data[1][1] == stamp for event in desktop.pending())

            wait_for("the program to answer a ping", answered, PATIENCE, turn=lambda: None,
                     interval=0.01)

        def settled(what, shown):
            wm_caught_up()
            try:
                wait_for(f"the window to be whole after {what}", lambda: whole(shown), PATIENCE,
                         turn=lambda: None, told=lambda: f"; it is {seen()}", interval=0.01)
                program_caught_up()
                check(whole(shown), f"after {what} and the program's answer, the window is "
                      f"{seen()}")
            except Failure:
                screenshot(what)
                raise
            print(f"After {what}: {seen()}.")

        check(whole(True), f"the window maps as {seen()}")
        print(f"The window maps at {seen()}.")
        for name, request, undo_name, undo in manager.requests:
            request(desktop, window)
            settled(name, shown=False)
            undo(desktop, window)
            settled(f"{undo_name} ({name})", shown=True)

        closing, close_window = manager.closing
        close_window(desktop, window)
        try:
            status = ostrevan.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure(f"{closing} did not end the program")
        errors = read_text(errors_path)
        check(status == 0, f"closed, the program ended with {status}:\n{errors}")
        check(errors == "", f"the program wrote to standard error:\n{errors}")
        print(f"In the end {closing} ends it, with nothing on standard error.")
        print("PASS")
        return 0
    finally:
        for process in reversed(processes):
            stop_process(process)
        shutil.rmtree(folder, ignore_errors=True)


def screenshot(what):
    """The screen as it was, kept in the folder the test runs in."""
    manager = os.environ.get("OSTREVAN_WINDOW_MANAGER", "icewm")
    name = (f"tst_windowrequests_x11_{manager}-"
            + "".join(c if c.isalnum() else "-" for c in what) + ".png")
    os.environ["GDK_BACKEND"] = "x11"
    import gi

    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk

    root = Gdk.get_default_root_window()
    picture = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
    if picture is not None:
        picture.savev(name, "png", [], [])
        sys.stderr.write(f"The screen then: {os.path.abspath(name)}\n")


if __name__ == "__main__":
    sys.exit(main_alone(__doc__, run))
