#!/usr/bin/env python3
"""Ostrevan as a blind user hears it: the real program on a virtual display of its own with a
window manager, the screen reader Orca speaking through speech-dispatcher into a silent sound
device, and the keyboard the only way in. Tabs through the window, starts the animation and
listens with the focus on the output box, enters the speed list, and checks what Orca said.

Usage: scripts/virtual-display tst_orca.py PATH_TO_OSTREVAN

Runs on the X display in DISPLAY in a D-Bus session of its own, with a home and settings folder
of its own, and stops everything it started.
"""

import json
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import ownsession
from ownsession import Failure, act, check, find, main, ostrevan_window, stop_process

PATIENCE = 30.0
MESSAGE = "0123456789"
CYCLE = ["45", "3456", "234567", "12345678", "0123456789"]
# Ticks heard with the focus on the output box, at 100 ms each.
TICKS = 12
TAB = 0xFF09
SPACE = 0x20
RETURN = 0xFF0D
KP_ENTER = 0xFF8D
END = 0xFF57
UP, DOWN = 0xFF52, 0xFF54
F10 = 0xFFC7
A, C, V, Z = 0x61, 0x63, 0x76, 0x7A
# The left Control and Shift keys' codes in the X server's default keymap.
CONTROL, SHIFT = 37, 50
STARTED = "Анимацията започна."
STOPPED = "Анимацията спря; входът и изходът са празни."
# Orca's words for the roles, as Debian 12's and Debian 13's Orca say them.
BUTTON = ("push button", "button")
TEXT = ("text", "entry")
LIST = ("list",)

# Lines of Orca's debug output that carry an utterance: the text in quotes, then perhaps the
# voice and its settings, which newer Orca writes as nested dictionaries.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:voice=\S+\s*)?(?:\[?\{.*\}\]?)?\s*$")

# What newer Orca writes once it handles events: before that, a focus change goes unheard.
# Orca 43 writes no such line and is ready once it has said that it is on.
LISTENING = "Starting Atspi main event loop"

