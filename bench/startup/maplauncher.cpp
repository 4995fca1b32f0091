#include "maplauncher.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double residentMiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    throw std::runtime_error("no VmRSS for process " + std::to_string(pid));
}

int spawnQuietly(const std::string &program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = program;
    char *argv[] = { path.data(), nullptr };
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    return pid;
}

void endProcess(int pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

MapLauncher::MapLauncher()
{
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        throw std::runtime_error("cannot connect to the X display in DISPLAY");
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    static constexpr char pidName[] = "_NET_WM_PID";
    const ReplyPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof pidName - 1, pidName), nullptr),
        &std::free);
    if (!atom)
        throw std::runtime_error("the X server does not answer");
    pidAtom = atom->atom;
}

MapLauncher::~MapLauncher()
{
    xcb_disconnect(connection);
}

bool MapLauncher::ownsWindow(std::uint32_t window, int pid)
{
    const ReplyPtr<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!property || xcb_get_property_value_length(property.get()) != sizeof(std::uint32_t))
        return false;
    std::uint32_t owner = 0;
    std::memcpy(&owner, xcb_get_property_value(property.get()), sizeof owner);
    return owner == static_cast<std::uint32_t>(pid);
}

MapTiming MapLauncher::launch(
    const std::string &program, std::chrono::milliseconds settle, std::chrono::milliseconds timeout)
{
    // Events from an earlier program must not be taken for this one's.
    while (xcb_generic_event_t *stale = xcb_poll_for_event(connection))
        std::free(stale);

    const Clock::time_point started = Clock::now();
    const int pid = spawnQuietly(program);
    const Clock::time_point deadline = started + timeout;

    pollfd server { xcb_get_file_descriptor(connection), POLLIN, 0 };
    while (Clock::now() < deadline) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
            xcb_poll_for_event(connection), &std::free);
        if (!event) {
            if (xcb_connection_has_error(connection))
                break;
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            poll(&server, 1, static_cast<int>(std::max<long>(1, left.count())));
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const Clock::time_point mapped = Clock::now();
        const auto *notify = reinterpret_cast<const xcb_map_notify_event_t *>(event.get());
        if (notify->override_redirect || !ownsWindow(notify->window, pid))
            continue;

        MapTiming timing;
        timing.startupMs = std::chrono::duration<double, std::milli>(mapped - started).count();
        timing.rssAtMapMiB = residentMiB(pid);
        usleep(static_cast<useconds_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(settle).count()));
        timing.rssSettledMiB = residentMiB(pid);
        endProcess(pid);
        return timing;
    }
    endProcess(pid);
    throw std::runtime_error(program + " mapped no window in time");
}
