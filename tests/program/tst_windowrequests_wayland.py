#!/usr/bin/env python3
"""Ostrevan natively on Wayland under weston, asked by weston's keys and bindings for every other
size and state that weston offers: maximized and full screen, each asked again. The window is judged by what the program tells weston, read from the Wayland
protocol log that the client library writes (WAYLAND_DEBUG): after each request and its reversal,
the top-level surface it has now must have acknowledged a configuration that leaves its size to it
and committed a 463 x 372 buffer with that window geometry (the 461 x 341 client area in the
program's own frame), and its client area must show at 461 x 341, with the program alive.

Usage: scripts/virtual-display tst_windowrequests_wayland.py PATH_TO_OSTREVAN
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import ownsession
from ownsession import Failure, check, main_alone, stop_process
from tst_wayland import CLIENT, SCREEN, Screen, Weston, xdotool

PATIENCE = 60.0
# The client area in the program's frame: a border of one pixel and a bar of 30 above it.
SURFACE = (CLIENT[0] + 2, CLIENT[1] + 31)

# One protocol message of the log: "[time] {queue} -> object@id.message(arguments)" (the queue's
# name and "#" for "@" since libwayland 1.22). The time is milliseconds of a microsecond count
# that wraps every 72 minutes, padded with spaces to seven digits: for a quarter of each turn it
# starts with spaces.
MESSAGE = re.compile(r"^\[ *[\d.]+\] (?:\{[^}]*\} )?( -> )?(\w+)[@#](\d+)\.(\w+)\((.*)\)$")
# Any line of the log, also one about a message that nothing handled.
LOGGED = re.compile(r"^\[ *[\d.]+\] ")
NEW_ID = re.compile(r"new id \w+[@#](\d+)")
OBJECT = re.compile(r"\w+[@#](\d+)")


class Surfaces:
    """What the program asked of the compositor and what it committed, followed through the
    log; whole is a top-level of the size given, which acknowledged a configuration that leaves
    the size to it or gives it that size; with suggestions_taken_as_such, any size in the
    configuration acknowledged, which the compositor may only suggest in the normal state."""

    def __init__(self, size=SURFACE, suggestions_taken_as_such=False):
        self.size = size
        self.any_size = suggestions_taken_as_such
        self.configures = 0
        self.toplevel = None  # (xdg_surface, wl_surface) of the newest top-level
        self.surface_of = {}
        self.toplevel_size = {}
        self.sizes_by_serial = {}
        self.acked = {}
        self.pending_geometry = {}
        self.geometry = {}
        self.buffers = {}
        self.attached = {}
        self.committed = {}

    def read(self, line):
        match = MESSAGE.match(line)
        if not match:
            return
        request, interface, number, message, arguments = match.groups()
        number = int(number)
        new = NEW_ID.search(arguments)
        numbers = [int(n) for n in re.findall(r"-?\d+", OBJECT.sub("", arguments))]
        if request and interface == "xdg_wm_base" and message == "get_xdg_surface":
            self.surface_of[int(new.group(1))] = int(OBJECT.findall(arguments)[-1])
        elif request and interface == "xdg_surface" and message == "get_toplevel":
            self.toplevel = (number, self.surface_of.get(number))
            self.acked.pop(number, None)
            self.geometry.pop(number, None)
        elif not request and interface == "xdg_toplevel" and message == "configure":
            self.toplevel_size[number] = tuple(numbers[:2])
            self.configures += 1
            self.last_size = tuple(numbers[:2])
        elif not request and interface == "xdg_surface" and message == "configure":
            self.sizes_by_serial[(number, numbers[0])] = getattr(self, "last_size", None)
        elif request and interface == "xdg_surface" and message == "ack_configure":
            self.acked[number] = self.sizes_by_serial.get((number, numbers[0]))
        elif request and interface == "xdg_surface" and message == "set_window_geometry":
            self.pending_geometry[number] = tuple(numbers)
        elif request and interface == "wl_shm_pool" and message == "create_buffer":
            self.buffers[int(new.group(1))] = tuple(numbers[1:3])
        elif request and interface == "wl_surface" and message == "attach":
            objects = OBJECT.findall(arguments)
            self.attached[number] = self.buffers.get(int(objects[0])) if objects else None
        elif request and interface == "wl_surface" and message == "commit":
            self.committed[number] = self.attached.get(number)
            for xdg, surface in self.surface_of.items():
                if surface == number and xdg in self.pending_geometry:
                    self.geometry[xdg] = self.pending_geometry[xdg]

    def state(self):
        """What the newest top-level acknowledged and committed."""
        if self.toplevel is None:
            return None
        xdg, surface = self.toplevel
        return {"acknowledged": self.acked.get(xdg), "geometry": self.geometry.get(xdg),
                "buffer": self.committed.get(surface)}

    def asked(self):
        """The window geometry the newest top-level set last, which its next commit applies."""
        return None if self.toplevel is None else self.pending_geometry.get(self.toplevel[0])

    def whole(self):
        state = self.state()
        return (state is not None
                and (self.any_size or state["acknowledged"] in ((0, 0), self.size))
                and state["geometry"] == (0, 0, *self.size) and state["buffer"] == self.size)


class Log:
    """The program's standard error: the protocol log and anything else it says."""

    def __init__(self, path, surfaces=None):
        self.path = path
        self.offset = 0
        self.surfaces = surfaces or Surfaces()
        self.other = []

    def ended_quietly(self, program):
        """Ends the program; it must have written nothing but the protocol log."""
        stop_process(program)
        self.update()
        check(not self.other, "the program wrote to standard error:\n" + "\n".join(self.other))

    def update(self):
        with open(self.path, encoding="utf-8", errors="replace") as file:
            file.seek(self.offset)
            text = file.read()
        complete = text.rfind("\n") + 1
        self.offset += len(text[:complete].encode("utf-8"))
        for line in text[:complete].splitlines():
            if LOGGED.match(line):
                self.surfaces.read(line)
            elif line.strip():
                self.other.append(line)
        return self.surfaces