class Speech:
    """What Orca says, line by line from its debug output, which it writes to a pseudo-terminal:
    to a file it writes in blocks of 8 KB, long after it spoke. A thread of its own drains the
    terminal, for Orca waits when the terminal is full, and the test itself waits for Orca while
    Orca takes a key that the test presses. Lines that hold any of watched are kept too, in
    logged, with the moment they were read."""

    def __init__(self, watched=()):
        self.master, self.slave = pty.openpty()
        self.path = os.ttyname(self.slave)
        self.chunks = []
        self.pending = b""
        self.utterances = []
        self.listening = False
        self.watched = watched
        self.logged = []
        self.drain = threading.Thread(target=self._drain, daemon=True)
        self.drain.start()

    def _drain(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.chunks.append(chunk)

    def read(self):
        while self.chunks:
            self.pending += self.chunks.pop(0)
        *lines, self.pending = self.pending.split(b"\n")
        for line in lines:
            text = line.decode("utf-8", "replace").rstrip("\r")
            self.listening = self.listening or LISTENING in text
            match = UTTERANCE.search(text)
            if match:
                self.utterances.append(match.group(1))
            if any(words in text for words in self.watched):
                self.logged.append((time.monotonic(), text))

    def close(self):
        os.close(self.slave)
        os.close(self.master)
        self.drain.join(5)


def orca_version():
    words = subprocess.run(["orca", "--version"], capture_output=True, text=True).stdout.split()
    return int(next(word for word in words if word[:1].isdigit()).split(".")[0])


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def window_controls(frame):
    """The window's boxes, speed list and buttons on the bus, by name."""
    import pyatspi
    return ownsession.find_controls(frame, [
        (pyatspi.ROLE_TEXT, "Вход:"), (pyatspi.ROLE_TEXT, "Изход:"), (pyatspi.ROLE_LIST, "Скорост"),
        (pyatspi.ROLE_PUSH_BUTTON, "Започни"), (pyatspi.ROLE_PUSH_BUTTON, "Спри")])


def says(*words):
    return lambda utterance: all(word in utterance for word in words)


class Listening:
    """Orca's words as they come, and the keys a person presses, within one test: turn runs the
    events that have come, told says what was seen when something does not come."""

    def __init__(self, speech, turn, told):
        self.speech, self.turn, self.told = speech, turn, told

    def wait_for(self, what, condition, patience=PATIENCE):
        return ownsession.wait_for(what, condition, patience, self.turn, self.told, 0.01)

    def heard(self, since, condition, what):
        """Waits until Orca says something that meets the condition; returns its index."""
        def found():
            for index in range(since, len(self.speech.utterances)):
                if condition(self.speech.utterances[index]):
                    return index + 1
            return 0
        return self.wait_for(f"Orca to say {what}", found) - 1

    def press(self, key, modifier=None, holding=None):
        """Presses and lets go of a key, with the modifier keys held down if given (a code or a
        tuple of codes), and if given until Orca has handled what the key did: Orca speaks the
        text that a command changes only while Control is still down, as when a person lets go
        of it a moment later."""
        import pyatspi
        modifiers = () if modifier is None else modifier if isinstance(modifier, tuple) \
            else (modifier,)
        for code in modifiers:
            pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESS)
        pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
        if holding is not None:
            self.wait_for(*holding)
        for code in reversed(modifiers):
            pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_RELEASE)

    def tab_to(self, target, modifier=None):
        """Presses Tab (Shift+Tab with SHIFT) until the focus is on target, at most three times
        should a key get lost on its way to the window; returns where Orca's words for the new
        focus begin. A key that the window took moves the focus within moments."""
        import pyatspi
        for _ in range(3):
            since = len(self.speech.utterances)
            self.press(TAB, modifier)
            deadline = time.monotonic() + PATIENCE / 6
            while time.monotonic() < deadline:
                self.turn()
                if target.getState().contains(pyatspi.STATE_FOCUSED):
                    return since
                time.sleep(0.01)
        raise Failure(f"Tab did not reach {target.name}{self.told()}")

    def orca_started(self, start, preferences, environment):
        """Starts Orca and returns once it handles events: Orca 43 once it has said that it is on,
        newer Orca once its log says so too; a key that came before reached the window unheard."""
        start(["orca", f"--debug-file={self.speech.path}", "--user-prefs", preferences],
              environment)
        self.heard(0, says("Screen reader on"), "that it is on")
        if orca_version() >= 44:
            self.wait_for("Orca to handle events", lambda: self.speech.listening)

    def window_started(self, start, program, env):
        """Starts the program on X and returns its window once it is active and Orca has said
        its title."""
        import pyatspi
        start([program], dict(env, QT_QPA_PLATFORM="xcb"))
        frame = self.wait_for("the window on the accessibility bus", ostrevan_window)
        self.wait_for("the window active",
                      lambda: frame.getState().contains(pyatspi.STATE_ACTIVE))
        self.heard(0, says("Ostrevan"), "the window's title")
        return frame


