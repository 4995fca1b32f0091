#pragma once

#include "titledframe.h"

#include <optional>

class QWidget;

// Shows the window as the window system needs it. On X11, and on a Wayland compositor that draws
// title bars itself, the window is shown as it is; on one that leaves them to the program, inside
// a frame with a title bar of its own, since Qt's offers minimize and maximize. Everywhere it is
// kept in its normal state and at its size (NormalStateGuard).
class WindowOnScreen {
public:
    explicit WindowOnScreen(QWidget &window);

    // The top-level window that the desktop shows: the frame, or the window itself.
    QWidget &topLevel() { return frame ? *frame : window; }

private:
    QWidget &window;
    std::optional<TitledFrame> frame;
};
