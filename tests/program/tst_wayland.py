#!/usr/bin/env python3
"""Ostrevan as a native Wayland client, as a user of weston meets it: the real program on weston
(the reference compositor, which leaves title bars to the program), with no X display of its own.
Weston runs on its X11 backend inside the test's virtual X display, so that the test can click
and type through it; the program never sees that display.

Checks that the window maps at its fixed size with nothing on standard error, that it animates,
that its title bar offers nothing but close, and that nothing there changes the window or ends
the program: dragging moves it, a double click and a right click do nothing, weston's own keys
for maximize and full screen leave it as it is, and close ends it cleanly.

Usage: scripts/virtual-display tst_wayland.py PATH_TO_OSTREVAN
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import ownsession
from ownsession import Failure, check, main_alone, read_text, stop_process

PATIENCE = 60.0
SCREEN = (1024, 768)

# The window as it draws itself: its client area, its background and where things are in it.
CLIENT = (461, 341)
BACKGROUND = (192, 192, 255)
START_BUTTON = (412, 44)
INPUT_BOX = (64, 32, 305, 27)
OUTPUT_BOX = (64, 80, 305, 27)
# The title bar above the client area, in client coordinates: its colour, its height, and the
# close button, square at its right end.
TITLE_BAR = (239, 239, 239)
CLOSE_BUTTON = (461 - 4 - 12, -15)
# Where Qt's own title bar puts minimize and maximize: between the caption and close, which on
# this window's bar must be bare.
BARE_STRIP = (461 - 4 - 24 - 64, -24, 60, 18)
# Where the test takes the title bar: on its caption's side, away from its buttons.
BAR = (150, -15)


def wait_for(what, condition, patience=PATIENCE):
    """Polls the condition until it gives something true, which it returns."""
    return ownsession.wait_for(what, condition, patience, turn=lambda: None, interval=0.05)


class Screen:
    """The virtual X display that weston's output shows in, read pixel by pixel."""

    def __init__(self):
        # The X display, also where a Wayland one is in the environment too.
        os.environ["GDK_BACKEND"] = "x11"
        import gi

        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk

        self.Gdk = Gdk
        self.root = Gdk.get_default_root_window()

    def grab(self, x, y, width, height):
        pixbuf = self.Gdk.pixbuf_get_from_window(self.root, x, y, width, height)
        check(pixbuf is not None, "the screen cannot be read")
        return Picture(pixbuf)

    def whole(self):
        return self.grab(0, 0, *SCREEN)


class Picture:
    def __init__(self, pixbuf):
        self.width = pixbuf.get_width()
        self.height = pixbuf.get_height()
        self.channels = pixbuf.get_n_channels()
        self.stride = pixbuf.get_rowstride()
        self.data = pixbuf.get_pixels()

    def at(self, x, y):
        offset = y * self.stride + x * self.channels
        return tuple(self.data[offset : offset + 3])

    def rows(self):
        return [
            bytes(self.data[y * self.stride : y * self.stride + self.width * self.channels])
            for y in range(self.height)
        ]

    def client_area(self):
        """Where the window's client area is and how large: the top left pixel of a run of its
        background, and the runs of it down the left column and along the bottom row, which the
        layout leaves bare. None where it is not on the screen."""
        run = bytes(BACKGROUND) * 8 if self.channels == 3 else None
        for y in range(self.height):
            row_start = y * self.stride
            row = self.data[row_start : row_start + self.width * self.channels]
            x = self.find_run(row, run)
            if x is None:
                continue
            height = 0
            while y + height < self.height and self.at(x, y + height) == BACKGROUND:
                height += 1
            bottom = y + height - 1
            width = 0
            while x + width < self.width and self.at(x + width, bottom) == BACKGROUND:
                width += 1
            return (x, y, width, height)
        return None

    def find_run(self, row, run):
        if run is None:
            for x in range(self.width - 8):
                if all(self.at_row(row, x + i) == BACKGROUND for i in range(8)):
                    return x
            return None
        start = 0
        while True:
            found = bytes(row).find(run, start)
            if found < 0:
                return None
            if found % self.channels == 0:
                return found // self.channels
            start = found + 1

    def at_row(self, row, x):
        return tuple(row[x * self.channels : x * self.channels + 3])


