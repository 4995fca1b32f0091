#!/usr/bin/env python3
"""Ostrevan called over the accessibility bus (AT-SPI) with any values, as a screen reader with a
bug or any script on the desktop may call it: every method of every interface of every object of
the window, with the edge values of each integer (the most negative and most positive, -2, -1,
0, 1 and the length about each end), then with seeded random values and malformed calls, while
the window animates. Every call must be answered (a value or an error) within its time limit;
afterwards the program must be alive and answering, its speed list (which offers its choice
among the speeds, AT-SPI's Selection, on every Qt) must still hold one speed, and it must have
printed no sanitizer report.

Usage: scripts/virtual-display tst_accessibilityfuzz.py PATH_TO_OSTREVAN

The calls are raw D-Bus calls on the accessibility bus. OSTREVAN_FUZZ_SEED chooses another seed
for the random calls, OSTREVAN_FUZZ_CALLS another number of them. Runs on the X display in
DISPLAY in a D-Bus session of its own, as tst_accessibility.py does.
"""

import os
import random
import sys
import time

from ownsession import PATIENCE, Failure, Program, Steps, check, main
from rawbus import ATSPI, PROPERTIES, Bus, every_object, said_by_sanitizers, wait_for_window

# A call that keeps the program busy longer than this has frozen it for its user. What counts
# is the processor time the program spent, which a busy machine does not stretch; a call that
# is not answered at all is caught by the longer wait for its answer.
BUSY_WITHIN_MS = 1000
ANSWER_WITHIN_MS = 20000
SEED = int(os.environ.get("OSTREVAN_FUZZ_SEED", "24"))
RANDOM_CALLS = int(os.environ.get("OSTREVAN_FUZZ_CALLS", "7000"))
# Stop, a speed or an edit may end or slow the animation; Start and the fastest speed come back
# this often.
RESTART_EVERY = 400

INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1
UINT_MAX = 2 ** 32 - 1

