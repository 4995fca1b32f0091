#!/usr/bin/env python3
"""Ostrevan as a blind user reads it on a braille display and hears it: the real program on a
virtual display of its own with a window manager, the screen reader Orca writing to BRLTTY's
virtual braille display (braille.py) and speaking into a file, and the keyboard the only way
in. Judges the display's line against what the boxes show at the same moment, before Start and
while the window animates at the fastest and the slowest speed, and what Orca says of the news,
the menus, the list and what Ctrl+Z and Ctrl+V bring into the input.

Usage: scripts/virtual-display tst_braille.py PATH_TO_OSTREVAN
"""

import os
import re
import sys
import time

import braille
from ownsession import Failure, act, check, main
from tst_orca import (CONTROL, CYCLE, END, MESSAGE, PATIENCE, SHIFT, SPACE, STARTED, STOPPED, A,
                      C, Listening, OrcaHome, Servers, Speech, V, Z, failed, orca_version, says,
                      turning, window_controls)

# The news the program gives besides; "Анимацията спря; …" is STOPPED.
INPUT_FULL = "Входът е пълен: до 35 знака."
EMPTY_STARTED = "Анимацията започна, но входът е празен: изходът остава празен до първия знак."
ESCAPE = 0xFF1B
MENU = 0xFF67
F10 = 0xFFC7
KP_8, KP_2, KP_SUBTRACT = 0xFF97, 0xFF99, 0xFFAD
# How long the test follows the ticks at each speed, in ticks, and the speech it allows meanwhile:
# at most two utterances in any 2.5 s with the focus on the output box.
FOLLOWED = {100: 30, 900: 6}
QUIET_SPAN, QUIET_MOST = 2.5, 2


# The output box's line: its label, its text, Orca 43's end-of-line mark, then its read-only mark
# and, from Orca 48, its description.
BOX_LINE = re.compile(r"^Изход: (.*?)(?: \$l)?(?: rdonly.*)?$")


def box_text(line):
    """The output box's text on a line of the display, or None for a line of something else."""
    match = BOX_LINE.match(line)
    return match.group(1).strip() if match else None


# What newer Orca writes of each text event of the box that it reads its reason for, and the
# lines with which it drops an event by its own rules: a change of a box that cannot be edited,
# and a selection event that no key of the user's explains.
REASON = "Reason for object:text-"
DROPPED = ("DEFAULT: Change is from not editable or terminal source",
           "DEFAULT: Ignoring event because reason for change is unknown")


def shows(news):
    """Whether a line is the news as the display shows it: its first cells, as many as it has."""
    return lambda line: line == news[:braille.CELLS].rstrip()