class OrcaHome:
    """What speech-dispatcher and Orca need in the session's own home, where the bus's services
    (settings, the accessibility bus) live too: env for the session's programs, orca_env for Orca
    itself, and Orca's preferences with the general settings given."""

    def __init__(self, home, runtime, general):
        self.home, self.runtime = home, runtime
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        for name in ("QT_SCALE_FACTOR", "QT_QPA_PLATFORM", "QT_ACCESSIBILITY",
                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "SPEECHD_ADDRESS"):
            self.env.pop(name, None)
        # speech-dispatcher wants a sound device even for a module that makes no sound: ALSA's
        # null device takes everything and plays nothing.
        write(os.path.join(home, ".asoundrc"), "pcm.!default { type null }\n")
        # speech-dispatcher's generic module, which runs a command for each utterance, writes what
        # reaches it to a file: the test hears what Orca handed on.
        self.speechd = os.path.join(home, "speechd")
        self.said = os.path.join(home, "said.txt")
        write(os.path.join(self.speechd, "speechd.conf"),
              'AddModule "said" "sd_generic" "said.conf"\nDefaultModule said\n'
              'AudioOutputMethod "alsa"\n')
        write(os.path.join(self.speechd, "modules", "said.conf"),
              r"""GenericExecuteSynth "printf '%s\\n' \'$DATA\' >> """ + self.said + '"\n'
              'AddVoice "en" "male1" "said"\nDefaultVoice "said"\n'
              'GenericLanguage "en" "en" "utf-8"\n')
        self.preferences = os.path.join(home, "orca")
        write(os.path.join(self.preferences, "user-settings.conf"), json.dumps({
            "general": dict(general),
            "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {},
                                     "keybindings": {}}},
            "pronunciations": {}, "keybindings": {}}))
        # Orca refuses to start while any other Orca of the same user runs, which it asks pgrep
        # for: this one asks only within its own session, so that the screen reader of a
        # developer running the tests neither stops the test nor is met by it.
        self.orca_env = self.env
        pgrep = shutil.which("pgrep")
        if pgrep is not None:
            folder = os.path.join(home, "orca-bin")
            write(os.path.join(folder, "pgrep"), f'#!/bin/sh\nexec {pgrep} --session 0 "$@"\n')
            os.chmod(os.path.join(folder, "pgrep"), 0o755)
            self.orca_env = dict(self.env, PATH=folder + os.pathsep + self.env.get("PATH", os.defpath))

    def start_speech(self, start):
        """speech-dispatcher, with its socket there."""
        os.makedirs(os.path.join(self.home, "speechd-log"))
        start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir",
               self.speechd, "--log-dir", os.path.join(self.home, "speechd-log")])
        socket = os.path.join(self.runtime, "speech-dispatcher", "speechd.sock")
        ownsession.wait_for("speech-dispatcher's socket", lambda: os.path.exists(socket))


class Servers:
    """What an Orca test starts besides the program's session (speech-dispatcher, the window
    manager, Orca, the program), their output in one file, read back when the test fails, and
    all of them stopped at its end, the last started first. Not all they print is UTF-8 (BRLTTY
    prints the address of the display it serves byte for byte)."""

    def __init__(self, env):
        self.env = env
        self.started = []
        self.log = tempfile.TemporaryFile(mode="w+", encoding="utf-8", errors="replace")

    def start(self, command, environment=None):
        self.started.append(subprocess.Popen(
            command, env=environment or self.env, stdout=self.log, stderr=self.log,
            stdin=subprocess.DEVNULL, start_new_session=True))
        return self.started[-1]

    def printed(self):
        self.log.seek(0)
        return self.log.read()

    def stop(self):
        for process in reversed(self.started):
            stop_process(process)


def turning(speech):
    """A turn of the test's loop: the bus's events handled, then what Orca said since read."""
    from gi.repository import GLib
    context = GLib.MainContext.default()

    def turn():
        while context.pending():
            context.iteration(False)
        speech.read()
    return turn


def failed(failure, speech, *sections):
    """What a failing Orca test reports: the failure, all Orca said, then each further section."""
    said = "".join(f"  {utterance!r}\n" for utterance in speech.utterances)
    return f"FAIL: {failure}\nOrca said, in all:\n{said}" + "".join(sections)


