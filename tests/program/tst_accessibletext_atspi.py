#!/usr/bin/env python3
"""Ostrevan's text boxes read through the accessibility bus (AT-SPI), as a screen reader reads
them: every text query answers at once, in pieces that together are the box's text; one
attribute run holds the whole text; and the characters are where the box paints them.

Usage: scripts/virtual-display tst_accessibletext_atspi.py PATH_TO_OSTREVAN

Runs on the X display in DISPLAY and starts a D-Bus session of its own, as tst_accessibility.py
does, and stops everything it started.
"""

import sys
import time

from ownsession import (PATIENCE, Failure, Program, Steps, act, check, described, find, main,
                        ostrevan_window, wait_for)

# A query a screen reader waits on longer than this has frozen the program for its user.
ANSWER_WITHIN_MS = 3000
# Longer than the box waits, after a reader's last call, to let a tick reach what it reads.
PAUSE = 0.05
TEXTS = ["0123456789", "Аз съм тук, а ти?", "Здравей 👋🏽 свят 🇧🇬!", "Първо. Второ изречение.", ""]
PAINTED = ["12345678", "שלום עולם", "Ш" * 20]
# The speeds the output box runs at while the test waits for an excerpt, and while it reads it.
FAST_SPEED, SLOW_SPEED = "100", "900"


