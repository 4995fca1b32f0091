#pragma once

#include <QObject>
#include <QSize>

class QEvent;
class QWidget;
class QWindow;

// Keeps a fixed-size top-level window in its normal state and at its size, whatever the window
// manager, the compositor or another program asks of it: maximized (or in one direction), full
// screen, tiled, resized. Each such request is answered by asking for the normal state and the
// window's size back; a desktop that insists keeps the window so until it lets go, and the window
// then shows itself at its size in its corner with black around it, nothing stretched. A desktop
// that asks again and again is answered a few times, then let be, so that the two never fight.
// Installed on a shown window, whose native window it watches.
class NormalStateGuard : public QObject {
    Q_OBJECT

public:
    // How the window leaves a state that the desktop gave it.
    enum class Leaving {
        // The window manager hears the window ask for its normal state (X11).
        AskForNormal,
        // The window maps anew, in its normal state (Wayland): weston answers a request to leave
        // the maximized state with no new state, and while maximized Qt 6.4 commits the window's
        // fixed size, which weston takes for a protocol error that ends the program.
        MapAnew,
    };
    Q_ENUM(Leaving)

    NormalStateGuard(QWidget &window, Leaving leaving);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stateChanged(QWindow &handle);
    void resized(QWindow &handle, QSize size);
    void answer();
    void leaveState();
    void mapAnew();
    void restoreSize();
    void paintBackdrop();
    bool isSizedByDesktop(const QWindow &handle) const;

    QWidget &window;
    const QSize fixedSize;
    const Leaving leaving;
    // Answers given since the window was last normal at its size. A desktop that insists answers
    // each with its own size or state again, never the window's (a kiosk's full screen, a tiling
    // window manager), and is not fought for ever.
    int answers = 0;
};
