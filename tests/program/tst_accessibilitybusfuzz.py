#!/usr/bin/env python3
"""Ostrevan called over the accessibility bus (AT-SPI) as an adversary would call it: every
member of every interface that the bus names, on every object of the window, interfaces the
object does not offer included, with the right signature and with wrong ones, with edge and
seeded random values; every property Get, Set and GetAll of every name; and the paths of objects
that have just gone (a context menu closed), while the window animates. The members and their
signatures come from the bus itself: each object's Introspect, and AT-SPI's own interface
descriptions where they are installed, for the interfaces an object does not offer.

Every call must be answered (a value or an error) within its time limit and cost the program
no more than a few milliseconds of processor time; afterwards the program must be alive, still
animating, its speed list holding one speed, and it must have printed nothing at all.

Usage: scripts/virtual-display tst_accessibilitybusfuzz.py PATH_TO_OSTREVAN

OSTREVAN_FUZZ_SEED chooses another seed, OSTREVAN_FUZZ_CALLS another number of random calls.
Runs on the X display in DISPLAY in a D-Bus session of its own.
"""

import glob
import os
import random
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

from ownsession import PATIENCE, Failure, Program, check, main
from rawbus import ATSPI, PROPERTIES, ROOT, Bus, every_object, wait_for_window

# A call answered later than this has been left unanswered; one that keeps the program busier
# than this has cost it more than a call should (measured on all its threads, so the animation's
# own ticks meanwhile count too).
ANSWER_WITHIN_MS = 20000
BUSY_WITHIN = 0.05
SEED = int(os.environ.get("OSTREVAN_FUZZ_SEED", "33"))
RANDOM_CALLS = int(os.environ.get("OSTREVAN_FUZZ_CALLS", "4000"))
# Stop, a speed or an edit may end or slow the animation; it starts again this often.
RESTART_EVERY = 500
INTROSPECTABLE = "org.freedesktop.DBus.Introspectable"
# Where at-spi2-core installs AT-SPI's interface descriptions, on releases that ship them.
ATSPI_DESCRIPTIONS = "/usr/share/dbus-1/interfaces/org.a11y.atspi.*.xml"

INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1
UINT_MAX = 2 ** 32 - 1
EDGES = {
    "i": [INT_MIN, INT_MIN + 1, -2, -1, 0, 1, 2, INT_MAX - 1, INT_MAX],
    "u": [0, 1, 2, 3, 4, 6, 7, 8, 2 ** 31, UINT_MAX],
    "n": [-2 ** 15, -1, 0, 2 ** 15 - 1], "q": [0, 1, 2 ** 16 - 1],
    "x": [-2 ** 63, -1, 0, 2 ** 63 - 1], "t": [0, 1, 2 ** 64 - 1], "y": [0, 1, 255],
    "d": [float("nan"), float("inf"), float("-inf"), -1e308, 1e308, -1.0, 0.0, 0.5, 1.0, 5e-324,
          INT_MIN - 1.0, INT_MAX + 1.0],
    "b": [False, True],
    "s": ["", "0", "x", "org.a11y.atspi.Text", "Здравей 👋🏽 свят 🇧🇬!", "שלום", "e\u0301" * 20,
          "\u200f\u202e\ufeff", "Ш" * 200, "a\nb\tc\r", "\U0010fffd" * 3],
    "o": ["/", "/org/a11y/atspi/null", ROOT, "/org/a11y/atspi/accessible/0"],
    "g": ["", "i", "(so)"],
}
# A wrong type for each, of another kind of value.
WRONG = {"i": "u", "u": "s", "s": "i", "b": "s", "d": "s", "o": "s", "v": "i", "n": "i",
         "q": "i", "x": "i", "t": "i", "y": "i", "g": "i"}


