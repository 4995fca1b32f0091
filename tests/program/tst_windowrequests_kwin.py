#!/usr/bin/env python3
"""Ostrevan natively on Wayland under KDE Plasma's KWin 6, on its virtual output, asked through
KWin's scripting interface (what its shortcuts and window menu call) for every other size and
state: full screen, maximized (also in one direction), quick-tiled, resized, minimized, each
undone again. After each request and its reversal the window must be at 461 x 341 both as KWin
sees it (the client geometry its script reads) and as the program committed it (its top-level's
acknowledged configuration, window geometry and buffer, read from its Wayland protocol log), not
full screen, and the program alive. KWin draws the title bar here, so the surface is the client
area alone.

KWin runs in a D-Bus session and a home folder of the test's own; the program gets no X display.
Skips where KWin 6 is not installed (Debian 12 packages Plasma 5.27).

Usage: scripts/virtual-display tst_windowrequests_kwin.py PATH_TO_OSTREVAN
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

import ownsession
from ownsession import check, stop_process
from tst_windowrequests_wayland import Surfaces, started_with_log

PATIENCE = 60.0
CLIENT = (461, 341)
OUTPUT = (1280, 800)

# What a script does to the window whose caption ends with the program's name, and then what
# it tells of it, on KWin's standard output.
SCRIPT = """
let told = { step: %d, found: false };
for (const window of workspace.windowList()) {
    if (!window.caption.endsWith(" Ostrevan"))
        continue;
    %s
    told = { step: told.step, found: true, fullScreen: window.fullScreen,
        minimized: window.minimized,
        client: [window.clientGeometry.width, window.clientGeometry.height] };
}
print("OSTREVAN " + JSON.stringify(told));
"""

# Each request, and what undoes it, in words and as a script's lines.
REQUESTS = [
    ("full screen", "window.fullScreen = true;", "full screen again, off",
     "window.fullScreen = false;"),
    ("full screen a second time", "window.fullScreen = true;", "full screen off",
     "window.fullScreen = false;"),
    ("maximize", "window.setMaximize(true, true);", "restore", "window.setMaximize(false, false);"),
    ("maximize vertically", "window.setMaximize(true, false);", "restore",
     "window.setMaximize(false, false);"),
    ("maximize horizontally", "window.setMaximize(false, true);", "restore",
     "window.setMaximize(false, false);"),
    ("quick tile to the left", "workspace.activeWindow = window; workspace.slotWindowQuickTileLeft();",
     "quick tile to the left again", "workspace.slotWindowQuickTileLeft();"),
    ("a resize", "window.frameGeometry = { x: 20, y: 20, width: 900, height: 700 };",
     "a resize smaller", "window.frameGeometry = { x: 40, y: 40, width: 200, height: 150 };"),
    ("minimize", "window.minimized = true;", "restore", "window.minimized = false;"),
]


def kwin_version():
    if not shutil.which("kwin_wayland"):
        return None
    said = subprocess.run(["kwin_wayland", "--version"], capture_output=True, text=True).stdout
    try:
        return int(said.split()[-1].split(".")[0])
    except (IndexError, ValueError):
        return None


class KWin:
    """kwin_wayland on its virtual output, with a socket of its own, and its scripting over
    D-Bus."""

    def __init__(self, folder):
        from gi.repository import Gio

        self.runtime = os.environ["XDG_RUNTIME_DIR"]
        self.socket = f"ostrevan-kwin-{os.getpid()}"
        self.log = os.path.join(folder, "kwin.txt")
        self.folder = folder
        self.scripts = 0
        environment = dict(os.environ)
        for variable in ("WAYLAND_DISPLAY", "DISPLAY"):
            environment.pop(variable, None)
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(
                ["kwin_wayland", "--virtual", "--no-lockscreen", "--width", str(OUTPUT[0]),
                 "--height", str(OUTPUT[1]), "--socket", self.socket],
                env=environment, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        ownsession.wait_for("KWin's socket and scripting", self.ready, PATIENCE,
                            turn=lambda: None, interval=0.05)

    def ready(self):
        check(self.process.poll() is None, "KWin ended at start:\n" + self.said())
        if not os.path.exists(os.path.join(self.runtime, self.socket)):
            return False
        from gi.repository import GLib

        try:
            self.bus.call_sync("org.kde.KWin", "/Scripting", "org.freedesktop.DBus.Peer", "Ping",
                               None, None, 0, 2000, None)
        except GLib.Error:
            return False
        return True

    def said(self):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.read()

    def run(self, lines):
        """Runs a script with the lines given; returns the step it tells of."""
        from gi.repository import GLib

        self.scripts += 1
        path = os.path.join(self.folder, f"step{self.scripts}.js")
        with open(path, "w", encoding="utf-8") as script:
            script.write(SCRIPT % (self.scripts, lines))
        name = f"ostrevan-step{self.scripts}"
        loaded = self.bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                    "loadScript", GLib.Variant("(ss)", (path, name)), None, 0,
                                    10000, None)
        number = loaded.unpack()[0]
        check(number >= 0, f"KWin did not load the script {path}")
        self.bus.call_sync("org.kde.KWin", f"/Scripting/Script{number}", "org.kde.kwin.Script",
                           "run", None, None, 0, 10000, None)
        return self.scripts

    def told(self, step):
        """What the script of that step told of the window, once it has."""
        for line in self.said().splitlines():
            if "OSTREVAN " in line:
                report = json.loads(line.split("OSTREVAN ", 1)[1])
                if report["step"] == step:
                    return report
        return None

    def client_environment(self):
        environment = dict(os.environ, WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland")
        environment.pop("DISPLAY", None)
        return environment

    def stop(self):
        stop_process(self.process)


def inside(program):
    version = kwin_version()
    if version is None or version < 6:
        sys.stderr.write("SKIP   : tst_windowrequests_kwin: KWin 6 is not installed here "
                         f"({'KWin ' + str(version) if version else 'no kwin_wayland'}; Debian 12 "
                         "packages Plasma 5.27)\n")
        return 0
    folder = tempfile.mkdtemp(prefix="ostrevan-kwin-")
    kwin = None
    ostrevan = None
    try:
        kwin = KWin(folder)
        # KWin suggests a size in the normal state too (for a resize), which the program may
        # acknowledge and keep its own; KWin's own view says whether it is full screen.
        ostrevan, log = started_with_log(program, kwin.client_environment(), folder,
                                         Surfaces(CLIENT, suggestions_taken_as_such=True))

        def alive():
            check(ostrevan.poll() is None, f"the program ended with {ostrevan.returncode}:\n"
                  + "\n".join(log.other[-20:]))
            check(kwin.process.poll() is None, "KWin ended:\n" + kwin.said()[-3000:])

        last = {}

        def wait_for(what, condition):
            return ownsession.wait_for(
                what, condition, PATIENCE, turn=alive, interval=0.05,
                told=lambda: f"; KWin tells {last.get('report')}, the program has "
                f"{log.surfaces.state()} and asks for {log.surfaces.asked()}")

        def whole(shown):
            """KWin and the program agree that the window is at its size, not full screen. A
            minimized window is judged by the size the program asks for last: KWin 6.3 keeps
            the client size it last gave a minimized window until it shows it again, and sends
            it no frame callbacks, so Qt commits nothing once it waits for one; a size KWin
            asks of it meanwhile is committed or not by that race, and the program's answer
            comes with its next commit, when the window shows again, which the restore
            judges."""
            step = kwin.run("")
            report = wait_for("KWin's script to tell of the window", lambda: kwin.told(step))
            last["report"] = report
            if not report["found"] or report["fullScreen"]:
                return False
            if report["minimized"]:
                return not shown and log.update().asked() == (0, 0, *CLIENT)
            return tuple(report["client"]) == CLIENT and log.update().whole()

        wait_for("the window at its size", lambda: whole(True))
        print(f"The window maps: KWin tells {last['report']}.")

        def settled(what, lines, shown):
            step = kwin.run(lines)
            wait_for(f"KWin to do {what}", lambda: kwin.told(step))
            wait_for(f"the window to be whole after {what}", lambda: whole(shown))
            print(f"After {what}: KWin tells {last['report']}, the program has "
                  f"{log.surfaces.state()}.")

        for name, request, undo_name, undo in REQUESTS:
            settled(name, request, shown=False)
            settled(f"{undo_name} ({name})", undo, shown=True)

        log.ended_quietly(ostrevan)
        print("PASS")
        return 0
    except BaseException:
        # The program's protocol log and KWin's output, for what came between the requests.
        kept = os.path.join(os.environ.get("OSTREVAN_TEST_OUTPUT") or os.getcwd(),
                            "tst_windowrequests_kwin-failed-logs")
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(folder, kept, ignore=shutil.ignore_patterns("*.js"))
        sys.stderr.write(f"The program's protocol log and KWin's output are kept in {kept}\n")
        raise
    finally:
        if ostrevan is not None:
            stop_process(ostrevan)
        if kwin is not None:
            kwin.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(ownsession.main(__file__, __doc__, inside, 300, with_home=True))
