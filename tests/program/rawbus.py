"""Raw D-Bus calls on the accessibility bus to the program, as any program of the user's session
can make them, each with its limits: answered in time, and without keeping the program's
processor busy. Shared by the tests that call the window's objects with anything."""

import os
import time

from ownsession import PATIENCE, check

ATSPI = "org.a11y.atspi."
PROPERTIES = "org.freedesktop.DBus.Properties"
ROOT = "/org/a11y/atspi/accessible/root"
# What the sanitizers say when they find something; the program then ends.
SANITIZER_REPORTS = ("runtime error:", "AddressSanitizer", "LeakSanitizer",
                     "UndefinedBehaviorSanitizer", "SUMMARY: ")


class Bus:
    """Raw calls on the accessibility bus to one application, each with its time limit, and a
    limit on the processor time the program spends on it (busy_within, in seconds)."""

    def __init__(self, Gio, GLib, answer_within_ms, busy_within):
        self.Gio, self.GLib = Gio, GLib
        self.answer_within_ms, self.busy_within = answer_within_ms, busy_within
        session = Gio.bus_get_sync(Gio.BusType.SESSION)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), 0, int(PATIENCE * 1000),
                                    None).unpack()[0]
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.name = None
        self.program = None
        self.calls = 0
        self.last = None
        self.slowest = (0.0, None)

    def busy_seconds(self):
        """The processor time the program's threads have spent so far, to the nanosecond where
        the kernel keeps scheduler statistics, else to its clock tick."""
        total = 0
        try:
            for thread in os.listdir(f"/proc/{self.program}/task"):
                try:
                    with open(f"/proc/{self.program}/task/{thread}/schedstat",
                              encoding="ascii") as stat:
                        total += int(stat.read().split()[0])
                except FileNotFoundError:
                    pass
            return total / 1e9
        except FileNotFoundError:
            pass
        with open(f"/proc/{self.program}/stat", encoding="ascii") as stat:
            # The fields after the command's name, which is in parentheses.
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def call(self, path, interface, method, signature="", arguments=(), name=None):
        """The answer, or the error's D-Bus name for an error answer; fails on no answer in
        time, on a program gone from the bus and on a call that kept it busy too long."""
        GLib = self.GLib
        parameters = GLib.Variant(f"({signature})", tuple(arguments)) if signature else None
        started = self.busy_seconds() if self.program else 0.0
        what = f"{interface}.{method}({signature}){tuple(arguments)!r} on {path}"
        self.last = what
        try:
            if interface:
                reply = self.connection.call_sync(name or self.name, path, interface, method,
                                                  parameters, None, 0, self.answer_within_ms,
                                                  None)
                answer = reply.unpack()
            else:
                answer = self.without_interface(name or self.name, path, method, parameters)
        except GLib.Error as error:
            remote = self.Gio.DBusError.get_remote_error(error)
            check(remote, f"{what}: no answer within {self.answer_within_ms} ms: "
                  f"{error.message}")
            check(remote not in ("org.freedesktop.DBus.Error.NoReply",
                                 "org.freedesktop.DBus.Error.ServiceUnknown"),
                  f"{what}: the program left the bus without answering: {error.message}")
            answer = remote
        busy = self.busy_seconds() - started if self.program else 0.0
        self.calls += 1
        if busy > self.slowest[0]:
            self.slowest = (busy, what)
        check(busy < self.busy_within,
              f"{what} kept the program busy for {busy * 1000:.0f} ms of processor time")
        return answer

    def without_interface(self, name, path, method, parameters):
        """A call that names no interface, which D-Bus allows."""
        Gio = self.Gio
        message = Gio.DBusMessage.new_method_call(name, path, None, method)
        if parameters is not None:
            message.set_body(parameters)
        reply, _ = self.connection.send_message_with_reply_sync(
            message, Gio.DBusSendMessageFlags.NONE, self.answer_within_ms, None)
        reply.to_gerror()
        return reply.get_body().unpack() if reply.get_body() is not None else ()

    def get(self, path, interface, name):
        answer = self.call(path, PROPERTIES, "Get", "ss", (ATSPI + interface, name))
        return answer[0] if isinstance(answer, tuple) else None


class Accessible:
    def __init__(self, path, name, role, interfaces):
        self.path, self.name, self.role = path, name, role
        self.interfaces = [i[len(ATSPI):] for i in interfaces if i.startswith(ATSPI)]


def window_of(bus, caption=" Ostrevan"):
    """The program's bus name and the path of its window, whose name ends in caption, once it is
    on the bus."""
    registry = "org.a11y.atspi.Registry"
    for name, path in bus.call(ROOT, ATSPI + "Accessible", "GetChildren", name=registry)[0]:
        answer = bus.call(path, ATSPI + "Accessible", "GetChildren", name=name)
        for _, child in answer[0] if isinstance(answer, tuple) else []:
            bus.name = name
            if str(bus.get(child, "Accessible", "Name")).endswith(caption):
                return child
    bus.name = None
    return None


def wait_for_window(bus, process, caption=" Ostrevan"):
    """The path of the program's window, once the program has put it on the bus; its calls are
    then counted against the program's processor time."""
    bus.program = process.pid
    deadline = time.monotonic() + PATIENCE
    while True:
        check(process.poll() is None, "the program ended before its window came")
        check(time.monotonic() < deadline, "timed out waiting for the window on the bus")
        frame = window_of(bus, caption)
        if frame is not None:
            return frame
        time.sleep(0.05)


def every_object(bus, path):
    interfaces = bus.call(path, ATSPI + "Accessible", "GetInterfaces")[0]
    found = [Accessible(path, bus.get(path, "Accessible", "Name"),
                        bus.call(path, ATSPI + "Accessible", "GetRoleName")[0], interfaces)]
    for _, child in bus.call(path, ATSPI + "Accessible", "GetChildren")[0]:
        found.extend(every_object(bus, child))
    return found


def said_by_sanitizers(said):
    return [line for line in said.splitlines() if any(mark in line for mark in SANITIZER_REPORTS)]
