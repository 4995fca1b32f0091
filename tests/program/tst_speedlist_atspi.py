#!/usr/bin/env python3
"""The speed list as switch access, voice control and scripts choose from it: the real program on
a virtual display of its own, worked only through the accessibility bus (AT-SPI). Choosing the
item "900" through the list's Selection interface sets the speed to 900 ms as a click on the
item does, and the choice reads back; the list is never left without a speed.

Qt's accessibility bridge offers the Selection interface from Qt 6.5 on; under Qt 6.4 the program
offers it itself, and the test asks the same of both.

Usage: scripts/virtual-display tst_speedlist_atspi.py PATH_TO_OSTREVAN
"""

import sys
import time

from ownsession import PATIENCE, act, check, find, main, wait_for, with_program

SLOWEST = 8
# Each speed is heard with its unit; the list shows the number alone.
FASTEST_NAME, SLOWEST_NAME = "100 милисекунди", "900 милисекунди"


def text(accessible):
    return accessible.queryText().getText(0, -1)


def mean_tick(output, ticks=4):
    """The mean time between the output box's next few changes of text."""
    times = []
    shown = [text(output)]

    def changed():
        now = text(output)
        if now != shown[0]:
            shown[0] = now
            times.append(time.monotonic())
        return len(times) == ticks

    wait_for("the ticks", changed)
    return (times[-1] - times[0]) / (len(times) - 1)


class SpeedList:
    """The speed list, the output box and Start as the bus offers them."""

    def __init__(self, frame):
        import pyatspi
        self.pyatspi = pyatspi
        self.speeds = find(frame, pyatspi.ROLE_LIST, "Скорост")
        self.output = find(frame, pyatspi.ROLE_TEXT, "Изход:")
        self.start = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Започни")
        check(None not in (self.speeds, self.output, self.start),
              "the speed list, output box or Start is missing")
        self.names = [item.name for item in self.speeds]
        check(self.names[SLOWEST] == SLOWEST_NAME, f"the list holds {self.names}")
        check("Selection" in self.speeds.get_interfaces(),
              f"the speed list offers {self.speeds.get_interfaces()}, no Selection")
        self.choice = self.speeds.querySelection()

    def selected(self):
        return [item.name for item in self.speeds
                if item.getState().contains(self.pyatspi.STATE_SELECTED)]

    def chosen(self):
        return [self.choice.getSelectedChild(i).name for i in range(self.choice.nSelectedChildren)]


def read_by_a_screen_reader(chooser):
    """What a screen reader says of the list and its items: the list named by the label beside it,
    each item a child of the list named by its speed and with nothing more of its own. Orca says
    an item's label, description and help text for every item that the arrows reach, Orca 43 the
    label instead of the item's name; the list's name it says on entering the list, and Orca 48
    at its detailed Where Am I from the item's parent."""
    pyatspi = chooser.pyatspi

    def targets(accessible, kind):
        return [relation.getTarget(index) for relation in accessible.getRelationSet()
                if relation.getRelationType() == kind for index in range(relation.getNTargets())]

    labels = [(label.getRole(), label.name)
              for label in targets(chooser.speeds, pyatspi.RELATION_LABELLED_BY)]
    check(labels == [(pyatspi.ROLE_LABEL, "Скорост")], f"the speed list is labelled by {labels}")
    for index, item in enumerate(chooser.speeds):
        parent = item.parent
        check(parent is not None and parent.getRole() == pyatspi.ROLE_LIST
              and parent.name == "Скорост" and item.getIndexInParent() == index,
              f"item {index} ({item.name!r}) is child {item.getIndexInParent()} of {parent}")
        own = {kind: [target.name for target in targets(item, kind)]
               for kind in (pyatspi.RELATION_LABELLED_BY, pyatspi.RELATION_DESCRIBED_BY)}
        check(item.name == f"{100 * (index + 1)} милисекунди" and item.description == ""
              and not any(own.values()),
              f"item {index} is {item.name!r}, described as {item.description!r}, with the "
              f"labels and descriptions {own}")


def choose_the_slowest(chooser, fast):
    """Choosing 900 through Selection: it alone is chosen, and focused, and the ticks slow."""
    check(chooser.choice.selectChild(SLOWEST), "choosing 900 was refused")
    wait_for("900 alone selected", lambda: chooser.selected() == [SLOWEST_NAME])
    check(chooser.chosen() == [SLOWEST_NAME], f"the list reads back {chooser.chosen()} as chosen")
    wait_for("900 the focused item",
             lambda: chooser.speeds[SLOWEST].getState().contains(chooser.pyatspi.STATE_FOCUSED))
    # The first change that comes now may still be one of the fast ticks.
    mean_tick(chooser.output, 2)
    slow = mean_tick(chooser.output)
    check(0.8 <= slow and slow > 4 * fast,
          f"ticks {fast:.3f} s apart at first, {slow:.3f} s after choosing 900")


def never_without_a_speed(chooser):
    """A single-selection list that always has a speed: emptied, it keeps its choice and says it
    could not; it cannot hold two. Indexes outside the list, or outside what is chosen: nothing
    there to choose or read."""
    choice = chooser.choice
    check(not choice.clearSelection(), "the speed list says it was emptied")
    check(not choice.deselectSelectedChild(0), "the speed list says 900 was unchosen")
    check(not choice.deselectChild(SLOWEST), "the speed list says 900 was unchosen")
    check(not choice.selectAll(), "the speed list says it chose every speed")
    check(not choice.deselectChild(0), "unchoosing 100, which is not chosen, succeeded")
    for index in (-1, len(chooser.names), -2 ** 31, 2 ** 31 - 1):
        check(not choice.selectChild(index) and not choice.isChildSelected(index)
              and not choice.deselectChild(index), f"choosing child {index} did not fail")
    for index in (-1, 1, 2 ** 31 - 1):
        check(choice.getSelectedChild(index) is None and not choice.deselectSelectedChild(index),
              f"the list has a chosen item {index}")
    check(chooser.selected() == [SLOWEST_NAME] and chooser.chosen() == [SLOWEST_NAME]
          and choice.isChildSelected(SLOWEST) and not choice.isChildSelected(0),
          f"900 chosen no more: {chooser.selected()}, read back as {chooser.chosen()}")


def speed_list(frame, said, steps):
    with steps("find the speed list"):
        chooser = SpeedList(frame)
        check(chooser.chosen() == [FASTEST_NAME] and chooser.choice.isChildSelected(0),
              f"the list reads back {chooser.chosen()} as chosen, not 100")
    with steps("read the list as a screen reader does"):
        read_by_a_screen_reader(chooser)
    # Where a click leaves it: the chosen item the current one, focused in a focused chooser.
    with steps("focus the list and press Start"):
        check(chooser.speeds.queryComponent().grabFocus(), "the speed list does not take the focus")
        act(chooser.start, "Press")
        fast = mean_tick(chooser.output)
    with steps("choose 900 through Selection"):
        choose_the_slowest(chooser, fast)
    with steps("empty the list, choose two, choose outside it"):
        never_without_a_speed(chooser)
        check(said() == "", f"the program printed: {said()!r}")


if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, lambda program: with_program(program, "tst_speedlist_atspi", speed_list),
                  10 * PATIENCE))