class Weston:
    """Weston on its X11 backend, with a runtime folder and a socket of its own, showing nothing
    but the test's window on a plain background: no panel, whose launchers a stray click opens
    a terminal over the window with, no screen lock, no on-screen keyboard, no animations."""

    def __init__(self, folder):
        self.runtime = os.path.join(folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = f"ostrevan-test-{os.getpid()}"
        self.log = os.path.join(folder, "weston.log")
        config = os.path.join(folder, "weston.ini")
        with open(config, "w", encoding="utf-8") as settings:
            # No animations: a window that maps anew must show as it is, not on its way in.
            settings.write("[core]\nidle-time=0\n[input-method]\npath=\n"
                           "[shell]\npanel-position=none\nlocking=false\n"
                           "background-color=0xff204060\n"
                           "animation=none\nstartup-animation=none\nfocus-animation=none\n")
        environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        environment.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--config={config}",
             f"--socket={self.socket}", f"--width={SCREEN[0]}", f"--height={SCREEN[1]}",
             f"--log={self.log}"],
            env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.STDOUT, start_new_session=True)
        wait_for("weston's socket", lambda: self.gone() or os.path.exists(
            os.path.join(self.runtime, self.socket)))
        check(not self.gone(), "weston ended at start:\n" + self.said())

    def gone(self):
        return self.process.poll() is not None

    def said(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read()[-3000:]
        except OSError:
            return ""

    def client_environment(self):
        environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime,
                           WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland")
        # Nothing of the test's X display: the program must do without it.
        environment.pop("DISPLAY", None)
        environment.pop("GDK_BACKEND", None)
        return environment

    def stop(self):
        stop_process(self.process)


def xdotool(*arguments):
    try:
        return subprocess.run(["xdotool", *map(str, arguments)], check=True, capture_output=True,
                              text=True, timeout=PATIENCE).stdout
    except subprocess.TimeoutExpired:
        raise Failure(f"xdotool {' '.join(map(str, arguments))} did not finish")


class Pointer:
    """Weston's pointer, put where the test says. Weston 10's X11 backend (Debian 12's) moves its
    pointer by the differences between successive X pointer positions inside its window, clamped
    at the edges of its output, so wherever the X pointer started would decide where a click
    lands (weston 14's follows the X pointer's place); but where
    the X pointer enters the window, it puts its pointer right there. Every move therefore
    leaves weston's window and enters it at the place wanted; only a drag, with its button
    down, moves by differences, from a place so set."""

    def __init__(self):
        found = xdotool("search", "--sync", "--class", "^Weston Compositor$").split()
        check(len(found) == 1, f"weston's window on the X display is not one: {found}")
        place = dict(line.split("=") for line in
                     xdotool("getwindowgeometry", "--shell", found[0]).split())
        self.window = tuple(int(place[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
        # The test reads weston's output from the X screen's top left corner, and leaves weston's
        # window below and to the right of it, on the X screen.
        check(self.window == (0, 0, *SCREEN), f"weston's window is at {self.window}, not at 0,0 "
              f"at {SCREEN[0]} x {SCREEN[1]}")
        self.outside = (SCREEN[0] + 10, SCREEN[1] + 10)
        display = tuple(map(int, xdotool("getdisplaygeometry").split()))
        check(all(size > edge for size, edge in zip(display, self.outside)), f"the X screen, {display[0]} x {display[1]}, has no room "
              "beside weston's window")
        self.at = None
        self.park()

    def move(self, x, y):
        xdotool("mousemove", *self.outside)
        xdotool("mousemove", x, y)
        self.at = (x, y)

    def park(self):
        """Weston draws its pointer into its output, over the window where the two meet. In the
        output's top left corner, it meets at most the corner of a title bar, wherever weston
        maps the window, never the client area the test reads."""
        self.move(0, 0)

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        xdotool("click", "--repeat", repeat, "--delay", 60, button)
        self.park()

    def drag(self, start, by, steps=10):
        self.move(*start)
        xdotool("mousedown", 1)
        for step in range(1, steps + 1):
            xdotool("mousemove", start[0] + by[0] * step // steps,
                    start[1] + by[1] * step // steps)
        xdotool("mouseup", 1)
        self.park()


class Session:
    """The program on weston, met through weston's output on the X screen: where its client area
    is (x, y), what it printed, and the steps of the test."""

    def __init__(self, folder):
        self.screen = Screen()
        self.folder = folder
        self.weston = None
        self.ostrevan = None
        self.pointer = None
        self.x = self.y = None
        self.errors_path = os.path.join(folder, "stderr.txt")
        self.typed = iter("mwMWmwMWmwMWmwMWmwMW")

    def start(self, program, steps):
        with steps("start weston"):
            self.weston = Weston(self.folder)
            self.pointer = Pointer()
        with steps("start the program on weston"):
            with open(self.errors_path, "wb") as errors:
                self.ostrevan = subprocess.Popen(
                    [program], env=self.weston.client_environment(), stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=errors, start_new_session=True)

    def seen(self):
        """What the screen and the processes show, for a failure."""
        parts = []
        try:
            area = self.screen.whole().client_area()
            parts.append(f"the client area found at {area[0]},{area[1]}, {area[2]} x {area[3]}"
                         if area else "no client area of the window's colour on weston's output")
        except Failure as failure:
            parts.append(str(failure))
        if self.x is not None:
            parts.append(f"the window last at {self.x},{self.y}")
        if self.pointer and self.pointer.at:
            parts.append(f"weston's pointer put at {self.pointer.at[0]},{self.pointer.at[1]}")
        if self.ostrevan is not None:
            parts.append("the program runs" if self.ostrevan.poll() is None
                         else f"the program ended with {self.ostrevan.returncode}")
            errors = read_text(self.errors_path)
            if errors:
                parts.append(f"its standard error:\n{errors}")
        if self.weston is not None and self.weston.gone():
            said = self.weston.said().splitlines()[-12:]
            parts.append("weston ended; it said, at last:\n" + "\n".join(said))
        return "; ".join(parts)

    def alive(self):
        check(self.ostrevan.poll() is None, f"the program ended with {self.ostrevan.returncode}")
        check(not self.weston.gone(), "weston ended")

    def region(self, box):
        return b"".join(self.screen.grab(self.x + box[0], self.y + box[1], box[2], box[3]).rows())

    def click(self, cx, cy, button=1, repeat=1):
        self.pointer.click(self.x + cx, self.y + cy, button, repeat)

    def bar_is_bare_at(self, area):
        strip = self.screen.grab(area[0] + BARE_STRIP[0], area[1] + BARE_STRIP[1],
                                 *BARE_STRIP[2:])
        return all(strip.at(i, j) == TITLE_BAR
                   for j in range(strip.height) for i in range(strip.width))

    def ink_at(self, area):
        """How many columns inside the input box's frame hold text (or the caret)."""
        inner = self.screen.grab(area[0] + INPUT_BOX[0] + 3, area[1] + INPUT_BOX[1] + 3,
                                 INPUT_BOX[2] - 6, INPUT_BOX[3] - 6)
        return sum(1 for i in range(inner.width)
                   if any(sum(inner.at(i, j)) < 3 * 96 for j in range(inner.height)))

    def mapped(self):
        """The window maps at its size with a title bar of its own, bare but for close."""
        def shown():
            self.alive()
            return self.screen.whole().client_area()

        area = wait_for("the window on weston's screen", shown)
        self.x, self.y = area[0], area[1]
        check(area[2:] == CLIENT, f"the client area is {area[2]} x {area[3]}, not 461 x 341")
        print(f"The window maps at {area[0]},{area[1]}, its client area {area[2]} x {area[3]}.")
        check(self.screen.grab(self.x + 30, self.y - 3, 1, 1).at(0, 0) == TITLE_BAR,
              "no title bar of the program's own above the client area")
        check(self.bar_is_bare_at(area), "the title bar shows something between its caption and "
              "close, where minimize and maximize would be")

    def animates(self):
        """Start, and several different excerpts follow one another in the output box."""
        self.click(*START_BUTTON)
        seen = set()

        def excerpts():
            self.alive()
            seen.add(self.region(OUTPUT_BOX))
            return len(seen) >= 4

        wait_for("the animation in the output box", excerpts)
        print("It animates.")

    def focus_input(self):
        """The input box takes the characters that show that the program has caught up: wide
        ones, so that each adds more ink than the blinking caret takes away."""
        self.click(INPUT_BOX[0] + INPUT_BOX[2] - 10, INPUT_BOX[1] + INPUT_BOX[3] // 2)
        self.settled("a click in the input box")

    def settled(self, what, may_move=False):
        """Types a character after what was done and waits until it shows in the input box with
        the title bar bare: the compositor and the program have handled what came before it, and
        the program has committed a frame since. The window must be as large as before, and
        where it was unless the compositor may place it anew. A window that maps anew has no
        keyboard focus for a moment, so a key typed then is lost: typed again after a while."""
        # The input's ink where the window is: one that maps anew elsewhere leaves the
        # compositor's background at the old place, which would pass for ink.
        before = {(self.x, self.y): self.ink_at((self.x, self.y))}

        def caught_up():
            self.alive()
            area = self.screen.whole().client_area()
            if area is None or area[2:] != CLIENT:
                return None
            if area[:2] not in before:
                before[area[:2]] = self.ink_at(area)
                return None
            if self.ink_at(area) < before[area[:2]] + 4:
                return None
            return area if self.bar_is_bare_at(area) else None

        deadline = time.monotonic() + PATIENCE
        area = None
        while area is None:
            xdotool("type", next(self.typed))
            try:
                area = wait_for(f"the window to take a key after {what}, with nothing but close "
                                "on its title bar", caught_up,
                                max(0.0, min(5.0, deadline - time.monotonic())))
            except Failure:
                if time.monotonic() > deadline:
                    raise
        if not may_move:
            check(area[:2] == (self.x, self.y), f"after {what} the window moved from "
                  f"{self.x},{self.y} to {area[0]},{area[1]}")
        self.x, self.y = area[0], area[1]
        print(f"After {what}: at 461 x 341 at {self.x},{self.y}, and the program runs on.")

    def dragged(self):
        """Dragging the title bar moves the window, at its size."""
        dx = 60 if self.x + CLIENT[0] + 80 < SCREEN[0] else -60
        dy = 40 if self.y + CLIENT[1] + 60 < SCREEN[1] else -40
        self.pointer.drag((self.x + BAR[0], self.y + BAR[1]), (dx, dy))
        moved = (self.x + dx, self.y + dy, *CLIENT)
        wait_for("the window to follow the drag",
                 lambda: self.alive() or self.screen.whole().client_area() == moved)
        self.x, self.y = self.x + dx, self.y + dy
        print("Dragging the title bar moves the window.")

    def closed(self):
        """Close ends the program with status 0 and nothing on standard error."""
        self.click(*CLOSE_BUTTON)
        try:
            status = self.ostrevan.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("the close button did not end the program")
        errors = read_text(self.errors_path)
        check(status == 0, f"closed, the program ended with {status}:\n{errors}")
        check(errors == "", f"the program wrote to standard error:\n{errors}")
        print("Close ends it, with nothing on standard error.")

    def stop(self):
        if self.ostrevan is not None:
            stop_process(self.ostrevan)
        if self.weston is not None:
            self.weston.stop()


def run(program):
    folder = tempfile.mkdtemp(prefix="ostrevan-wayland-")
    session = Session(folder)
    steps = ownsession.Steps("tst_wayland", session.seen)
    try:
        session.start(program, steps)
        with steps("the window maps"):
            session.mapped()
        with steps("press Start"):
            session.animates()
        with steps("click in the input box"):
            session.focus_input()
        with steps("double click on the title bar"):
            session.click(*BAR, repeat=2)
            session.settled("a double click on the title bar")
        with steps("right click on the title bar"):
            session.click(*BAR, button=3)
            session.settled("a right click on the title bar")
        # Weston's keys: the window maps anew at its size, where weston places it.
        for key, name in (("super+shift+m", "weston's maximize key"),
                          ("super+shift+f", "weston's full-screen key")):
            with steps(f"press {name}"):
                xdotool("key", key)
                session.settled(name, may_move=True)
        with steps("drag the title bar"):
            session.dragged()
        with steps("press close"):
            session.closed()
        print("PASS")
        return 0
    finally:
        session.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main_alone(__doc__, run))
