#include "mapwatcher.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <stdexcept>

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> own(Reply *reply)
{
    return { reply, &std::free };
}

} // namespace

MapWatcher::MapWatcher() : connection(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        throw std::runtime_error("cannot connect to the X display in DISPLAY");
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // New top-level windows show up as CreateNotify on the root window.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    static constexpr char pidName[] = "_NET_WM_PID";
    const auto atom = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof pidName - 1, pidName), nullptr));
    if (!atom)
        throw std::runtime_error("the X server does not answer");
    pidAtom = atom->atom;
}

MapWatcher::~MapWatcher()
{
    xcb_disconnect(connection);
}

void MapWatcher::reset()
{
    // A round trip first, so that every event the server has sent so far has arrived.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    while (xcb_generic_event_t *stale = xcb_poll_for_event(connection))
        std::free(stale);
}

bool MapWatcher::ownedBy(std::uint32_t window, qint64 pid)
{
    const auto property = own(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != sizeof(std::uint32_t))
        return false;
    std::uint32_t owner = 0;
    std::memcpy(&owner, xcb_get_property_value(property.get()), sizeof owner);
    return owner == pid;
}

void MapWatcher::follow(std::uint32_t window)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

std::optional<qint64> MapWatcher::waitForWindowOf(
    qint64 pid, const QElapsedTimer &clock, QDeadlineTimer deadline)
{
    pollfd server { xcb_get_file_descriptor(connection), POLLIN, 0 };
    while (!deadline.hasExpired()) {
        const auto event = own(xcb_poll_for_event(connection));
        if (!event) {
            if (xcb_connection_has_error(connection))
                throw std::runtime_error("the connection to the X display broke");
            poll(&server, 1, int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
            continue;
        }
        const qint64 now = clock.nsecsElapsed();
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event.get());
            if (created->parent != root || created->override_redirect)
                break;
            follow(created->window);
            // Mapped before the watch began: seen now, a little late.
            const auto attributes = own(xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, created->window), nullptr));
            if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED
                && ownedBy(created->window, pid))
                return clock.nsecsElapsed();
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event.get());
            if (!mapped->override_redirect && ownedBy(mapped->window, pid))
                return now;
            break;
        }
        }
    }
    return std::nullopt;
}