# Each method by its interface, with the kinds of its arguments: an offset or index ("o"), a
# coordinate ("x"), a coordinate type ("c"), a text boundary or clip type ("t"), a string ("s"),
# a truth value ("b").
METHODS = {
    "Accessible": {
        "GetChildAtIndex": "o", "GetChildren": "", "GetIndexInParent": "", "GetRelationSet": "",
        "GetRole": "", "GetRoleName": "", "GetLocalizedRoleName": "", "GetState": "",
        "GetAttributes": "", "GetApplication": "", "GetInterfaces": "",
    },
    "Component": {
        "Contains": "xxc", "GetAccessibleAtPoint": "xxc", "GetExtents": "c", "GetPosition": "c",
        "GetSize": "", "GetLayer": "", "GetMDIZOrder": "", "GrabFocus": "", "GetAlpha": "",
        "SetExtents": "xxxxc", "SetPosition": "xxc", "SetSize": "xx", "ScrollTo": "t",
        "ScrollToPoint": "cxx",
    },
    "Action": {
        "GetDescription": "o", "GetName": "o", "GetKeyBinding": "o", "GetActions": "",
        "DoAction": "o",
    },
    "Text": {
        "AddSelection": "oo", "GetAttributeRun": "ob", "GetAttributeValue": "os",
        "GetAttributes": "o", "GetBoundedRanges": "xxxxctt", "GetCharacterAtOffset": "o",
        "GetCharacterExtents": "oc", "GetDefaultAttributeSet": "", "GetDefaultAttributes": "",
        "GetNSelections": "", "GetOffsetAtPoint": "xxc", "GetRangeExtents": "ooc",
        "GetSelection": "o", "GetStringAtOffset": "ot", "GetText": "oo",
        "GetTextAfterOffset": "ot", "GetTextAtOffset": "ot", "GetTextBeforeOffset": "ot",
        "RemoveSelection": "o", "ScrollSubstringTo": "ooc", "SetCaretOffset": "o",
        "SetSelection": "ooo",
    },
    "EditableText": {
        "SetTextContents": "s", "InsertText": "oso", "CopyText": "oo", "CutText": "oo",
        "DeleteText": "oo", "PasteText": "o",
    },
    "Table": {
        "GetAccessibleAt": "oo", "GetIndexAt": "oo", "GetColumnAtIndex": "o",
        "GetRowAtIndex": "o", "GetColumnDescription": "o", "GetRowDescription": "o",
        "GetRowColumnExtentsAtIndex": "o", "GetColumnExtentAt": "oo", "GetRowExtentAt": "oo",
        "GetColumnHeader": "o", "GetRowHeader": "o", "GetSelectedColumns": "",
        "GetSelectedRows": "", "IsColumnSelected": "o", "IsRowSelected": "o",
        "IsSelected": "oo", "AddColumnSelection": "o", "AddRowSelection": "o",
        "RemoveColumnSelection": "o", "RemoveRowSelection": "o",
    },
    "Selection": {
        "GetSelectedChild": "o", "SelectChild": "o", "DeselectSelectedChild": "o",
        "IsChildSelected": "o", "SelectAll": "", "ClearSelection": "", "DeselectChild": "o",
    },
}
PROPERTY_NAMES = {
    "Accessible": ["Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"],
    "Action": ["NActions"],
    "Text": ["CharacterCount", "CaretOffset"],
    "Value": ["CurrentValue", "MinimumValue", "MaximumValue", "MinimumIncrement", "Text"],
    "Table": ["NRows", "NColumns", "Caption", "Summary", "NSelectedRows", "NSelectedColumns"],
    # Not a property, but a method's name after the "Get" that a bridge puts before a property's.
    "Selection": ["NSelectedChildren", "SelectedChild"],
}
SIGNATURE = {"o": "i", "x": "i", "c": "u", "t": "u", "s": "s", "b": "b"}
COORDINATE_EDGES = [INT_MIN, INT_MIN + 1, -1, 0, 1, 100, 1 << 24, INT_MAX - 1, INT_MAX]
KIND_EDGES = [0, 1, 2, 3, 6, 7, INT_MAX, UINT_MAX]
VALUE_EDGES = [float("nan"), float("inf"), float("-inf"), -1e308, 1e308, INT_MIN - 1.0,
               INT_MAX + 1.0, -1.0, 0.0, 0.5, 1.0, 5e-324]
TEXTS = ["", "0", "0123456789", "Здравей 👋🏽 свят 🇧🇬!", "שלום עולם", "e\u0301" * 20,
         "\u200f\u202e\ufeff", "Ш" * 200, "a\nb\tc\r", "\U0010fffd" * 3]


def offset_edges(length):
    return sorted({INT_MIN, INT_MIN + 1, -2, -1, 0, 1, length - 1, length, length + 1,
                   INT_MAX - 1, INT_MAX})


def random_text(rng):
    pieces = ["a", "Я", "ж", " ", "😀", "👍🏽", "🇧🇬", "\u0301", "ש", "ب", "\u200d", "\n", "0"]
    return "".join(rng.choice(pieces) for _ in range(rng.randrange(0, 60)))


def lengths(bus, accessible):
    """The lengths about which the object's integers have their edges."""
    found = [bus.get(accessible.path, "Accessible", "ChildCount") or 0]
    for interface, name in [("Text", "CharacterCount"), ("Action", "NActions"),
                            ("Table", "NRows"), ("Table", "NColumns")]:
        if interface in accessible.interfaces:
            value = bus.get(accessible.path, interface, name)
            if isinstance(value, int):
                found.append(value)
    return sorted(set(found))


