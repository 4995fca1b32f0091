#!/usr/bin/env python3
"""What Orca reads of the output box while it animates at the fastest speed: the selection it
speaks each time the focus comes back to the box, and the line that flat review reads there.
Each must be an excerpt the box showed, whole, and one of those it showed from the key until
Orca spoke: Orca reads the text, the selection and the characters' places in separate calls,
between which a tick may come.

Usage: scripts/virtual-display tst_orca_animating.py PATH_TO_OSTREVAN
"""

import os
import re
import sys
import time

import ownsession
from ownsession import Failure, act, check, main
from tst_orca import (CYCLE, MESSAGE, PATIENCE, SHIFT, STARTED, Listening, OrcaHome, Servers,
                      Speech, failed, says, turning, window_controls)

# The ticks' period at the fastest speed, which the window starts with, in seconds.
PERIOD = 0.1
# How often the focus comes back to the box, and how often review reads its line.
RETURNS = 30
REVIEWS = 30
KP_8 = 0xFF97
KP_SUBTRACT = 0xFFAD
# Orca's log lines that say where flat review found the box's text.
REVIEW_LOG = ("FLAT REVIEW: Getting lines for", "lines found for")
# A selection as Orca speaks it on coming to a box.
SELECTED = re.compile(r"^(.*) selected\.?$")
# The line review reads, from the box's label to the next control's, Stop.
REVIEWED = re.compile(r"Изход:\s*(\S*)\s*Спри")


def inside(program):
    import pyatspi

    speech = Speech(watched=REVIEW_LOG)
    orca_home = OrcaHome(os.environ["HOME"], os.environ["XDG_RUNTIME_DIR"], {})
    env, preferences = orca_home.env, orca_home.preferences
    servers = Servers(env)
    start = servers.start
    listening = Listening(speech, turning(speech), lambda: f"; Orca said {speech.utterances[-12:]}")
    wait_for, heard, press, tab_to = (listening.wait_for, listening.heard, listening.press,
                                      listening.tab_to)

    def within(before, after, elapsed):
        """The excerpts the box showed over elapsed seconds that ended with after showing: the
        cycle walked back from after, one tick a period and one more, to before at most."""
        step = CYCLE.index(after)
        shown = [after]
        for _ in range(int(elapsed / PERIOD) + 2):
            if shown[-1] == before:
                break
            step = (step - 1) % len(CYCLE)
            shown.append(CYCLE[step])
        return shown

    def judged(what, said, before, pressed):
        """Checks that Orca said an excerpt the box showed from the key until now."""
        elapsed = time.monotonic() - pressed
        after = output.queryText().getText(0, -1)
        check(after in CYCLE and before in CYCLE, f"the box showed {before!r}, then {after!r}")
        shown = within(before, after, elapsed)
        check(said in shown, f"{what} {said!r} while the box showed {list(reversed(shown))} "
              f"(from {before!r} at the key to {after!r} {elapsed:.2f} s later)")

    pyatspi.Registry.registerEventListener(lambda event: None, "object:", "window:", "focus:")
    frame = None
    steps = ownsession.Steps("tst_orca_animating", lambda: ownsession.described(frame)
                             + f"; Orca said at last: {speech.utterances[-8:]}")
    try:
        with steps("start speech-dispatcher, the window manager, Orca and the program"):
            orca_home.start_speech(start)
            start(["icewm"])
            listening.orca_started(start, preferences, orca_home.orca_env)
            frame = listening.window_started(start, program, env)
            controls = window_controls(frame)
            output, start_button, stop = (controls["Изход:"], controls["Започни"],
                                          controls["Спри"])

        with steps("enter the output box and start the animation"):
            since = tab_to(output)
            heard(since, says(f"Цялото послание: {MESSAGE}"), "the whole message")
            act(start_button, "Press")
            heard(since, says(STARTED), "that the animation started")
            text = output.queryText()
            wait_for("the ticks", lambda: text.getText(0, -1) not in ("", MESSAGE))

        with steps("come back to the box from Stop, again and again"):
            selections = []
            for _ in range(RETURNS):
                # Orca joins focus changes that come faster than it speaks them: a focus gone
                # there and back before it spoke is not spoken at all.
                heard(tab_to(stop), says("Спира анимацията"), "Stop's description")
                before, pressed = text.getText(0, -1), time.monotonic()
                since = tab_to(output, SHIFT)
                described = heard(since, says(f"Цялото послание: {MESSAGE}"), "the whole message")
                said = [SELECTED.match(u).group(1) for u in speech.utterances[since:described + 1]
                        if SELECTED.match(u)]
                check(len(said) == 1, f"Orca read the selection {len(said)} times: "
                      f"{speech.utterances[since:described + 1]}")
                judged("Orca read the selection", said[0], before, pressed)
                selections.append(said[0])
            print(f"INFO   : Orca read the selections {selections}")

        with steps("read the box's line in flat review, again and again"):
            lines = []
            for _ in range(REVIEWS):
                # Each review begins afresh: Orca keeps what it found of the window until the
                # focus moves or review is left.
                before, pressed = text.getText(0, -1), time.monotonic()
                since = len(speech.utterances)
                press(KP_8)
                found = heard(since, lambda u: REVIEWED.search(u), "the box's line")
                said = REVIEWED.search(speech.utterances[found]).group(1)
                judged("Flat review read the box's line as", said, before, pressed)
                lines.append(said)
                since = len(speech.utterances)
                press(KP_SUBTRACT)
                heard(since, says("Leaving flat review"), "that review ended")
            print(f"INFO   : flat review read {lines}")
            print("INFO   : Orca's log of review, last:", *(line for _, line in speech.logged[-2:]),
                  sep="\nINFO   :   ")
        return 0
    except Failure as failure:
        review = "".join(f"  {line}\n" for _, line in speech.logged[-12:])
        sys.stderr.write(failed(failure, speech, f"Orca's log of review:\n{review}",
                                servers.printed()))
        return 1
    finally:
        servers.stop()
        speech.close()


if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 10 * PATIENCE, with_home=True))
