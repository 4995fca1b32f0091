#!/usr/bin/env python3
"""Ostrevan as a screen reader meets it: the real program on a virtual display of its own, seen
and worked only through the accessibility bus (AT-SPI).

Usage: scripts/virtual-display tst_accessibility.py PATH_TO_OSTREVAN

Runs on the X display in DISPLAY (CTest gives it a virtual one of its own) and starts a D-Bus
session of its own, so it needs no running bus, and stops everything it started.
"""

import sys
import time

import ownsession
from ownsession import (PATIENCE, Failure, Program, Steps, act, check, described, find, main,
                        ostrevan_window)

CYCLE = ["45", "3456", "234567", "12345678", "0123456789"]
TYPED = "Скорост"
TYPED_CYCLE = ["р", "оро", "корос", "Скорост"]
SLOW_SPEED = "500 милисекунди"
STARTED = "Анимацията започна."
STOPPED = "Анимацията спря; входът и изходът са празни."
FULL = "Входът е пълен: до 35 знака."
FULL_MESSAGE = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯабвгд"


class Ticks:
    """What the output box reads, asked again and again: each new text with the time it was first
    read, the description beside it. Ticks tell assistive technology nothing, so the test reads
    the box as a screen reader would, when it asks."""

    # A poll that follows the one before within this time saw every tick between them (the
    # fastest speed ticks every 100 ms).
    DENSE = 0.06

    def __init__(self, output, text):
        self.output = output
        self.read_text = text
        self.texts = []
        self.times = []
        # Whether the poll before each new text was near enough to see the tick before it.
        self.dense = []
        self.descriptions = []
        self.last_poll = None
        self.current = None

    def poll(self):
        now = time.monotonic()
        current = self.read_text(self.output)
        description = self.output.description
        if not self.descriptions or self.descriptions[-1][1] != description:
            self.descriptions.append((len(self.texts), description))
        if current != self.current:
            self.current = current
            if current:
                self.texts.append(current)
                self.times.append(now)
                self.dense.append(self.last_poll is not None and now - self.last_poll < self.DENSE)
        self.last_poll = now


class TextEvents:
    """Every text event (text changed, caret moved, selection changed) that reaches the bus, by
    the name of the object that sent it."""

    def __init__(self):
        self.by_name = {}

    def __call__(self, event):
        if event.source is not None:
            self.by_name.setdefault(event.source.name, []).append(event.type)

    def types(self, name, since=0):
        return self.by_name.get(name, [])[since:]

    def count(self, name):
        return len(self.types(name))


class News:
    """What the program tells a screen reader as news: the label in each notification that comes
    up on the bus, or where the toolkit announces (Qt 6.8 and later), each announcement."""

    def __init__(self):
        self.said = []

    def __call__(self, event):
        import pyatspi
        if event.type.startswith("object:announcement"):
            self.said.append(str(event.any_data))
        elif event.detail1 and event.source is not None \
                and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            # The news is the text of the label inside.
            labels = [child for child in event.source if child is not None
                      and child.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC)]
            self.said.append(" ".join(label.name for label in labels))