def complete_types(signature):
    """The signature split into its complete types."""
    types, index = [], 0
    while index < len(signature):
        end = index
        while signature[end] == "a":
            end += 1
        if signature[end] in "({":
            depth, close = 0, end
            while True:
                depth += {"(": 1, "{": 1, ")": -1, "}": -1}.get(signature[close], 0)
                if depth == 0:
                    break
                close += 1
            end = close
        types.append(signature[index:end + 1])
        index = end + 1
    return types


class Values:
    """Values for any signature: an edge of each basic type's range or of the object's
    lengths, or a random one."""

    def __init__(self, GLib, rng):
        self.GLib, self.rng = GLib, rng

    def of(self, kind, lengths=(), random_one=False):
        rng = self.rng
        if kind.startswith("a{"):
            key, value = complete_types(kind[2:-1])
            return {self.of(key, lengths, random_one): self.of(value, lengths, random_one)
                    for _ in range(rng.randrange(3))}
        if kind.startswith("a"):
            return [self.of(kind[1:], lengths, random_one) for _ in range(rng.randrange(4))]
        if kind.startswith("("):
            return tuple(self.of(part, lengths, random_one)
                         for part in complete_types(kind[1:-1]))
        if kind == "v":
            inner = rng.choice("isdb")
            return self.GLib.Variant(inner, self.of(inner, lengths, random_one))
        if kind == "i":
            if random_one and rng.random() < 0.5:
                return rng.randint(INT_MIN, INT_MAX)
            near = [value for length in lengths for value in (length - 1, length, length + 1)]
            return rng.choice(EDGES["i"] + near)
        if kind == "u" and random_one and rng.random() < 0.5:
            return rng.randint(0, UINT_MAX)
        if kind == "s" and random_one:
            pieces = ["a", "Я", " ", "😀", "👍🏽", "🇧🇬", "\u0301", "ש", "\u200d", "\n", "0"]
            return "".join(rng.choice(pieces) for _ in range(rng.randrange(0, 60)))
        if kind == "d" and random_one:
            return rng.uniform(-1e6, 1e6)
        return rng.choice(EDGES[kind])

    def wrong_signatures(self, signature):
        """Signatures a caller might send instead: none, one argument short, one too many, the
        first of another type, a single string."""
        types = complete_types(signature)
        wrong = {"", "s", signature + "i", "".join(types[:-1])}
        if types and types[0] in WRONG:
            wrong.add(WRONG[types[0]] + "".join(types[1:]))
        wrong.discard(signature)
        return sorted(wrong)


def descriptions(xml_text):
    """{interface: ({method: signature of its arguments}, {property: type})} of an introspection
    or interface description."""
    found = {}
    for interface in ElementTree.fromstring(xml_text).iter("interface"):
        methods = {method.get("name"): "".join(arg.get("type") for arg in method.iter("arg")
                                                if arg.get("direction", "in") == "in")
                   for method in interface.iter("method")}
        properties = {prop.get("name"): prop.get("type") for prop in interface.iter("property")}
        found[interface.get("name")] = (methods, properties)
    return found


def joined(into, more):
    for interface, (methods, properties) in more.items():
        known = into.setdefault(interface, ({}, {}))
        known[0].update(methods)
        known[1].update(properties)


