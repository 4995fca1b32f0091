#!/usr/bin/env python3
"""The install progress that ./run and ./test show, read from a pseudo-terminal as a person's
terminal shows it.

apt, given the terminal as its standard input, puts it in raw mode while dpkg runs: a line feed
then no longer returns the carriage, and every progress line printed meanwhile would start where
the last one ended. The stand-in for apt-get here does the same to whatever terminal it is given
(and, like apt, writes its status lines to descriptor 3); the lines must still each start at the
left edge, and the terminal must be left as it was."""

import os
import pty
import subprocess
import sys
import tempfile
import termios

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FAKE_APT = r"""#!/bin/bash
# Like apt while dpkg runs: the terminal on standard input raw, the status on descriptor 3.
[ -t 0 ] && stty raw -echo <&0
for kind in dlstatus pmstatus; do
    for percent in 0 25 50 75 100; do
        echo "$kind:package:$percent:working" >&3
    done
done
"""


def run_in_terminal(command, cwd):
    """Runs command with a new pseudo-terminal as its standard streams; returns what the
    terminal received, byte for byte, and the terminal's output flags at the end."""
    master, slave = pty.openpty()
    process = subprocess.Popen(command, cwd=cwd, stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True)
    os.close(slave)
    received = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the other end closed: Linux answers EIO
            break
        if not chunk:
            break
        received += chunk
    status = process.wait(timeout=60)
    oflag = termios.tcgetattr(master)[1]
    os.close(master)
    return status, received, oflag


def main():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        fake = os.path.join(scratch, "apt-get")
        with open(fake, "w") as out:
            out.write(FAKE_APT)
        os.chmod(fake, 0o755)
        # The terminal's output settings are checked after the install and printed last.
        script = ('source scripts/setup.sh; APT=(' + fake + '); '
                  'apt_install recommends some-package; echo "after the install"; '
                  'stty -a | tr " " "\\n" | grep -x -- "-\\?onlcr\\|-\\?opost"')
        status, received, _ = run_in_terminal(["bash", "-c", script], SOURCE_DIR)
    text = received.decode("utf-8", "replace")
    if status != 0:
        failures.append(f"the install exited with {status}; the terminal showed:\n{text}")
    progress = [line for line in text.split("\n") if "ing: " in line]
    if len(progress) < 6:
        failures.append(f"expected the download's and the install's progress lines, saw {progress!r}")
    for line in progress:
        if not line.endswith("\r") or not line.startswith("  "):
            failures.append(f"a progress line does not start at the left edge: {line!r} "
                            "(a line feed without a carriage return before it)")
    if "after the install\r\n" not in text:
        failures.append(f"the line after the install does not start at the left edge: {text!r}")
    for flag in ("opost", "onlcr"):
        if f"\n-{flag}" in text or f"\n{flag}" not in text.replace("\r", ""):
            failures.append(f"the terminal was left without {flag} (carriage return on line feed)")
    if failures:
        print("FAIL: " + "\nFAIL: ".join(failures))
        print("--- the terminal received:\n" + repr(text))
        return 1
    print(f"PASS: {len(progress)} progress lines, each at the left edge; terminal left cooked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
