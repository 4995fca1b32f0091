#!/usr/bin/env python3
"""Ostrevan called over the accessibility bus (AT-SPI) with the calls that once ended it, froze
it, left its caller waiting, misled it or made it print: one row for each, each on the program
started afresh. Each call must be answered at once with the answer or the D-Bus error a client
expects; afterwards the program must be alive, unchanged where the call was refused, and it must
have printed nothing.

Usage: scripts/virtual-display tst_accessibilitytriggers.py PATH_TO_OSTREVAN

The calls are raw D-Bus calls on the accessibility bus, run on the X display in DISPLAY in a
D-Bus session of its own, as tst_accessibility.py does.
"""

import sys

from ownsession import Failure, Program, check, main, run_rows
from rawbus import ATSPI, PROPERTIES, ROOT, Bus, every_object, wait_for_window

# An answer that does not come in this long has been left unanswered; a call that keeps the
# program busy longer has frozen it.
ANSWER_WITHIN_MS = 5000
BUSY_WITHIN = 0.05
INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1
# Qt's ids of accessible objects start here.
FIRST_ID = 2 ** 31
ERROR = "org.freedesktop.DBus.Error."


class Window:
    def __init__(self, bus, objects):
        self.bus, self.objects = bus, objects

    def find(self, role, name=None):
        found = [accessible for accessible in self.objects
                 if accessible.role == role and (name is None or accessible.name == name)]
        check(found, f"no {role} {name or ''} among "
              f"{[(accessible.role, accessible.name) for accessible in self.objects]}")
        return found

    def one(self, role, name=None):
        return self.find(role, name)[0]

    def expect(self, error, path, interface, method, signature="", arguments=()):
        """Calls, and fails unless the answer is the D-Bus error named (after
        org.freedesktop.DBus.Error.)."""
        answer = self.bus.call(path, interface, method, signature, arguments)
        check(answer == ERROR + error,
              f"{interface}.{method}({signature}){tuple(arguments)!r} on {path} answered "
              f"{answer!r}, not {error}")

    def text_of(self, accessible):
        return self.bus.call(accessible.path, ATSPI + "Text", "GetText", "ii", (0, -1))[0]

    def variant(self, kind, value):
        return self.bus.GLib.Variant(kind, value)


def table_on_a_list_item(window):
    """Qt's bridge follows a table's call on any object: on a speed, which has no table, it
    ended the program."""
    item = window.one("list item", "400 милисекунди")
    window.expect("UnknownInterface", item.path, ATSPI + "Table", "GetNRows")
    window.expect("UnknownInterface", item.path, ATSPI + "Table", "GetAccessibleAt", "ii", (0, 0))
    window.expect("UnknownInterface", item.path, PROPERTIES, "Get", "ss",
                  (ATSPI + "Table", "SelectedRows"))
    window.expect("UnknownInterface", item.path, PROPERTIES, "Get", "ss",
                  (ATSPI + "Table", "NRows"))


def text_deleted_to_a_negative_end(window):
    """Deleting to a negative end ended the program on the output box and overflowed a buffer
    on any object without editable text; on the input box, nothing outside its text goes."""
    output = window.one("text", "Изход:")
    window.expect("UnknownInterface", output.path, ATSPI + "EditableText", "DeleteText", "ii",
                  (0, -2147483647))
    others = [window.one("push button"), window.one("list"), window.one("frame"),
              window.one("text", "Задание")]
    for accessible in others:
        for method in ("DeleteText", "CutText"):
            window.expect("UnknownInterface", accessible.path, ATSPI + "EditableText", method,
                          "ii", (0, -5))
    window.expect("UnknownInterface", ROOT, ATSPI + "EditableText", "DeleteText", "ii", (0, -1))
    source = window.one("text", "Вход:")
    before = window.text_of(source)
    for start, end in ((0, -2147483647), (0, -1), (-1, 0), (2, 1), (0, INT_MAX)):
        window.expect("InvalidArgs", source.path, ATSPI + "EditableText", "DeleteText", "ii",
                      (start, end))
    check(window.text_of(source) == before, f"the input box holds {window.text_of(source)!r}")