def inside(program):
    import pyatspi
    from gi.repository import GLib

    context = GLib.MainContext.default()
    # Called at every turn of every wait, for what the test reads by asking again and again.
    pollers = []

    def turn():
        while context.pending():
            context.iteration(False)
        for poll in pollers:
            poll()

    def wait_for(what, condition, patience=PATIENCE):
        return ownsession.wait_for(what, condition, patience, turn)

    def pump_for(seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            turn()
            time.sleep(0.005)

    def text(accessible):
        return accessible.queryText().getText(0, -1)

    # Every target of every relation of the kind; the bridge may list one relation per target.
    def related(accessible, kind):
        return [relation.getTarget(i) for relation in accessible.getRelationSet()
                if relation.getRelationType() == kind for i in range(relation.getNTargets())]

    def names(accessibles):
        return sorted(accessible.name for accessible in accessibles)

    def mean_gap(times):
        return (times[-1] - times[0]) / (len(times) - 1)

    def check_cycle(ticks, first, cycle):
        """The texts from index first on follow the cycle, wherever the polls saw every tick."""
        seen = list(zip(ticks.texts[first:], ticks.dense[first:]))
        followed = 0
        for (before, _), (after, dense) in zip(seen, seen[1:]):
            check(before in cycle and after in cycle, f"the output went from {before!r} to "
                  f"{after!r}, outside {cycle}")
            if dense:
                check(after == cycle[(cycle.index(before) + 1) % len(cycle)],
                      f"the output went from {before!r} to {after!r}")
                followed += 1
        check(followed >= len(seen) // 2,
              f"the test read the output box too seldom to follow its ticks: {followed} of "
              f"{len(seen) - 1} steps")

    # No locale at all, as on a minimal system or in a service: the program still starts
    # without a word.
    with Program(program, without_locale=True) as app:
        frame = None
        steps = Steps("tst_accessibility", lambda: described(frame))
        try:
            with steps("start the program without a locale"):
                frame = wait_for("the window on the accessibility bus", ostrevan_window)
                said = app.said()
                check(said == "", f"the program printed at start: {said!r}")
                check(frame.getRole() == pyatspi.ROLE_FRAME,
                      f"the window is offered as a {frame.getRoleName()}, not a frame")

            with steps("find the controls, their labels and states"):
                controls = {}
                for role, name in [(pyatspi.ROLE_TEXT, "Вход:"), (pyatspi.ROLE_TEXT, "Изход:"),
                                   (pyatspi.ROLE_LIST, "Скорост"), (pyatspi.ROLE_PUSH_BUTTON, "Започни"),
                                   (pyatspi.ROLE_PUSH_BUTTON, "Спри"), (pyatspi.ROLE_TEXT, "Задание")]:
                    controls[name] = find(frame, role, name)
                    check(controls[name] is not None, f"no {role} named {name}")
                source, output, speeds = controls["Вход:"], controls["Изход:"], controls["Скорост"]
                start, stop = controls["Започни"], controls["Спри"]
                for box in (source, output, speeds):
                    label = find(frame, pyatspi.ROLE_LABEL, box.name)
                    check(label is not None and related(label, pyatspi.RELATION_LABEL_FOR) == [box],
                          f"the label {box.name} does not label its box")
                    check(related(box, pyatspi.RELATION_LABELLED_BY) == [label],
                          f"{box.name} is labelled by {names(related(box, pyatspi.RELATION_LABELLED_BY))}")
                states = output.getState()
                check(states.contains(pyatspi.STATE_READ_ONLY), "the output box is editable")
                check(not states.contains(pyatspi.STATE_EDITABLE),
                      "the output box is both read-only and editable")
                check(source.getState().contains(pyatspi.STATE_EDITABLE), "the input box is not editable")
                check(output.description == "Цялото послание: 0123456789",
                      f"the output box is described as {output.description!r}")

            with steps("find what controls the output box"):
                # What the buttons and the input change is the output box, not the window.
                controllers = [start, stop, source]
                for controller in controllers:
                    check(related(controller, pyatspi.RELATION_CONTROLLER_FOR) == [output],
                          f"{controller.name} is a controller for "
                          f"{names(related(controller, pyatspi.RELATION_CONTROLLER_FOR))}")
                check(names(related(output, pyatspi.RELATION_CONTROLLED_BY)) == names(controllers),
                      f"the output box is controlled by "
                      f"{names(related(output, pyatspi.RELATION_CONTROLLED_BY))}")
                for accessible in (frame, speeds, controls["Задание"]):
                    check(related(accessible, pyatspi.RELATION_CONTROLLER_FOR) == [],
                          f"{accessible.name} is a controller for "
                          f"{names(related(accessible, pyatspi.RELATION_CONTROLLER_FOR))}")

            with steps("enter the speed list"):
                # Entering the list, its current item is the focused one, where a screen reader looks.
                check(speeds.queryComponent().grabFocus(), "the speed list does not take the focus")
                wait_for("the focus on the speed list",
                         lambda: speeds.getState().contains(pyatspi.STATE_FOCUSED))
                turn()
                focused = [item for item in speeds if item.getState().contains(pyatspi.STATE_FOCUSED)]
                check(len(focused) == 1, f"{len(focused)} items of the speed list are focused")
                item = focused[0]
                check(item.getRole() == pyatspi.ROLE_LIST_ITEM and item.name == "100 милисекунди",
                      f"the focus went to the {item.getRoleName()} {item.name!r}, not the item 100")
                check(item.parent == speeds and item.getIndexInParent() == 0 and speeds.childCount == 9,
                      f"the focused item is {item.getIndexInParent() + 1} of {speeds.childCount}")

            with steps("press Start"):
                events = TextEvents()
                pyatspi.Registry.registerEventListener(
                    events, "object:text-changed", "object:text-caret-moved",
                    "object:text-selection-changed")
                ticks = Ticks(output, text)
                pollers.append(ticks.poll)
                news = News()
                pyatspi.Registry.registerEventListener(news, "object:state-changed:showing",
                                                       "object:announcement")

                act(start, "Press")
                wait_for("the news that the animation started", lambda: news.said == [STARTED])
                wait_for("twelve ticks", lambda: len(ticks.texts) >= 12)
                check_cycle(ticks, 0, CYCLE)
                fast_times = list(ticks.times)
                check(text(output) in CYCLE, f"the output box reads {text(output)!r}")

            with steps("type a message"):
                source.queryEditableText().setTextContents(TYPED)
                typed = len(ticks.texts)
                message = f"Цялото послание: {TYPED}"
                wait_for("the typed message in the output's description",
                         lambda: any(description == message for _, description in ticks.descriptions))
                wait_for("a cycle of the typed text", lambda: len(ticks.texts) >= typed + 5)
                check(ticks.texts[typed:typed + 5] == TYPED_CYCLE + TYPED_CYCLE[:1],
                      f"the typed text animates as {ticks.texts[typed:typed + 5]}")
                check_cycle(ticks, typed, TYPED_CYCLE)
                # The listener hears the typing, and not one of the ticks.
                wait_for("the typing's text events", lambda: events.count(source.name) > 0)
                check(events.count(output.name) == 0,
                      f"{len(ticks.texts)} ticks sent {events.count(output.name)} text events: "
                      f"{sorted(set(events.types(output.name)))}")

            with steps("choose the slowest speed"):
                slow = find(speeds, pyatspi.ROLE_LIST_ITEM, SLOW_SPEED)
                check(slow is not None, f"no item {SLOW_SPEED} in the list")
                act(slow, "Toggle")
                wait_for(f"{SLOW_SPEED} alone selected", lambda: all(
                    item.getState().contains(pyatspi.STATE_SELECTED) == (item.name == SLOW_SPEED)
                    for item in speeds))
                # The first tick that arrives now may still be one of the fast ones.
                since = len(ticks.texts) + 1
                wait_for("four slow ticks", lambda: len(ticks.texts) >= since + 4)
                slow_gap = mean_gap(ticks.times[since:since + 4])
                fast_gap = mean_gap(fast_times)
                check(slow_gap >= 0.4 and slow_gap > 2 * fast_gap,
                      f"ticks {fast_gap:.3f} s apart at first, {slow_gap:.3f} s after choosing "
                      f"{SLOW_SPEED}")

            with steps("press Stop"):
                before_stop = len(events.by_name.get(output.name, []))
                act(stop, "Press")
                wait_for("both boxes empty", lambda: text(source) == "" and text(output) == "")
                wait_for("the news that it stopped", lambda: news.said == [STARTED, STOPPED])
                stopped = len(ticks.texts)
                pump_for(2.5 * slow_gap)
                check(ticks.texts[stopped:] == [], f"ticks went on after Stop: {ticks.texts[stopped:]}")
                # Stop empties the box once, as an ordinary change.
                emptied = events.types(output.name, before_stop)
                check(len(emptied) == len(set(emptied)) and set(emptied) <= {
                    "object:text-changed:delete", "object:text-caret-moved"},
                    f"emptying the output box sent {emptied}")

            with steps("fill the input"):
                # A full input refuses a character, and tells why.
                source.queryEditableText().setTextContents(FULL_MESSAGE)
                wait_for("the full input", lambda: text(source) == FULL_MESSAGE)
                source.queryEditableText().insertText(35, "е", 1)
                wait_for("the news that the input is full", lambda: news.said[2:] == [FULL])
                check(text(source) == FULL_MESSAGE, f"the full input took a character: {text(source)!r}")
            return 0
        except Failure as failure:
            return app.failed(failure)


if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 10 * PATIENCE))