class Fuzz:
    def __init__(self, bus, objects, rng, restart):
        self.bus, self.objects, self.rng, self.restart = bus, objects, rng, restart
        self.values = Values(bus.GLib, rng)
        self.since_restart = 0
        self.counts = {}

    def send(self, phase, path, interface, method, signature="", arguments=()):
        self.bus.call(path, interface, method, signature, arguments)
        self.counts[phase] = self.counts.get(phase, 0) + 1
        self.since_restart += 1
        if self.since_restart >= RESTART_EVERY:
            self.since_restart = 0
            self.restart()

    def lengths(self, path):
        found = []
        for interface, name in [("Accessible", "ChildCount"), ("Text", "CharacterCount"),
                                ("Action", "NActions"), ("Table", "NRows")]:
            value = self.bus.get(path, interface, name)
            if isinstance(value, int):
                found.append(value)
        return found

    def arguments(self, signature, lengths, random_one=False):
        return tuple(self.values.of(kind, lengths, random_one)
                     for kind in complete_types(signature))

    def methods(self, paths, known):
        """Every method of every interface on each path: with its signature and three sets of
        edge values and one random, then with each wrong signature."""
        for path in paths:
            lengths = self.lengths(path)
            for interface, (methods, _) in known.items():
                for method, signature in methods.items():
                    for turn in range(4 if signature else 1):
                        self.send("methods", path, interface, method, signature,
                                  self.arguments(signature, lengths, turn == 3))
                    for wrong in self.values.wrong_signatures(signature):
                        self.send("wrong signatures", path, interface, method, wrong,
                                  self.arguments(wrong, lengths))

    def properties(self, paths, known):
        """Every property of every interface on each path read, set to a value of its type and
        of another, and every interface's properties asked for at once; then names no
        interface has, and the properties interface asked wrongly."""
        Variant = self.bus.GLib.Variant
        for path in paths:
            lengths = self.lengths(path)
            for interface, (_, properties) in known.items():
                for name, kind in list(properties.items()) + [("Nothing", "s")]:
                    self.send("properties", path, PROPERTIES, "Get", "ss", (interface, name))
                    for value in (Variant(kind, self.values.of(kind, lengths)),
                                  Variant(WRONG.get(kind, "i"), self.values.of(
                                      WRONG.get(kind, "i"), lengths))):
                        self.send("properties", path, PROPERTIES, "Set", "ssv",
                                  (interface, name, value))
                self.send("properties", path, PROPERTIES, "GetAll", "s", (interface,))
            for signature in ("", "s", "sss", "ii", "ssi"):
                for method in ("Get", "Set", "GetAll"):
                    self.send("properties", path, PROPERTIES, method, signature,
                              self.arguments(signature, lengths))
            self.send("properties", path, INTROSPECTABLE, "Introspect", "s", ("x",))
            self.send("properties", path, "", "GetRoleName")

    def random(self, count, paths, known):
        offered = [(interface, method, signature) for interface, (methods, _) in known.items()
                   for method, signature in methods.items()]
        for _ in range(count):
            path = self.rng.choice(paths)
            interface, method, signature = self.rng.choice(offered)
            if self.rng.random() < 0.2:
                signature = self.rng.choice(self.values.wrong_signatures(signature) or [""])
            self.send("random", path, interface, method, signature,
                      self.arguments(signature, [], True))


def xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], check=True, capture_output=True)