def inside(program):
    import gi
    gi.require_version("Atspi", "2.0")
    gi.require_version("Gdk", "3.0")
    import pyatspi
    from gi.repository import Atspi, Gdk, GLib

    pyatspi.setTimeout(ANSWER_WITHIN_MS, ANSWER_WITHIN_MS)

    def texts_in(root):
        found = []
        for child in root:
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_TEXT:
                found.append(child)
            found.extend(texts_in(child))
        return found

    def asked(what, call):
        started = time.monotonic()
        try:
            return call()
        except GLib.Error as error:
            raise Failure(f"{what}: no answer within {ANSWER_WITHIN_MS} ms ({error.message})")
        finally:
            check(time.monotonic() - started < ANSWER_WITHIN_MS / 1000, f"{what} took too long")

    boundaries = {
        "char": pyatspi.TEXT_BOUNDARY_CHAR,
        "word start": pyatspi.TEXT_BOUNDARY_WORD_START,
        "word end": pyatspi.TEXT_BOUNDARY_WORD_END,
        "sentence start": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
        "sentence end": pyatspi.TEXT_BOUNDARY_SENTENCE_END,
        "line start": pyatspi.TEXT_BOUNDARY_LINE_START,
        "line end": pyatspi.TEXT_BOUNDARY_LINE_END,
    }

    def read_in_pieces(box, label, steadily=lambda group: group()):
        """Every query at every offset; the pieces at the offsets must be consecutive, each
        holding its offset, with the pieces before and after as its neighbours. The queries go
        in groups, one for the text and one for each offset, each through steadily."""
        text = box.queryText()

        def whole_text():
            whole = asked(f"{label}: the text", lambda: text.getText(0, -1))
            length = asked(f"{label}: the length", lambda: text.characterCount)
            check(len(whole.encode("utf-16-le")) // 2 == length,
                  f"{label}: {length} offsets for {whole!r}")
            return whole, length

        whole, length = steadily(whole_text)
        units = whole.encode("utf-16-le")

        def piece(start, end):
            return units[2 * start:2 * end].decode("utf-16-le")

        def at_offset(offset):
            """The pieces at, before and after the offset for every boundary, checked."""
            found = {}
            for name, boundary in boundaries.items():
                where = f"{label}, {name} at offset {offset} of {whole!r}"
                at, before, after = (
                    asked(where, lambda query=query: query(offset, boundary))
                    for query in (text.getTextAtOffset, text.getTextBeforeOffset,
                                  text.getTextAfterOffset))
                for content, start, end in (at, before, after):
                    check(0 <= start <= end <= length and content == piece(start, end),
                          f"{where}: {content!r} at {start}-{end}")
                found[name] = at
                if offset == length and (boundary == pyatspi.TEXT_BOUNDARY_CHAR or not length):
                    check(at[0] == "" and after[0] == "", f"{where}: {at}, {after} past the end")
                    continue
                check(at[1] <= offset < at[2] or (offset == length and at[2] == length),
                      f"{where}: the piece {at} does not hold the offset")
                check(before[2] == at[1] if before[0] else at[1] == 0,
                      f"{where}: {before} is not the piece before {at}")
                check(after[1] == at[2] if after[0] else at[2] == length,
                      f"{where}: {after} is not the piece after {at}")
            return found

        joined = {name: ("", 0) for name in boundaries}
        for offset in range(length + 1):
            for name, at in steadily(lambda: at_offset(offset)).items():
                pieces, reached = joined[name]
                if at[1] == reached:
                    joined[name] = (pieces + at[0], at[2])
        for name in boundaries:
            check(joined[name][0] == whole,
                  f"{label}, {name}: the pieces make {joined[name][0]!r} of {whole!r}")

    def read_by_runs(box, label):
        """What a screen reader that joins attribute runs hears."""
        text = box.queryText()
        whole = text.getText(0, -1)
        joined, offset = "", 0
        while True:
            _, start, end = asked(f"{label}: the run at {offset}",
                                  lambda: Atspi.Text.get_attribute_run(box, offset, False))
            check(start <= offset and (end > offset or end == text.characterCount),
                  f"{label}: the run at {offset} is {start}-{end}")
            joined += text.getText(start, end)
            if end >= text.characterCount:
                break
            offset = end
        check(joined == whole, f"{label}: the runs read {joined!r} for {whole!r}")

    def painted_once_drawn(box, label, whole):
        """painted_at once the box has drawn whole: its text reads back as soon as the box holds
        it, the picture follows with its next paint, which a busy machine delays."""
        def holds():
            return box.queryText().getText(0, -1) == whole

        def drawn():
            if not holds():
                return False
            try:
                painted_at(box, label, whole)
            except Failure:
                return False
            return True

        try:
            wait_for(f"{label} to draw {whole!r}", drawn)
        except Failure:
            if holds():
                painted_at(box, label, whole)
            raise

    class Steady:
        """Queries on the animating output box, judged by the box's own answers rather than by
        the clock: a group of queries counts only when the box reads the excerpt wanted both
        before and after it; a group that a tick came in the middle of, whose answers may mix
        two excerpts, is asked again when the box shows the excerpt again. A group that fails
        between two reads of the excerpt is asked once more at a later showing, since only a
        whole cycle of ticks in its middle could excuse it; failing again, it is the box's
        fault. With patient, as for a picture that follows the text with the box's next paint,
        it may fail until it passes within the test's patience. While the box shows other
        excerpts the animation runs at its fastest, and on the excerpt wanted at its slowest,
        which holds it longest: a change of speed starts the tick anew."""

        def __init__(self, output, fast, slow):
            self.output, self.fast, self.slow = output, fast, slow
            self.speed = None

        def shows(self, wanted):
            return self.output.queryText().getText(0, -1) == wanted

        def choose(self, speed):
            if self.speed is not speed:
                act(speed, "Toggle")
                self.speed = speed

        def run(self, wanted, group, patient=False):
            deadline = time.monotonic() + PATIENCE
            failures = 0
            while True:
                if not self.shows(wanted):
                    self.choose(self.fast)
                    # Asked with pauses between: a reader whose calls come close together
                    # reads a tick only once they pause, and the speed must change while the
                    # screen shows what the test read.
                    wait_for(f"the output box showing {wanted!r}", lambda: self.shows(wanted),
                             interval=PAUSE)
                    self.choose(self.slow)
                    if not self.shows(wanted):
                        continue
                try:
                    result, failure = group(), None
                except (Failure, GLib.Error) as error:
                    # The box refuses an offset of the excerpt before a tick as it refuses any
                    # offset beyond its text.
                    result, failure = None, Failure(str(error))
                if not self.shows(wanted):
                    check(time.monotonic() < deadline,
                          f"the output box never held {wanted!r} through a group of queries")
                    continue
                if failure is None:
                    return result
                failures += 1
                if (failures > 1 and not patient) or time.monotonic() > deadline:
                    raise failure

    def screen(x, y, width, height):
        pixels = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, width, height)
        check(pixels is not None, "no screenshot")
        data, stride, channels = pixels.get_pixels(), pixels.get_rowstride(), pixels.get_n_channels()
        return lambda px, py: tuple(data[py * stride + px * channels:][:3])

    def painted_at(box, label, whole):
        """The character boxes against the pixels on the screen."""
        text = box.queryText()
        bx, by, bw, bh = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        length = text.characterCount
        chars = [text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS) for i in range(length)]
        for i, (x, y, w, h) in enumerate(chars):
            if bx <= x and x + w <= bx + bw:
                found = text.getOffsetAtPoint(x + w // 2, y + h // 2, pyatspi.DESKTOP_COORDS)
                check(found == i, f"{label}: the middle of character {i} finds {found}")
        rx, ry, rw, rh = text.getRangeExtents(0, length, pyatspi.DESKTOP_COORDS)
        left, right = min(x for x, _, _, _ in chars), max(x + w for x, _, w, _ in chars)
        check(abs(rx - left) <= 1 and abs(rx + rw - right) <= 1,
              f"{label}: the range {rx}-{rx + rw} is not the characters' {left}-{right}")
        # Centred on the box; the output box cuts a text wider than itself equally at both ends,
        # the input box scrolls it to its cursor.
        check((right - left > bw and box.name != "Изход:") or abs((left + right) - (2 * bx + bw)) <= 4,
              f"{label}: text at {left}-{right} in a box at {bx}-{bx + bw}")
        # The glyphs' ink, inside the frame and the focus mark.
        pixel = screen(bx, ry, bw, rh)
        inside = [(px, py) for px in range(4, bw - 4) for py in range(rh)]
        colours = [pixel(px, py) for px, py in inside]
        background = max(set(colours), key=colours.count)
        ink = sorted({px for (px, _), colour in zip(inside, colours)
                      if max(abs(a - b) for a, b in zip(colour, background)) > 24})
        check(ink, f"{label}: nothing painted for {whole!r}")
        ink_left, ink_right = bx + ink[0], bx + ink[-1] + 1
        check(ink_left >= max(left, bx + 4) - 2 and ink_right <= min(right, bx + bw - 4) + 2,
              f"{label}: ink at {ink_left}-{ink_right}, characters at {left}-{right}")
        if right - left < bw - 8:
            check(abs(ink_left - left) <= 2 and abs(ink_right - right) <= 2,
                  f"{label}: ink at {ink_left}-{ink_right}, characters at {left}-{right}")

    with Program(program) as app:
        frame = None
        steps = Steps("tst_accessibletext_atspi", lambda: described(frame))
        try:
            with steps("find the text boxes on the bus"):
                frame = wait_for("the window on the accessibility bus", ostrevan_window)
                boxes = texts_in(frame)
                source = next((box for box in boxes if box.name == "Вход:"), None)
                output = next((box for box in boxes if box.name == "Изход:"), None)
                assignment = next((box for box in boxes if box.name == "Задание"), None)
                hidden = [box for box in boxes
                          if not box.getState().contains(pyatspi.STATE_SHOWING)]
                check(source and output and assignment,
                      f"the boxes are {[box.name for box in boxes]}")
                check(len(hidden) == 1, f"{len(hidden)} hidden text areas")

            with steps("read the boxes before the animation"):
                read_in_pieces(output, "the output box before it shows anything")
                read_in_pieces(assignment, "the assignment")
                read_in_pieces(hidden[0], "the hidden area")
                for box, label in ((assignment, "the assignment"), (hidden[0], "the hidden area")):
                    read_by_runs(box, label)

            with steps("press Start"):
                speeds = [find(frame, pyatspi.ROLE_LIST_ITEM, f"{speed} милисекунди")
                          for speed in (FAST_SPEED, SLOW_SPEED)]
                check(None not in speeds, f"no speeds {FAST_SPEED} and {SLOW_SPEED} in the list")
                steady = Steady(output, *speeds)
                act(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Започни"), "Press")
            for whole in TEXTS + PAINTED:
                with steps(f"type {whole!r}"):
                    source.queryEditableText().setTextContents(whole)
                    wait_for(f"{whole!r} in the input box",
                             lambda: source.queryText().getText(0, -1) == whole)
                if whole in TEXTS:
                    with steps(f"read {whole!r} in the input box"):
                        read_in_pieces(source, "the input box")
                        read_by_runs(source, "the input box")
                    with steps(f"read {whole!r} in the output box"):
                        read_in_pieces(output, "the output box",
                                       lambda group: steady.run(whole, group))
                        steady.run(whole, lambda: read_by_runs(output, "the output box"))
                if whole in PAINTED:
                    with steps(f"find {whole!r} where the boxes paint it"):
                        painted_once_drawn(source, "the input box", whole)
                        steady.run(whole, lambda: painted_at(output, "the output box", whole),
                                   patient=True)
            return 0
        except Failure as failure:
            return app.failed(failure)


if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 15 * PATIENCE))
