"""A braille display for the screen reader to write to: BRLTTY with its virtual-display driver,
and this module on the driver's socket playing a display of 40 cells that keeps every line it
gets, with the moment it came. BRLTTY's programming interface, which Orca writes through,
listens on a local socket of its own, whose name goes to Orca in BRLAPI_HOST."""

import os
import re
import socket
import threading
import time

CELLS = 40
# What the driver sends for the text of the display's line: the characters in quotes, with \\,
# \" and \Xxx for a character by its code.
VISUAL = re.compile(r'^Visual "(.*)"\s*$')
ESCAPE = re.compile(r'\\(X[0-9A-Fa-f]{2}|.)')


def unescape(text):
    return ESCAPE.sub(lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "X"
                      else m.group(1), text)


class Display:
    """BRLTTY started with the virtual driver waiting on a socket in folder, and the display that
    answers it. lines holds (time.monotonic(), text) for every line written, the trailing blank
    cells left off."""

    def __init__(self, folder, start, patience):
        self.folder = folder
        self.socket_path = os.path.join(folder, "display.socket")
        self.lines = []
        self.lock = threading.Lock()
        # The programming interface's local socket, named by a number: one no other BRLTTY of this
        # machine uses at the moment.
        self.api = None
        for number in range(40, 100):
            if not os.path.exists(os.path.join("/var/lib/BrlAPI", str(number))):
                self.api = number
                break
        if self.api is None:
            raise RuntimeError("no free BrlAPI socket number")
        self.process = start([
            "brltty", "-n", "-e", "-q", "-b", "vr", "-d", f"server:{self.socket_path}",
            "-x", "no", "-s", "no", "-A", f"auth=none,host=:{self.api}",
            "-f", "/dev/null", "-F", os.path.join(folder, "brltty.prefs"),
            "-W", folder, "-U", folder, "-P", os.path.join(folder, "brltty.pid")])
        deadline = time.monotonic() + patience
        while not os.path.exists(self.socket_path):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("BRLTTY did not open its display socket")
            time.sleep(0.01)
        self.connection = socket.socket(socket.AF_UNIX)
        self.connection.connect(self.socket_path)
        self.connection.sendall(f"cells {CELLS}\n".encode())
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    @property
    def host(self):
        return f":{self.api}"

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = self.connection.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            now = time.monotonic()
            pending += chunk
            *complete, pending = pending.split(b"\n")
            for line in complete:
                match = VISUAL.match(line.decode("utf-8", "replace").rstrip("\r"))
                if match:
                    with self.lock:
                        self.lines.append((now, unescape(match.group(1)).rstrip()))

    def since(self, moment):
        """The lines written from moment on."""
        with self.lock:
            return [(when, text) for when, text in self.lines if when >= moment]

    def showing(self):
        """The line on the display now."""
        with self.lock:
            return self.lines[-1][1] if self.lines else ""

    def close(self):
        try:
            self.connection.close()
        except OSError:
            pass
        self.reader.join(5)