class Fuzz:
    def __init__(self, bus, objects, rng, restart):
        self.bus, self.objects, self.rng, self.restart = bus, objects, rng, restart
        self.since_restart = 0

    def send(self, accessible, interface, method, kinds, values):
        signature = "".join(SIGNATURE[kind] for kind in kinds)
        values = [value % 2 ** 32 if kind in "ct" else value for kind, value in zip(kinds, values)]
        self.bus.call(accessible.path, ATSPI + interface, method, signature, values)
        self.since_restart += 1
        if self.since_restart >= RESTART_EVERY:
            self.since_restart = 0
            self.restart()

    def value_of(self, kind, edges, random_one):
        if kind == "s":
            return random_text(self.rng) if random_one else self.rng.choice(TEXTS)
        if kind == "b":
            return self.rng.random() < 0.5
        if random_one and self.rng.random() < 0.5:
            return self.rng.randint(INT_MIN, INT_MAX) if kind in "ox" else \
                self.rng.randint(0, UINT_MAX)
        if kind == "o":
            return self.rng.choice(edges)
        if kind == "x":
            return self.rng.choice(COORDINATE_EDGES)
        return self.rng.choice(KIND_EDGES)

    def edges(self):
        """Every method of every object with each edge value in its first integer argument,
        against the ends of the integers and of the object's longest length in its second; the
        others chosen among their edges."""
        for accessible in self.objects:
            found = lengths(self.bus, accessible)
            edges = sorted({edge for length in found for edge in offset_edges(length)})
            ends = sorted({INT_MIN, -1, 0, 1, found[-1], found[-1] + 1, INT_MAX})
            for interface in accessible.interfaces:
                for method, kinds in METHODS.get(interface, {}).items():
                    integers = [i for i, kind in enumerate(kinds) if kind in "oxct"][:2]
                    choices = [{"o": edges, "x": COORDINATE_EDGES, "c": KIND_EDGES,
                                "t": KIND_EDGES},
                               {"o": ends, "x": [INT_MIN, -1, 0, 100, INT_MAX],
                                "c": KIND_EDGES[:4] + [UINT_MAX], "t": KIND_EDGES[:4] + [UINT_MAX]}]
                    grids = [[None]]
                    for which, position in enumerate(integers):
                        grids = [row + [value] for row in grids
                                 for value in choices[which][kinds[position]]]
                    for grid in grids:
                        values = [self.value_of(kind, edges, False) for kind in kinds]
                        for position, value in zip(integers, grid[1:]):
                            values[position] = value
                        self.send(accessible, interface, method, kinds, values)
                self.properties(accessible, interface)

    def properties(self, accessible, interface):
        for name in PROPERTY_NAMES.get(interface, []):
            self.bus.call(accessible.path, PROPERTIES, "Get", "ss", (ATSPI + interface, name))
        if interface == "Value":
            GLib = self.bus.GLib
            for value in VALUE_EDGES + [self.rng.uniform(-1e6, 1e6)]:
                self.bus.call(accessible.path, PROPERTIES, "Set", "ssv",
                              (ATSPI + "Value", "CurrentValue", GLib.Variant("d", value)))
            for value in (GLib.Variant("s", "x"), GLib.Variant("i", INT_MIN),
                          GLib.Variant("b", True)):
                self.bus.call(accessible.path, PROPERTIES, "Set", "ssv",
                              (ATSPI + "Value", "CurrentValue", value))
        if interface == "Selection":
            GLib = self.bus.GLib
            for value in (GLib.Variant("i", 0), GLib.Variant("i", INT_MIN),
                          GLib.Variant("s", "x")):
                self.bus.call(accessible.path, PROPERTIES, "Set", "ssv",
                              (ATSPI + "Selection", "NSelectedChildren", value))

    def malformed(self):
        """Every method of every object without its arguments and with the wrong ones, and the
        properties interface asked otherwise than for one property."""
        for accessible in self.objects:
            for interface in accessible.interfaces:
                for method, kinds in METHODS.get(interface, {}).items():
                    if kinds:
                        self.bus.call(accessible.path, ATSPI + interface, method)
                    self.bus.call(accessible.path, ATSPI + interface, method, "s", ("7",))
                self.bus.call(accessible.path, PROPERTIES, "GetAll", "s", (ATSPI + interface,))
                self.bus.call(accessible.path, PROPERTIES, "Get", "s", (ATSPI + interface,))
                self.bus.call(accessible.path, PROPERTIES, "Set", "ss", (ATSPI + interface, "x"))

    def random(self, count):
        offered = [(accessible, interface, method, kinds) for accessible in self.objects
                   for interface in accessible.interfaces
                   for method, kinds in METHODS.get(interface, {}).items()]
        edges = {accessible.path: sorted({edge for length in lengths(self.bus, accessible)
                                          for edge in offset_edges(length)})
                 for accessible in self.objects}
        for _ in range(count):
            accessible, interface, method, kinds = self.rng.choice(offered)
            values = [self.value_of(kind, edges[accessible.path], True) for kind in kinds]
            self.send(accessible, interface, method, kinds, values)


