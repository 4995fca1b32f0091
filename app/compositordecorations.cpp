#include "compositordecorations.h"

#include <wayland-client.h>

#include <cstring>

namespace {

void noteGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        *static_cast<bool *>(data) = true;
}

void forgetGlobal(void *, wl_registry *, uint32_t) { }

constexpr wl_registry_listener registryListener { noteGlobal, forgetGlobal };

} // namespace

// A connection of its own for the one question, so that nothing of Qt's connection is touched; it
// finds the compositor as Qt does, through WAYLAND_DISPLAY.
bool compositorDrawsTitleBars()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &offered);
    if (wl_display_roundtrip(display) < 0)
        offered = false;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}
