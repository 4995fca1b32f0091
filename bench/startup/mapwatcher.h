#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// Watches the X display in DISPLAY for the top-level window of one process being mapped. It
// follows the client's own window, not whatever the root window sees mapped: a window manager
// reparents the client into a frame of its own and maps that frame, whose MapNotify is the only
// one the root window gets, while without a window manager the client's window is mapped as a
// child of the root. Either way the client window gets its own MapNotify.
class MapWatcher {
public:
    MapWatcher();
    ~MapWatcher();
    MapWatcher(const MapWatcher &) = delete;
    MapWatcher &operator=(const MapWatcher &) = delete;

    // Forgets what happened before, so that an earlier program's windows are not taken for the
    // next one's.
    void reset();
    // The time on clock when the first window whose _NET_WM_PID is pid got mapped; nothing if
    // the deadline passes first.
    std::optional<qint64> waitForWindowOf(
        qint64 pid, const QElapsedTimer &clock, QDeadlineTimer deadline);

private:
    bool ownedBy(std::uint32_t window, qint64 pid);
    void follow(std::uint32_t window);

    xcb_connection_t *connection = nullptr;
    std::uint32_t root = 0;
    std::uint32_t pidAtom = 0;
};