def inside(program):
    from gi.repository import Gio, GLib

    rng = random.Random(SEED)
    with Program(program) as running:
        app, said = running.process, running.said
        started = time.monotonic()
        bus = None

        def seen():
            state = "runs" if app.poll() is None else f"ended with {app.returncode}"
            calls = f"; {bus.calls} calls answered, the last {bus.last}" if bus else ""
            return f"the program {state}{calls}"

        steps = Steps("tst_accessibilityfuzz", seen)
        try:
            with steps("find the window's objects on the bus"):
                bus = Bus(Gio, GLib, ANSWER_WITHIN_MS, BUSY_WITHIN_MS / 1000)
                frame = wait_for_window(bus, app)
                objects = every_object(bus, frame)
                by_name = {(accessible.role, accessible.name): accessible for accessible in objects}
                start = by_name.get(("push button", "Започни"))
                fastest = by_name.get(("list item", "100 милисекунди"))
                output = by_name.get(("text", "Изход:"))
                speeds = by_name.get(("list", "Скорост"))
                check(start and fastest and output and speeds, f"the objects are "
                      f"{[(accessible.role, accessible.name) for accessible in objects]}")
                check("Selection" in speeds.interfaces,
                      f"the speed list offers {speeds.interfaces}, no choice among its speeds")

            def restart():
                for accessible, action in ((fastest, "Toggle"), (start, "Press")):
                    names = [bus.call(accessible.path, ATSPI + "Action", "GetName", "i", (i,))[0]
                             for i in range(bus.get(accessible.path, "Action", "NActions"))]
                    check(action in names, f"{accessible.name} offers {names}, not {action}")
                    bus.call(accessible.path, ATSPI + "Action", "DoAction", "i", (names.index(action),))

            with steps("start the animation"):
                restart()
                first = bus.call(output.path, ATSPI + "Text", "GetText", "ii", (0, -1))[0]
                deadline = time.monotonic() + PATIENCE
                while bus.call(output.path, ATSPI + "Text", "GetText", "ii", (0, -1))[0] == first:
                    check(time.monotonic() < deadline, "the window does not animate")
                    time.sleep(0.02)

            fuzz = Fuzz(bus, objects, rng, restart)
            phases = []
            for name, phase in (("call with edge values", fuzz.edges),
                                ("call without arguments and with wrong ones", fuzz.malformed),
                                ("call with random values", lambda: fuzz.random(RANDOM_CALLS))):
                with steps(name):
                    before = bus.calls
                    phase()
                    phases.append(bus.calls - before)

            with steps("check the program afterwards"):
                check(app.poll() is None, f"the program ended ({app.returncode})")
                # Whatever it was sent, the list holds one speed.
                chosen = bus.get(speeds.path, "Selection", "NSelectedChildren")
                check(chosen == 1, f"the speed list holds {chosen} speeds")
                restart()
                check(isinstance(bus.call(output.path, ATSPI + "Text", "GetText", "ii", (0, -1))[0], str),
                      "the output box no longer reads")
                report = said_by_sanitizers(said())
                check(not report, "a sanitizer report:\n" + "\n".join(report))
            slowest, what = bus.slowest
            print(f"{bus.calls} calls on {len(objects)} objects in {time.monotonic() - started:.1f} s "
                  f"({phases[0]} with edge values, {phases[1]} malformed, {phases[2]} random, seed "
                  f"{SEED}); the busiest, {slowest * 1000:.0f} ms of processor time: {what}")
            return 0
        except Failure as failure:
            sys.stderr.write(f"FAIL (seed {SEED}): {failure}\n{said()[-20000:]}")
            return 1


if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 280))
