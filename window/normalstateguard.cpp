#include "normalstateguard.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates sizedByCompositor = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

NormalStateGuard::NormalStateGuard(QWidget &window) : QObject(&window), window(window)
{
    if (QWindow *handle = window.windowHandle())
        handle->installEventFilter(this);
}

// The native window hears of every state that the compositor configures, before the widget does.
bool NormalStateGuard::eventFilter(QObject *watched, QEvent *event)
{
    auto *handle = qobject_cast<QWindow *>(watched);
    if (!handle || event->type() != QEvent::WindowStateChange || !event->spontaneous())
        return false;
    const Qt::WindowStates states = handle->windowStates();
    if (!(states & sizedByCompositor)) {
        remapped = false;
        return false;
    }
    if (remapped)
        return false;
    remapped = true;
    window.setUpdatesEnabled(false);
    // Normal before the widget hears of it, and so when it shows again.
    handle->setWindowStates(states & ~sizedByCompositor);
    // Once Qt is done with the configuration that brought the state.
    QMetaObject::invokeMethod(this, &NormalStateGuard::mapAnew, Qt::QueuedConnection);
    return false;
}

void NormalStateGuard::mapAnew()
{
    window.hide();
    window.show();
    window.setUpdatesEnabled(true);
}
