#pragma once

#include <QObject>

class QWidget;

// Keeps a fixed-size window on Wayland in its normal state. A compositor may still configure it
// maximized or full screen (weston's keys for them, a title bar that asks for it), and then the
// window cannot stay as it is: Qt 6.4 answers with the window's fixed geometry, which weston takes
// for a protocol error that ends the program, and weston sends no new state when asked to make the
// window normal again; Qt 6.8 stretches the window over the screen. So the window paints nothing,
// and so commits nothing, from that moment, and maps anew in its normal state, at its fixed size,
// where the compositor places it. Installed on a shown window, whose native window it watches.
class NormalStateGuard : public QObject {
    Q_OBJECT

public:
    explicit NormalStateGuard(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mapAnew();

    QWidget &window;
    // Set from a remapping until the compositor has configured the window normal again, so that
    // one that insists on a state (a kiosk's full screen) is not fought for ever.
    bool remapped = false;
};