def application_id_set_otherwise(window):
    """SetId is no method of AT-SPI's: without arguments it ended the program, with one or
    three it was never answered; setting the Id property was never answered either."""
    for signature, arguments in (("", ()), ("i", (1,)), ("iii", (1, 2, 3))):
        window.expect("UnknownMethod", ROOT, ATSPI + "Application", "SetId", signature,
                      arguments)
    bus = window.bus
    answer = bus.call(ROOT, PROPERTIES, "Set", "ssv",
                      (ATSPI + "Application", "Id", window.variant("i", 7)))
    check(answer == (), f"setting the application's Id answered {answer!r}")
    check(bus.get(ROOT, "Application", "Id") == 7,
          f"the application's Id is {bus.get(ROOT, 'Application', 'Id')!r}, not 7")
    window.expect("InvalidArgs", ROOT, PROPERTIES, "Set", "ssv",
                  (ATSPI + "Application", "Id", window.variant("s", "7")))


def value_set_as_a_method(window):
    """SetCurrentValue is a property's, not a method: called as one, the guard read an argument
    that was not there."""
    for bar in window.find("scroll bar"):
        window.expect("UnknownMethod", bar.path, ATSPI + "Value", "SetCurrentValue", "d", (0.0,))
        window.expect("UnknownMethod", bar.path, ATSPI + "Value", "SetCurrentValue")


def text_inserted_far_away(window):
    """Inserting at the largest offset cost seconds and gigabytes on any object without
    editable text, and answered true; the input box takes no more than it holds, and says
    whether it took what came."""
    bus = window.bus
    for accessible in (window.one("label"), window.one("push button"), window.one("list item"),
                       window.one("text", "Изход:"), window.one("frame")):
        window.expect("UnknownInterface", accessible.path, ATSPI + "EditableText", "InsertText",
                      "isi", (INT_MAX, "x", 1))
        window.expect("UnknownInterface", accessible.path, ATSPI + "EditableText", "PasteText",
                      "i", (INT_MAX - 1,))
    source = window.one("text", "Вход:")
    before = window.text_of(source)
    window.expect("InvalidArgs", source.path, ATSPI + "EditableText", "InsertText", "isi",
                  (INT_MAX, "x", 1))
    window.expect("InvalidArgs", source.path, ATSPI + "EditableText", "PasteText", "i",
                  (INT_MAX - 1,))
    # The box takes 35 characters in all.
    window.expect("InvalidArgs", source.path, ATSPI + "EditableText", "InsertText", "isi",
                  (0, "ж" * 40, INT_MAX))
    window.expect("InvalidArgs", source.path, ATSPI + "EditableText", "SetTextContents", "s",
                  ("ж" * 36,))
    check(window.text_of(source) == before, f"the input box holds {window.text_of(source)!r}")

    def insert(offset, inserted, length, answered, after):
        answer = bus.call(source.path, ATSPI + "EditableText", "InsertText", "isi",
                          (offset, inserted, length))
        check(answer == (answered,) and window.text_of(source) == after,
              f"inserting {inserted!r} at {offset} answered {answer!r}, the box holds "
              f"{window.text_of(source)!r}")

    insert(0, "да", 99, True, "да" + before)
    insert(0, "", 1, True, "да" + before)
    full = "ж" * 35
    check(bus.call(source.path, ATSPI + "EditableText", "SetTextContents", "s", (full,))
          == (True,), "the box does not take 35 characters")
    insert(35, "е", 1, False, full)


def properties_set_that_are_read_only(window):
    """Setting what AT-SPI does not let a client set, or setting it to a value of another type,
    was answered as done: the input box took the interface's name as its text, the caret
    moved, a scroll bar went to 0."""
    bus = window.bus
    source = window.one("text", "Вход:")
    before = window.text_of(source)
    caret = bus.get(source.path, "Text", "CaretOffset")
    window.expect("UnknownProperty", source.path, PROPERTIES, "Set", "ssv",
                  (ATSPI + "EditableText", "TextContents", window.variant("s", "hello")))
    window.expect("PropertyReadOnly", source.path, PROPERTIES, "Set", "ssv",
                  (ATSPI + "Text", "CaretOffset", window.variant("i", 7)))
    check(window.text_of(source) == before and bus.get(source.path, "Text", "CaretOffset") == caret,
          f"the input box holds {window.text_of(source)!r} with the caret at "
          f"{bus.get(source.path, 'Text', 'CaretOffset')}")
    for bar in window.find("scroll bar"):
        value = bus.get(bar.path, "Value", "CurrentValue")
        for wrong in (window.variant("s", "abc"), window.variant("i", 0)):
            window.expect("InvalidArgs", bar.path, PROPERTIES, "Set", "ssv",
                          (ATSPI + "Value", "CurrentValue", wrong))
        check(bus.get(bar.path, "Value", "CurrentValue") == value,
              f"the scroll bar went from {value} to {bus.get(bar.path, 'Value', 'CurrentValue')}")