def inside(program):
    import pyatspi

    speech = Speech()
    listening = Listening(speech, turning(speech), lambda: f"; Orca said {speech.utterances[-12:]}")
    wait_for, heard, press, tab_to = (listening.wait_for, listening.heard, listening.press,
                                      listening.tab_to)

    def labelled(label, roles):
        return lambda utterance: utterance.startswith(label) and any(
            re.search(rf"\b{role}\b", utterance) for role in roles)

    # The session's own home, where the bus's services (settings, the accessibility bus) live too.
    home = os.environ["HOME"]
    runtime = os.environ["XDG_RUNTIME_DIR"]
    # Orca also says where an item stands in its list.
    orca_home = OrcaHome(home, runtime, {"enablePositionSpeaking": True})
    env, said, preferences = orca_home.env, orca_home.said, orca_home.preferences
    servers = Servers(env)
    start = servers.start

    # The program sends only the events that someone on the bus listens to, and learns of a new
    # listener by a message of its own: a key that comes just as Orca starts to listen could
    # move the focus unheard. Listening from the start, the test has every event sent.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:", "window:", "focus:")
    frame = None
    steps = ownsession.Steps("tst_orca", lambda: ownsession.described(frame)
                             + f"; Orca said at last: {speech.utterances[-8:]}")
    try:
        with steps("start speech-dispatcher, the window manager and Orca"):
            orca_home.start_speech(start)
            start(["icewm"])
            # Orca first, so that it meets the window as a user does.
            listening.orca_started(start, preferences, orca_home.orca_env)
        with steps("start the program"):
            frame = listening.window_started(start, program, env)
            wait_for("the window's title through speech-dispatcher",
                     lambda: os.path.exists(said) and "Ostrevan" in open(said, encoding="utf-8").read())
        with steps("find the controls on the bus"):
            controls = window_controls(frame)
            source, output, speeds = controls["Вход:"], controls["Изход:"], controls["Скорост"]
            start, stop = controls["Започни"], controls["Спри"]
            assignment = find(frame, pyatspi.ROLE_TEXT, "Задание")
            check(assignment is not None, "no Задание on the bus")

        def visited_input(since, until, text):
            """What Orca said from Tab into the input up to the next control's label: the label
            and role first, the text once, and nothing of a selection going away."""
            said = speech.utterances[since:until]
            label = next((index for index, utterance in enumerate(said)
                          if labelled("Вход:", TEXT)(utterance)), None)
            check(label is not None, f"Orca did not name the input: {said}")
            check(not any(text in utterance for utterance in said[:label]),
                  f"Orca read the input's text before its label: {said}")
            times = sum(utterance.count(text) for utterance in said)
            check(times == 1, f"Orca read the input's text {times} times: {said}")

        # The focus starts on the assignment; Tab stops follow in the window's order.
        with steps("Tab through the input to Start"):
            first = tab_to(source)
            heard(first, labelled("Вход:", TEXT), "the input's label and role")
            heard(first, says("Текстът на рекламното послание"), "the input's description")
            heard(first, says("Enter натиска „Започни“"), "that Enter in the input presses Start")
            since = tab_to(start)
            visited_input(first, heard(since, labelled("Започни", BUTTON), "Start's label and role"),
                          MESSAGE)
            heard(since, says("Бутон по подразбиране"), "that Start is the default button")
            # And so every time, Shift+Tab as Tab. The next Tab waits until Orca has named the input:
            # focus events that come faster than Orca handles them, Orca joins, and a focus that went
            # there and back in the meantime it does not speak at all.
            again = tab_to(source, SHIFT)
            heard(again, labelled("Вход:", TEXT), "the input's label and role after Shift+Tab")
            since = tab_to(start)
            visited_input(again, heard(since, labelled("Започни", BUTTON), "Start's label"), MESSAGE)
            heard(since, says("Започва анимацията"), "Start's description")

        seen = []

        def ticked():
            excerpt = output.queryText().getText(0, -1)
            if excerpt in CYCLE and (not seen or seen[-1] != excerpt):
                seen.append(excerpt)
            return len(seen) > TICKS

        with steps("enter the output box and press Start"):
            entered = since = tab_to(output)
            heard(since, labelled("Изход:", TEXT + ("read only",)), "the output's label and role")
            described = heard(since, says(f"Цялото послание: {MESSAGE}"), "the whole message")
            # Start, pressed from the bus, leaves the focus on the output box and says so once; the
            # test follows the ticks on the bus.
            act(start, "Press")
            began = heard(described, says(STARTED), "that the animation started")
            wait_for(f"{TICKS} ticks", ticked)

        def excerpt_in(utterance):
            """The longest excerpt of the cycle that the utterance says as a word, if any."""
            found = [excerpt for excerpt in CYCLE
                     if re.search(rf"(?<!\d){excerpt}(?!\d)", utterance)]
            return max(found, key=len, default=None)

        # Where Am I reads the excerpt the box shows when Orca asks, each time anew: one of
        # those shown from just before the key until Orca answered, never one long gone.
        with steps("Where Am I on the output box"):
            reviewed = len(speech.utterances)
            answers, presses = [], []
            for _ in range(2):
                shown = [output.queryText().getText(0, -1)]

                def answered():
                    excerpt = output.queryText().getText(0, -1)
                    if excerpt != shown[-1]:
                        # With the excerpts of the cycle between, should a look come late.
                        if excerpt in CYCLE and shown[-1] in CYCLE:
                            step = CYCLE.index(shown[-1])
                            while CYCLE[step] != excerpt:
                                step = (step + 1) % len(CYCLE)
                                shown.append(CYCLE[step])
                        else:
                            shown.append(excerpt)
                    return next((index for index in range(since, len(speech.utterances))
                                 if excerpt_in(speech.utterances[index])), None)
                since = len(speech.utterances)
                presses.append(since)
                press(KP_ENTER)
                answer = wait_for("Orca's Where Am I on the output box", answered)
                answers.append(answer)
                said = excerpt_in(speech.utterances[answer])
                check(said in shown, f"Where Am I said {speech.utterances[answer]!r} while the box "
                      f"showed {shown}")
                # Ticks go by between the two, unheard, up to the excerpt that follows the one Orca
                # read: from there the box shows it again only a whole cycle later.
                following = CYCLE[(CYCLE.index(said) + 1) % len(CYCLE)]
                seen.clear()
                wait_for("ticks after Where Am I", lambda: (ticked() or len(seen) > 3)
                         and seen[-1] == following)

        with steps("Tab to Stop"):
            since = tab_to(stop)
            left = heard(since, labelled("Спри", BUTTON), "Stop's label and role")
            heard(since, says("Спира анимацията"), "Stop's description")
            # Orca handles events in order: what it said of the ticks it said before leaving the box.
            during = [utterance for index, utterance in enumerate(speech.utterances)
                      if described < index < left and index not in answers]
            spoken = [utterance for utterance in during if utterance.strip(" .") in CYCLE]
            check(spoken == [], f"Orca spoke {len(spoken)} of {len(seen)} ticks: {spoken}")
            # Once on entering the box, and at most once more for each Where Am I.
            spans = [(entered, reviewed), (presses[0], presses[1]), (presses[1], left)]
            whole = [sum(f"Цялото послание: {MESSAGE}" in utterance
                         for utterance in speech.utterances[begin:end]) for begin, end in spans]
            check(whole[0] == 1 and max(whole[1:]) <= 1,
                  f"Orca spoke the whole message {whole} times on entering and at each Where Am I")
            news = [utterance for utterance in speech.utterances[began:left] if STARTED in utterance]
            check(len(news) == 1, f"Orca told {len(news)} times that the animation started")

        with steps("press Stop with Space"):
            since = len(speech.utterances)
            press(SPACE)
            stopped = heard(since, says(STOPPED), "that the animation stopped")
            wait_for("both boxes empty", lambda: output.queryText().characterCount == 0
                     and source.queryText().characterCount == 0)

        with steps("enter the speed list"):
            since = tab_to(speeds)
            heard(since, says("Скорост"), "the list's label")
            heard(since, lambda utterance: any(re.search(rf"\b{role}\b", utterance, re.I)
                                               for role in LIST), "the list's role")
            heard(since, lambda utterance: re.match(r"100 милисекунди(\W|$)", utterance),
                  "the current speed with its unit")
            news = [utterance for utterance in speech.utterances[stopped:since] if STOPPED in utterance]
            check(len(news) == 1, f"Orca told {len(news)} times that the animation stopped")
            # Orca 43 counts every item of the list, later Orca only those on the screen.
            every = speeds.childCount
            showing = sum(item.getState().contains(pyatspi.STATE_SHOWING) for item in speeds)
            count = every if orca_version() < 44 else showing
            check(every == 9, f"the list has {every} items")
            heard(since, says(f"1 of {count}"), "the current speed's place in the list")

        # Down and Up move through the speeds, each said with its unit and its place and nothing
        # more: the list's name came once, on entering it. What a key made Orca say comes before
        # the next key's.
        with steps("Down and Up in the speed list"):
            for key, speed, place in [(DOWN, "200", 2), (UP, "100", 1)]:
                since = len(speech.utterances)
                press(key)
                reached = heard(since, lambda utterance, speed=speed: re.match(
                    rf"{speed} милисекунди\W*$", utterance), f"the speed {speed} with its unit")
                placed = heard(since, lambda utterance, place=place: re.match(
                    rf"{place} of {count}\W*$", utterance), f"the place of the speed {speed}")
                said = speech.utterances[since:]
                check((reached, placed) == (since, since + 1) and len(said) == 2,
                      f"Orca said more than the speed {speed} and its place: {said}")

        # Where Am I on the list reads the current speed with its unit and its place, as on entering.
        # A single press names nothing around the item on either Orca: it reads the item's own
        # label, name, role, place and description (Orca 48 its help text too), and all of those
        # but the role Orca says for every item that the arrows reach as well, Orca 43 the label
        # instead of the item's text. So the items carry none of the three, and the list's name
        # comes on entering it.
        with steps("Where Am I on the speed list"):
            since = len(speech.utterances)
            press(KP_ENTER)
            heard(since, lambda utterance: re.search(r"(^|\W)100 милисекунди(\W|$)", utterance),
                  "the current speed with its unit")
            heard(since, says(f"1 of {count}"), "the current speed's place in the list")

        # Keypad Enter twice is Orca's detailed Where Am I: Orca 48 says there the objects around
        # the item too, and so names the list and its role. Orca 43 reads a list item there as at
        # a single press. Orca takes a second press within half a second of the first as the
        # double, by when it handles it: a second press that comes too late is another single one.
        with steps("Where Am I twice on the speed list"):
            if orca_version() < 44:
                sys.stderr.write("SKIP   : tst_orca: the list's name at the detailed Where Am I on "
                                 f"the speed list: Orca {orca_version()} reads a list item there "
                                 "as at a single press, without the objects around it\n")
            else:
                named = lambda utterance: "Скорост" in utterance and re.search(
                    r"\blist\b", utterance, re.I)
                for _ in range(3):
                    since = len(speech.utterances)
                    press(KP_ENTER)
                    press(KP_ENTER)
                    # Each answer ends with the item's place.
                    heard(heard(since, says(f"1 of {count}"), "the answer to the first press") + 1,
                          says(f"1 of {count}"), "the answer to the second press")
                    said = speech.utterances[since:]
                    if any(named(utterance) for utterance in said):
                        break
                    check(sum("list item" in utterance for utterance in said) >= 2,
                          f"Orca's detailed Where Am I did not name the list: {said}")
                else:
                    raise Failure("Orca took keypad Enter pressed twice as two single presses, "
                                  f"three times: {said}")

        # Back in the emptied input, Ctrl+Z brings the message back, and Orca says what came, once,
        # whether Control is let go at once, as a fast typist does, or held until Orca has spoken:
        # Orca speaks what a command inserted only while the last key it was told of holds Control,
        # and Orca 48 not even then. Ctrl+Shift+Z empties the input again between the two.
        with steps("undo in the emptied input"):
            tab_to(assignment)
            since = tab_to(source)
            heard(since, says("Текстът на рекламното послание"), "the emptied input's description")
            shown = source.queryText()

            def heard_once(what, text, since):
                """Orca said text, alone, once from since up to Tab's next stop, Start: Orca speaks
                in the order things happen, so what the key made comes before Start's name."""
                def alone(utterance):
                    return utterance.strip(" .") == text
                heard(since, alone, what)
                until = tab_to(start)
                heard(until, labelled("Започни", BUTTON), "Start's label")
                said = speech.utterances[since:until]
                times = sum(alone(utterance) for utterance in said)
                check(times == 1, f"Orca said {what} {times} times: {said}")
                # Back in the input once Orca has read it all, its description last.
                back = tab_to(source, SHIFT)
                heard(back, says("Текстът на рекламното послание"), "the input's description again")

            for held in (False, True):
                since = len(speech.utterances)
                press(Z, CONTROL, (f"Orca to say {MESSAGE}", lambda: any(
                    utterance.strip(" .") == MESSAGE
                    for utterance in speech.utterances[since:])) if held else None)
                wait_for("the message back", lambda: shown.getText(0, -1) == MESSAGE)
                heard_once(f"the message that came back (Control {'held' if held else 'let go'})",
                           MESSAGE, since)
                if not held:
                    press(Z, (CONTROL, SHIFT))
                    wait_for("the input emptied again", lambda: shown.characterCount == 0)
        with steps("copy and paste in the input"):
            # What a paste puts in is heard too, and what a redo brings back: the message copied and
            # pasted after itself, the paste undone and redone, Control let go at once each time.
            # Orca 48 speaks these commands' own words only at times: there the keys wait for what
            # the input shows.
            words = orca_version() < 48
            for key, modifier, answer, state in [
                    (A, CONTROL, "selected", lambda: shown.getNSelections() == 1),
                    (C, CONTROL, "Copied", lambda: True),
                    (END, None, "unselected", lambda: shown.getNSelections() == 0)]:
                since = len(speech.utterances)
                press(key, modifier, (f"the input's state and Orca to say {answer!r}",
                                      lambda: state() and (not words or any(
                                          answer in utterance
                                          for utterance in speech.utterances[since:]))))
            since = len(speech.utterances)
            press(V, CONTROL)
            wait_for("the message pasted", lambda: shown.getText(0, -1) == MESSAGE * 2)
            heard_once("what the paste put in", MESSAGE, since)
            press(Z, CONTROL)
            wait_for("the paste undone", lambda: shown.getText(0, -1) == MESSAGE)
            since = len(speech.utterances)
            press(Z, (CONTROL, SHIFT))
            wait_for("the paste redone", lambda: shown.getText(0, -1) == MESSAGE * 2)
            heard_once("what the redo brought back", MESSAGE, since)
        with steps("paste from the input's menu"):
            # The menu's Paste, chosen with Return in the menu that Shift+F10 opens: what it put in
            # is heard once too. The menu comes up with its first item that can be chosen current,
            # and Down goes on to Paste over those that cannot.
            press(END, None, ("the input unselected", lambda: shown.getNSelections() == 0))
            # A popup menu is no child of the application on the bus: found by its focused item.
            focused = []
            pyatspi.Registry.registerEventListener(
                lambda event: event.detail1 and focused.append(event.source),
                "object:state-changed:focused")
            press(F10, SHIFT)
            first = wait_for("an item of the input's menu focused", lambda: next(
                (item for item in reversed(focused)
                 if item.getRole() == pyatspi.ROLE_MENU_ITEM), None))
            items = [item for item in first.parent if item.getRole() == pyatspi.ROLE_MENU_ITEM]
            # Qt's own menu: Undo, Redo, Cut, Copy, Paste, and more.
            check(len(items) >= 5, f"the input's menu has {len(items)} items")
            paste = items[4]

            def current(item):
                return item.getState().contains(pyatspi.STATE_FOCUSED)
            for _ in range(len(items)):
                if current(paste):
                    break
                before = next((item for item in items if current(item)), None)
                press(DOWN, None, ("the next item current", lambda: next(
                    (item for item in items if current(item)), None) not in (None, before)))
            check(current(paste), f"Down did not reach {paste.name} in the input's menu")
            since = len(speech.utterances)
            press(RETURN)
            wait_for("the menu's paste", lambda: shown.getText(0, -1) == MESSAGE * 3)
            heard_once("what the menu's Paste put in", MESSAGE, since)
        with steps("Return and Space start it again"):
            # Return in the input presses Start, and Space on Start presses it again: the news once
            # each time.
            since = len(speech.utterances)
            press(RETURN)
            heard(since, says(STARTED), "that Return started the animation")
            wait_for("ticks of the longer message",
                     lambda: output.queryText().getText(0, -1) not in ("", *CYCLE))
            pressed = tab_to(start)
            heard(pressed, labelled("Започни", BUTTON), "Start's label")
            news = [utterance for utterance in speech.utterances[since:pressed] if STARTED in utterance]
            check(len(news) == 1, f"Orca told {len(news)} times that Return started the animation")
            since = len(speech.utterances)
            press(SPACE)
            heard(since, says(STARTED), "that Space on Start started it again")
            final = tab_to(output)
            heard(final, labelled("Изход:", TEXT + ("read only",)), "the output's label")
            news = [utterance for utterance in speech.utterances[since:final] if STARTED in utterance]
            check(len(news) == 1, f"Orca told {len(news)} times that Space started the animation")
        return 0
    except Failure as failure:
        sys.stderr.write(failed(failure, speech, servers.printed()))
        return 1
    finally:
        servers.stop()
        speech.close()


if __name__ == "__main__":
    sys.exit(main(__file__, __doc__, inside, 10 * PATIENCE, with_home=True))