def inside(program):
    import pyatspi

    speech = Speech(watched=(REASON, *DROPPED))
    home = os.environ["HOME"]
    orca_home = OrcaHome(home, os.environ["XDG_RUNTIME_DIR"],
                         {"enablePositionSpeaking": True, "enableBraille": True})
    env, preferences = orca_home.env, orca_home.preferences
    servers = Servers(env)
    start, turn = servers.start, turning(speech)
    display = None

    def told():
        lines = [text for _, text in display.lines[-8:]] if display else []
        return f"; Orca said {speech.utterances[-12:]}; the display showed {lines}"

    listening = Listening(speech, turn, told)
    wait_for, heard, press, tab_to = (listening.wait_for, listening.heard, listening.press,
                                      listening.tab_to)

    def shown_on_display(moment, condition, what):
        """Waits for a line written from moment on that meets the condition; returns it."""
        def found():
            return next((text for _, text in display.since(moment) if condition(text)), None)
        return wait_for(f"the braille display to show {what}", found)

    pyatspi.Registry.registerEventListener(lambda event: None, "object:", "window:", "focus:")
    try:
        orca_home.start_speech(start)
        folder = os.path.join(home, "brltty")
        os.makedirs(folder)
        display = braille.Display(folder, start, PATIENCE)
        start(["icewm"])
        listening.orca_started(start, preferences,
                               dict(orca_home.orca_env, BRLAPI_HOST=display.host))
        frame = listening.window_started(start, program, env)
        controls = window_controls(frame)
        source, output, speeds = controls["Вход:"], controls["Изход:"], controls["Скорост"]
        start_button, stop = controls["Започни"], controls["Спри"]

        def box_line(text):
            return lambda line: box_text(line) == text

        # Before Start: each box on the display as it shows, the empty output box too.
        moment = time.monotonic()
        tab_to(source)
        shown_on_display(moment, lambda line: line.startswith("Вход:") and MESSAGE in line,
                         "the input's label and text")
        tab_to(start_button)
        moment = time.monotonic()
        tab_to(output)
        empty = shown_on_display(moment, lambda line: box_text(line) is not None, "the output box")
        check(box_text(empty) == "", f"the empty output box showed {empty!r}")

        # Start from the bus, the focus staying on the output box: the news on the display too.
        moment = time.monotonic()
        act(start_button, "Press")
        shown_on_display(moment, shows(STARTED), "that the animation started")

        def dropped_by_orca(begin):
            """The box's events that Orca dropped by its own rules from begin on, as the lines
            of its log that drop them."""
            logged = [text for moment, text in speech.logged if moment >= begin]
            return [after for before, after in zip(logged, logged[1:])
                    if REASON in before and "'Изход:'" in before
                    and any(line in after for line in DROPPED)]

        def follow(period, ticks, came_by_tab=False):
            """Follows the box for so many ticks: every excerpt it shows must reach the display
            before the next one shows, and no line may show an excerpt the box has not shown
            since the one before. Speech stays quiet meanwhile. Orca 48 acts on a tick's event
            only after a key that moves the cursor: with the focus come by Tab, the box must at
            least have told Orca of every tick, and Orca's log must say why it did nothing."""
            text = output.queryText()
            seen = []
            begin = time.monotonic()
            utterances = len(speech.utterances)
            spoken = []
            while len(seen) <= ticks:
                turn()
                excerpt = text.getText(0, -1)
                now = time.monotonic()
                if not seen or seen[-1][1] != excerpt:
                    seen.append((now, excerpt))
                spoken.extend((now, u) for u in speech.utterances[utterances:])
                utterances = len(speech.utterances)
                check(now - begin < (ticks + 4) * period / 1000 + PATIENCE,
                      f"the box showed only {len(seen)} excerpts")
                time.sleep(0.005)
            lines = display.since(begin)
            late = []
            # The first excerpt may have come before the test looked; the last has no next one.
            for (when, excerpt), (until, _) in zip(seen[1:], seen[2:]):
                reached = next((moment for moment, line in lines
                                if moment >= when - 0.05 and box_line(excerpt)(line)), None)
                if reached is None or reached > until + 0.05:
                    late.append((excerpt, round(when - begin, 3),
                                 None if reached is None else round(reached - when, 3)))
            drops = dropped_by_orca(begin) if came_by_tab and orca_version() >= 48 else []
            excused = bool(late) and len(drops) >= len(late)
            check(not late or excused, f"at {period} ms, excerpts that did not reach the display "
                  f"before the next tick (excerpt, shown at, reached after): {late}; the display "
                  f"showed {[(round(w - begin, 3), t) for w, t in lines[:40]]}"
                  + (f"; Orca dropped {len(drops)} of the box's events" if drops else ""))
            if excused:
                sys.stderr.write(
                    f"SKIP   : tst_braille: the line following the ticks at {period} ms with the "
                    f"focus come by Tab: Orca {orca_version()} dropped the box's event of each of "
                    f"{len(late)} ticks ({len(drops)} events: "
                    f"{sorted(set(line.split(' - ', 1)[-1] for line in drops))}); the display "
                    f"showed {sorted(set(t for _, t in lines)) or [display.showing()]}\n")
            loud = [u for i, (w, u) in enumerate(spoken)
                    if sum(1 for v, _ in spoken[i:] if v - w < QUIET_SPAN) > QUIET_MOST]
            check(not loud, f"at {period} ms Orca spoke more than {QUIET_MOST} times in "
                  f"{QUIET_SPAN} s: {[u for _, u in spoken]}")
            return seen

        # Orca 48 takes a tick's event only after a key that moves the cursor (End, an arrow)
        # with nothing selected: the line follows the ticks after End in the box, not after Tab.
        follow(100, FOLLOWED[100], came_by_tab=True)

        def to_the_end():
            """End in the box, for Orca 48; the line follows the ticks from there on too."""
            press(END)
            wait_for("the selection gone", lambda: output.queryText().getNSelections() == 0)
            # Orca may say that the text was unselected, or not: it reads the selection when it
            # handles an event, and a busy Orca handles the ticks' events after End.
            moment = time.monotonic()
            shown_on_display(moment, lambda line: box_text(line) is not None,
                             "the output box after End")

        to_the_end()
        follow(100, FOLLOWED[100])

        def back_to_output():
            """Shift+Tab from the list to the output box, passing Stop; waits until Orca has said
            what it says of the box, and checks that the selection it read was shown."""
            tab_to(stop, SHIFT)
            since = tab_to(output, SHIFT)
            heard(since, says(f"Цялото послание: {MESSAGE}"), "the whole message")
            selected = [u for u in speech.utterances[since:] if u.endswith(" selected.")]
            check(all(u[:-len(" selected.")] in CYCLE for u in selected),
                  f"Orca read a selection the box never showed: {selected}")

        # The slowest speed, chosen as a user chooses it, and back to the box.
        tab_to(stop)
        since = tab_to(speeds)
        press(END)
        heard(since, says("900 милисекунди"), "the slowest speed")
        back_to_output()
        follow(900, FOLLOWED[900], came_by_tab=True)
        to_the_end()
        follow(900, FOLLOWED[900])

        # A box's menu, opened from the keyboard, is announced with its first item, read as it
        # shows, without the tab between the item's text and its shortcut.
        # With the text selected, the first item, Copy, can be chosen.
        press(A, CONTROL, ("the box selected", lambda: output.queryText().getNSelections() == 1))
        def menu_heard(key, modifier, item, box):
            """Opens the box's menu with the key and waits until Orca has read its first item;
            then closes it."""
            since = len(speech.utterances)
            press(key, modifier)
            first = heard(since, says(item), "the menu's first item")
            menu = speech.utterances[since:first + 1]
            check(all("\t" not in u for u in menu), f"Orca read the menu's items with a tab: {menu}")
            press(ESCAPE)
            wait_for("the focus back on the box",
                     lambda: box.getState().contains(pyatspi.STATE_FOCUSED))

        menu_heard(F10, SHIFT, "Копиране", output)

        # Stop: the news alone, nothing of the input's selection before it, and on the display.
        since = tab_to(stop)
        heard(since, says("Спира анимацията"), "Stop's description")
        since, moment = len(speech.utterances), time.monotonic()
        press(SPACE)
        stopped = heard(since, says(STOPPED), "that the animation stopped")
        stray = [u for u in speech.utterances[since:stopped] if "selected" in u]
        check(not stray, f"Orca said {stray} before the news that the animation stopped")
        shown_on_display(moment, shows(STOPPED), "that the animation stopped")
        # The emptied input, which has no focus, stays off the display.
        since = tab_to(speeds)
        elsewhere = [line for _, line in display.since(moment) if line.startswith("Вход:")]
        check(not elsewhere, f"Stop put the unfocused input on the display: {elsewhere}")

        heard(since, says("900 милисекунди"), "the current speed")

        # Start with the input empty says what is true, and so does the input's description.
        tab_to(stop, SHIFT)
        tab_to(output, SHIFT)
        since = tab_to(start_button, SHIFT)
        heard(since, says("Започва анимацията"), "Start's description")
        since, moment = len(speech.utterances), time.monotonic()
        press(SPACE)
        news = heard(since, says(EMPTY_STARTED), "that the input is empty")
        check(not any(u.endswith(STARTED) for u in speech.utterances[since:news + 1]),
              f"Orca said that the animation started: {speech.utterances[since:news + 1]}")
        shown_on_display(moment, shows(EMPTY_STARTED), "that the input is empty")
        since = tab_to(source, SHIFT)
        described = heard(since, says("Текстът на рекламното послание"), "the input's description")
        check("Докато анимацията върви" in speech.utterances[described],
              f"the input's description: {speech.utterances[described]!r}")

        # What Ctrl+Z and Ctrl+V put into the input is heard; Orca 48 says "undo" instead.
        hears_commands = orca_version() < 48
        text = source.queryText()

        def heard_put(since, words, state):
            if hears_commands:
                return ("Orca to say what came", lambda: any(
                    any(w in u for w in words) for u in speech.utterances[since:]))
            return ("the input to change", state)

        # Every time: Ctrl+Shift+Z takes the message away again in between.
        for attempt in range(3):
            if attempt:
                press(Z, (CONTROL, SHIFT), ("the input to empty", lambda: text.characterCount == 0))
            press(Z, CONTROL, heard_put(len(speech.utterances), [MESSAGE],
                                        lambda: text.getText(0, -1) == MESSAGE))
        press(A, CONTROL, ("the input selected", lambda: text.getNSelections() == 1))
        press(C, CONTROL)
        press(END, None, ("the input unselected", lambda: text.getNSelections() == 0))
        for length in (20, 30):
            press(V, CONTROL, heard_put(len(speech.utterances), ["Pasted", MESSAGE],
                                        lambda: text.characterCount == length))
            wait_for("the paste", lambda: text.characterCount == length)
        # The third paste leaves out what does not fit, and the news says why, on the display too.
        moment = time.monotonic()
        press(V, CONTROL, ("the input full", lambda: text.characterCount == 35))
        shown_on_display(moment, shows(INPUT_FULL), "that the input is full")
        # The input's menu from the Menu key: Qt's own, its first item that can be chosen, Undo.
        menu_heard(MENU, None, "Отмяна", source)
        return 0
    except Failure as failure:
        shown = "".join(f"  {text!r}\n" for _, text in display.lines[-30:]) if display else ""
        sys.stderr.write(failed(failure, speech,
                                f"The display showed, last:\n{shown}" if display else "",
                                servers.printed()))
        return 1
    finally:
        servers.stop()
        if display:
            display.close()
        speech.close()


if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 10 * PATIENCE, with_home=True))