def indexes_and_paths_not_there(window):
    """An index outside the children, a path of no object, an object's place in its parent:
    the program printed a warning for each."""
    bus = window.bus
    for accessible in window.objects:
        count = bus.get(accessible.path, "Accessible", "ChildCount")
        for index in (count, -1, INT_MAX):
            window.expect("InvalidArgs", accessible.path, ATSPI + "Accessible",
                          "GetChildAtIndex", "i", (index,))
        index = bus.call(accessible.path, ATSPI + "Accessible", "GetIndexInParent")[0]
        parent = bus.get(accessible.path, "Accessible", "Parent")[1]
        child = bus.call(parent, ATSPI + "Accessible", "GetChildAtIndex", "i", (index,))
        check(child[0][1] == accessible.path,
              f"{accessible.path} is child {index} of {parent}, which has {child!r} there")
    for path in ("/org/a11y/atspi/accessible/0", "/org/a11y/atspi/accessible/x",
                 "/org/a11y/atspi/accessible/02147483648", f"/org/a11y/atspi/accessible/{2 ** 32}",
                 "/org/a11y/atspi/accessible/root/0"):
        window.expect("UnknownObject", path, ATSPI + "Accessible", "GetRoleName")


def objects_on_paths_of_their_own(window):
    """The interfaces that the window's wrap (a second "Започни", a second "Изход:") answered
    on paths of their own, found by walking the ids, without the wrappers' corrections."""
    shown = {accessible.path for accessible in window.objects}
    last = max(int(path.rsplit("/", 1)[1]) for path in shown)
    answered = []
    for number in range(FIRST_ID, last + 200):
        path = f"/org/a11y/atspi/accessible/{number}"
        if path in shown:
            continue
        answer = window.bus.call(path, ATSPI + "Accessible", "GetRoleName")
        # The application answers on its id too, as on the root's path.
        if isinstance(answer, tuple) and answer[0] != "application":
            answered.append((path, answer[0], window.bus.get(path, "Accessible", "Name")))
    check(not answered, f"objects outside the window answer: {answered}")


TRIGGERS = {
    "a table's call on a list item": table_on_a_list_item,
    "text deleted to a negative end": text_deleted_to_a_negative_end,
    "the application's id set otherwise than AT-SPI sets it": application_id_set_otherwise,
    "a scroll bar's value set by a method": value_set_as_a_method,
    "text inserted at the largest offset": text_inserted_far_away,
    "properties set that no client may set": properties_set_that_are_read_only,
    "indexes and paths that are not there": indexes_and_paths_not_there,
    "wrapped objects on paths of their own": objects_on_paths_of_their_own,
}


def run_row(program, trigger, Gio, GLib):
    with Program(program) as running:
        bus = Bus(Gio, GLib, ANSWER_WITHIN_MS, BUSY_WITHIN)
        frame = wait_for_window(bus, running.process)
        try:
            trigger(Window(bus, every_object(bus, frame)))
            check(running.process.poll() is None,
                  f"the program ended ({running.process.returncode})")
        except Failure as failure:
            raise Failure(f"{failure}\n{running.said()[-4000:]}") from None
        check(running.said() == "", f"the program printed: {running.said()[-4000:]!r}")


def inside(program):
    from gi.repository import Gio, GLib

    return run_rows([(name, lambda trigger=trigger: run_row(program, trigger, Gio, GLib))
                     for name, trigger in TRIGGERS.items()])

if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 280))
