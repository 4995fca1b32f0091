#!/usr/bin/env python3
"""The faults of Qt's AT-SPI bridge that the program's guard on the accessibility bus stands in
front of (accessibility/qtbridgefaults.h), each met in a plain Qt program with nothing
in front of the bridge: a row for each, on the program started afresh. A fault is expected in
the Qt versions the guard names for it; where this Qt no longer has it, the row fails and says
that the guard's workaround, or its fence, can go. A fault fenced to older versions is expected
gone from the newer ones.

Usage: scripts/virtual-display tst_qtbridgefaults.py PATH_TO_PLAINQT
"""

import sys

from ownsession import Failure, Program, check, main, run_rows
from rawbus import ATSPI, PROPERTIES, ROOT, Bus, every_object, wait_for_window

ANSWER_WITHIN_MS = 3000
INT_MAX = 2 ** 31 - 1
ERROR = "org.freedesktop.DBus.Error."


def left(bus, *call):
    """Whether the call was left unanswered, or ended the program."""
    try:
        bus.call(*call)
        return False
    except Failure:
        return True


def table_call_on_an_item(bus, objects, said):
    item = next(accessible for accessible in objects if accessible.role == "list item")
    return left(bus, item.path, ATSPI + "Table", "GetAccessibleAt", "ii", (0, 0))


def id_set_without_its_value(bus, objects, said):
    return left(bus, ROOT, ATSPI + "Application", "SetId")


def missing_cell_followed(bus, objects, said):
    table = next(accessible for accessible in objects if accessible.role == "list")
    calls = [("GetAccessibleAt", "ii"), ("GetIndexAt", "ii"), ("GetRowExtentAt", "ii"),
             ("GetColumnExtentAt", "ii"), ("IsSelected", "ii"), ("GetRowHeader", "i"),
             ("GetColumnHeader", "i"), ("GetRowColumnExtentsAtIndex", "i")]
    for method, signature in calls:
        if left(bus, table.path, ATSPI + "Table", method, signature, (99, 0)[:len(signature)]):
            return True
    return False


def id_set_unanswered(bus, objects, said):
    return left(bus, ROOT, PROPERTIES, "Set", "ssv",
                (ATSPI + "Application", "Id", bus.GLib.Variant("i", 7)))


def bounded_ranges_unanswered(bus, objects, said):
    box = next(accessible for accessible in objects if "Text" in accessible.interfaces)
    return left(bus, box.path, ATSPI + "Text", "GetBoundedRanges", "iiiiuuu",
                (0, 0, 10, 10, 0, 0, 0))


def prints_on_scrolling_to_text(bus, objects, said):
    box = next(accessible for accessible in objects if "Text" in accessible.interfaces)
    before = said()
    bus.call(box.path, ATSPI + "Text", "ScrollSubstringTo", "iiu", (0, 1, 0))
    bus.call(box.path, ATSPI + "Accessible", "GetRoleName")
    return said() != before


def no_choice_among_items(bus, objects, said):
    return not any(accessible.role == "list" and "Selection" in accessible.interfaces
                   for accessible in objects)


# Each fault by the name the guard gives it, with how it shows, the first Qt without it (None:
# every Qt so far has it) and the first Qt with it.
FAULTS = [
    ("trustsEveryCall", "a table's call on a list item ends the program",
     table_call_on_an_item, None, None),
    ("trustsEveryCall", "setting the application's Id without a value ends the program",
     id_set_without_its_value, None, None),
    ("followsMissingCells", "a table's missing cell asked for ends the program",
     missing_cell_followed, (6, 8), None),
    ("leavesIdUnanswered", "setting the application's Id is never answered",
     id_set_unanswered, None, None),
    ("leavesBoundedRangesUnanswered", "a text's bounded ranges are never answered",
     bounded_ranges_unanswered, None, None),
    ("offersNoChoiceAmongItems", "a list offers no choice among its items",
     no_choice_among_items, (6, 5), None),
    ("printsOnScrollingToText", "scrolling to a part of a text prints a note",
     prints_on_scrolling_to_text, None, (6, 8)),
]


def meet(program, shows, Gio, GLib):
    """Whether the fault shows in the program started afresh, and the Qt it runs."""
    with Program(program) as running:
        bus = Bus(Gio, GLib, ANSWER_WITHIN_MS, 60.0)
        frame = wait_for_window(bus, running.process, "Plain Qt")
        version = tuple(int(part) for part in
                        bus.get(ROOT, "Application", "Version").split(".")[:2])
        return shows(bus, every_object(bus, frame), running.said), version


def inside(program):
    from gi.repository import Gio, GLib

    def row(name, shows, fixed_in, since):
        found, version = meet(program, shows, Gio, GLib)
        expected = (fixed_in is None or version < fixed_in) and (since is None or version >= since)
        qt = ".".join(map(str, version))
        if expected:
            check(found, f"Qt {qt} no longer has it: the guard's workaround for {name} can go, "
                  "or its fence move to before this Qt")
        else:
            check(not found, f"Qt {qt} still has it: the guard's fence for {name} must reach "
                  "this Qt")

    return run_rows([(how, lambda fault=(name, shows, fixed_in, since): row(*fault))
                     for name, how, shows, fixed_in, since in FAULTS])

if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 200))