def gone_paths(bus, box, fuzz, known, last):
    """The paths of a context menu of the input box and its items, once the menu has closed;
    every method is called on each of them. The menu is a window of its own that the application
    does not count among its children: it is found by the ids that come after the last one
    known."""
    x, y, width, height = bus.call(box.path, ATSPI + "Component", "GetExtents", "u", (0,))[0]
    xdotool("mousemove", x + width // 2, y + height // 2)
    xdotool("click", 3)
    deadline = time.monotonic() + PATIENCE
    paths = []
    while not paths:
        check(time.monotonic() < deadline, "no context menu came on the input box")
        for number in range(last + 1, last + 400):
            path = f"/org/a11y/atspi/accessible/{number}"
            if bus.call(path, ATSPI + "Accessible", "GetRoleName") == ("popup menu",):
                paths = [accessible.path for accessible in every_object(bus, path)]
                break
        time.sleep(0.02)
    xdotool("key", "Escape")
    deadline = time.monotonic() + PATIENCE
    while bus.call(paths[0], ATSPI + "Accessible", "GetRoleName") != \
            "org.freedesktop.DBus.Error.UnknownObject":
        check(time.monotonic() < deadline, f"the context menu at {paths[0]} does not go")
        time.sleep(0.02)
    fuzz.methods(paths, {interface: known[interface] for interface in known
                         if interface.startswith(ATSPI)})
    return paths


def inside(program):
    from gi.repository import Gio, GLib

    rng = random.Random(SEED)
    with Program(program) as running:
        app, said = running.process, running.said
        started = time.monotonic()
        try:
            bus = Bus(Gio, GLib, ANSWER_WITHIN_MS, BUSY_WITHIN)
            frame = wait_for_window(bus, app)
            objects = every_object(bus, frame)
            paths = [ROOT] + [accessible.path for accessible in objects]
            by_name = {(accessible.role, accessible.name): accessible for accessible in objects}
            start = by_name.get(("push button", "Започни"))
            fastest = by_name.get(("list item", "100 милисекунди"))
            output = by_name.get(("text", "Изход:"))
            source = by_name.get(("text", "Вход:"))
            speeds = by_name.get(("list", "Скорост"))
            check(start and fastest and output and source and speeds, f"the objects are "
                  f"{[(accessible.role, accessible.name) for accessible in objects]}")

            # What the bus names: each object's own interfaces, and AT-SPI's where installed.
            known = {}
            for path in paths:
                joined(known, descriptions(bus.call(path, INTROSPECTABLE, "Introspect")[0]))
            installed = sorted(glob.glob(ATSPI_DESCRIPTIONS))
            for description in installed:
                with open(description, encoding="utf-8") as text:
                    joined(known, descriptions(text.read()))
            known.pop(INTROSPECTABLE, None)
            check(ATSPI + "Application" in known and ATSPI + "Table" in known,
                  f"the bus names {sorted(known)}")

            def restart():
                for accessible, action in ((fastest, "Toggle"), (start, "Press")):
                    names = [bus.call(accessible.path, ATSPI + "Action", "GetName", "i", (i,))[0]
                             for i in range(bus.get(accessible.path, "Action", "NActions"))]
                    check(action in names, f"{accessible.name} offers {names}, not {action}")
                    bus.call(accessible.path, ATSPI + "Action", "DoAction", "i",
                             (names.index(action),))

            def animating():
                first = bus.call(output.path, ATSPI + "Text", "GetText", "ii", (0, -1))[0]
                deadline = time.monotonic() + PATIENCE
                while bus.call(output.path, ATSPI + "Text", "GetText", "ii", (0, -1))[0] == first:
                    check(time.monotonic() < deadline, "the window does not animate")
                    time.sleep(0.02)

            restart()
            animating()
            fuzz = Fuzz(bus, objects, rng, restart)
            fuzz.methods(paths, known)
            fuzz.properties(paths, known)
            last = max(int(path.rsplit("/", 1)[1]) for path in paths[1:])
            gone = []
            for _ in range(2):
                gone += gone_paths(bus, source, fuzz, known, max([last] + [
                    int(path.rsplit("/", 1)[1]) for path in gone]))
            fuzz.random(RANDOM_CALLS, paths, known)

            check(app.poll() is None, f"the program ended ({app.returncode})")
            chosen = bus.get(speeds.path, "Selection", "NSelectedChildren")
            check(chosen == 1, f"the speed list holds {chosen} speeds")
            restart()
            animating()
            check(said() == "", f"the program printed:\n{said()[-20000:]}")
            slowest, what = bus.slowest
            counts = ", ".join(f"{count} {phase}" for phase, count in fuzz.counts.items())
            print(f"INFO   : {bus.calls} calls on {len(paths)} objects and {len(gone)} gone, "
                  f"{len(known)} interfaces ({len(installed)} descriptions installed), in "
                  f"{time.monotonic() - started:.1f} s ({counts}; seed {SEED}); the busiest, "
                  f"{slowest * 1000:.1f} ms of processor time: {what}")
            return 0
        except Failure as failure:
            sys.stderr.write(f"FAIL (seed {SEED}): {failure}\n{said()[-20000:]}")
            return 1


if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 280))
