#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct xcb_connection_t;

struct MapTiming {
    // From just before the process is spawned to the MapNotify of its window.
    double startupMs = 0;
    // Resident memory as soon as the window is mapped, and again after the settle time.
    double rssAtMapMiB = 0;
    double rssSettledMiB = 0;
};

// Starts a program on the X display named by DISPLAY and times it until the server maps its
// top-level window, watching the root window's MapNotify events; then ends the program.
class MapLauncher {
public:
    MapLauncher();
    ~MapLauncher();
    MapLauncher(const MapLauncher &) = delete;
    MapLauncher &operator=(const MapLauncher &) = delete;

    MapTiming launch(const std::string &program, std::chrono::milliseconds settle,
        std::chrono::milliseconds timeout);

private:
    bool ownsWindow(std::uint32_t window, int pid);

    xcb_connection_t *connection = nullptr;
    std::uint32_t root = 0;
    std::uint32_t pidAtom = 0;
};