def started_with_log(program, environment, folder, surfaces=None):
    """The program started on a compositor, its protocol log (WAYLAND_DEBUG) and all else it
    prints written to stderr.txt in the folder; returns it and its Log."""
    path = os.path.join(folder, "stderr.txt")
    with open(path, "wb") as errors:
        process = subprocess.Popen([program], env=dict(environment, WAYLAND_DEBUG="client"),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=errors, start_new_session=True)
    return process, Log(path, surfaces)


def run(program):
    screen = Screen()
    folder = tempfile.mkdtemp(prefix="ostrevan-wayland-requests-")
    weston = None
    ostrevan = None
    try:
        weston = Weston(folder)
        ostrevan, log = started_with_log(program, weston.client_environment(), folder)

        def alive():
            check(ostrevan.poll() is None, f"the program ended with {ostrevan.returncode}:\n"
                  + "\n".join(log.other[-20:]) + "\n--- weston said:\n" + weston.said())
            check(not weston.gone(), "weston ended:\n" + weston.said())

        def wait_for(what, condition):
            try:
                return ownsession.wait_for(what, condition, PATIENCE, turn=alive, interval=0.02,
                                           told=lambda: f"; the program has {log.surfaces.state()}")
            except Failure:
                keep_screenshot(screen, what)
                raise

        def shown():
            return log.update().whole() and screen.whole().client_area()

        area = wait_for("the window at its size", shown)
        check(area[2:] == CLIENT, f"the client area shows at {area[2]} x {area[3]}")
        print(f"The window maps as {log.surfaces.state()}, its client area at {area}.")

        def settled(what):
            """Weston has configured the window since, and the program has answered: its
            newest top-level is whole, and so is its client area on the screen."""
            configures = log.surfaces.configures
            wait_for(f"weston to configure the window after {what}",
                     lambda: log.update().configures > configures)

            def whole():
                surfaces = log.update()
                area = surfaces.whole() and screen.whole().client_area()
                return area if area and area[2:] == CLIENT else None

            area = wait_for(f"the window to be whole after {what}", whole)
            print(f"After {what}: {log.surfaces.state()}, the client area at {area}.")
            return area

        for key, name in (("super+shift+m", "weston's maximize key"),
                          ("super+shift+f", "weston's full-screen key")):
            xdotool("key", key)
            settled(name)
            xdotool("key", key)
            settled(f"{name} again")

        log.ended_quietly(ostrevan)
        print("PASS")
        return 0
    finally:
        if ostrevan is not None:
            stop_process(ostrevan)
        if weston is not None:
            weston.stop()
        shutil.rmtree(folder, ignore_errors=True)


def keep_screenshot(screen, what):
    """The screen as it was, kept in the folder the test runs in."""
    name = ("tst_windowrequests_wayland-" + "".join(c if c.isalnum() else "-" for c in what)
            + ".png")
    try:
        picture = screen.Gdk.pixbuf_get_from_window(screen.root, 0, 0, *SCREEN)
        picture.savev(name, "png", [], [])
        sys.stderr.write(f"The screen then: {os.path.abspath(name)}\n")
    except Exception as error:  # the failure itself matters more than its picture
        sys.stderr.write(f"No screenshot: {error}\n")


if __name__ == "__main__":
    sys.exit(main_alone(__doc__, run))
