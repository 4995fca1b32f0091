#include "windowonscreen.h"

#include "compositordecorations.h"
#include "normalstateguard.h"

#include <QGuiApplication>

namespace {

bool isWaylandPlatform()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

WindowOnScreen::WindowOnScreen(QWidget &window) : window(window)
{
    const bool wayland = isWaylandPlatform();
    if (wayland && !compositorDrawsTitleBars())
        frame.emplace(window);
    topLevel().show();
    new NormalStateGuard(topLevel(),
        wayland ? NormalStateGuard::Leaving::MapAnew : NormalStateGuard::Leaving::AskForNormal);
}
