#!/usr/bin/env python3
"""The command that scripts/setup.sh gives a user to pass to root, on a system whose apt has no
package lists yet (apt-get update has never run), where apt knows no package: the choices that
depend on the release ("if-known") cannot be made before root has read the lists, so the command
must make them itself after apt-get update, and root is needed once.

The commands' script runs here on package lists of its own, with apt pointed at an empty folder
of lists; the command it prints is then run by a shell whose apt-get and apt-cache are stand-ins
that record what they are asked, once on a release that has the condition's package and once on
one that has not."""

import os
import shutil
import subprocess
import sys
import tempfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PACKAGE_LIST = """# for this test
plain-package
lean-package without-recommends
release-package without-recommends if-known release-library
"""

STAND_IN = r"""#!/bin/bash
echo "$(basename "$0") $*" >>"$RECORD"
if [ "$(basename "$0")" = apt-cache ]; then
    [ "$*" = "show release-library" ] && [ -n "${RELEASE_HAS_IT:-}" ]
fi
"""


def main():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        project = os.path.join(scratch, "project")
        shutil.copytree(os.path.join(SOURCE_DIR, "scripts"), os.path.join(project, "scripts"))
        lists = os.path.join(project, "scripts", "packages")
        for name in os.listdir(lists):
            os.remove(os.path.join(lists, name))
        with open(os.path.join(lists, "build.txt"), "w") as out:
            out.write(PACKAGE_LIST)
        empty_lists = os.path.join(scratch, "lists")
        os.mkdir(empty_lists)
        apt_config = os.path.join(scratch, "apt.conf")
        with open(apt_config, "w") as out:
            out.write(f'Dir::State::Lists "{empty_lists}/";\n')
        environment = dict(os.environ, APT_CONFIG=apt_config, LC_ALL="C")
        told = subprocess.run(
            ["bash", "-c", "source scripts/setup.sh; root_command $(missing_packages)"],
            cwd=project, env=environment, capture_output=True, text=True, timeout=60)
        message = told.stderr
        lines = message.split("\n")
        try:
            start = lines.index("Installing them needs root. As root, run:") + 2
            command = "\n".join(lines[start:lines.index("", start)])
        except ValueError:
            failures.append("no command for root in the message")
            command = ""
        if "no package lists" not in message:
            failures.append("the message does not say that apt has no package lists yet")
        if "release-package" not in message.split("Installing them needs root")[0]:
            failures.append("the message does not name what only some releases want")
        if not command.startswith("apt-get update &&\n"):
            failures.append("the command does not read the package lists first")

        stand_ins = os.path.join(scratch, "bin")
        os.mkdir(stand_ins)
        for tool in ("apt-get", "apt-cache"):
            with open(os.path.join(stand_ins, tool), "w") as out:
                out.write(STAND_IN)
            os.chmod(os.path.join(stand_ins, tool), 0o755)
        for release_has_it, release in ((True, "a release that has it"),
                                        (False, "a release without it")):
            record = os.path.join(scratch, "record-" + str(release_has_it))
            environment = dict(os.environ, PATH=stand_ins + ":" + os.environ["PATH"],
                               RECORD=record)
            if release_has_it:
                environment["RELEASE_HAS_IT"] = "1"
            ran = subprocess.run(["bash", "-c", command], env=environment,
                                 capture_output=True, text=True, timeout=60)
            calls = []
            if os.path.exists(record):
                with open(record) as recorded:
                    calls = [line.strip() for line in recorded]
            installs = [call for call in calls if call.startswith("apt-get install")]
            installed = " ".join(installs)
            if ran.returncode != 0:
                failures.append(f"on {release} the command exited with {ran.returncode}: "
                                f"{ran.stderr.strip()}")
            if not calls or calls[0] != "apt-get update":
                failures.append(f"on {release} the first call was not apt-get update: {calls}")
            if "plain-package" not in installed or "lean-package" not in installed:
                failures.append(f"on {release} not everything was installed: {installs}")
            if ("release-package" in installed) != release_has_it:
                failures.append(f"on {release} release-package was "
                                f"{'not ' if release_has_it else ''}installed: {installs}")
            if any("--no-install-recommends" not in call for call in installs
                   if "lean-package" in call or "release-package" in call):
                failures.append(f"on {release} a lean package came with its recommendations: "
                                f"{installs}")
            asked = "apt-cache show release-library"
            if asked not in calls or calls.index(asked) < calls.index("apt-get update"):
                failures.append(f"on {release} the condition was not asked after the update: {calls}")
    if failures:
        print("FAIL: " + "\nFAIL: ".join(failures))
        print("--- the message was:\n" + message)
        return 1
    print("PASS: one command for root reads the lists, then makes the release's choice:\n" + command)
    return 0


if __name__ == "__main__":
    sys.exit(main())
