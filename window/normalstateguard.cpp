#include "normalstateguard.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates sizedByDesktop = Qt::WindowMaximized | Qt::WindowFullScreen;

// One answer to leave a state, one to take the size back, and one more for a desktop that answers
// the first with a size or state of its own; after that the desktop is let be, until it gives the
// window its size itself.
constexpr int mostAnswers = 3;

} // namespace

NormalStateGuard::NormalStateGuard(QWidget &window, Leaving leaving)
    : QObject(&window), window(window), fixedSize(window.maximumSize()), leaving(leaving)
{
    window.installEventFilter(this);
    if (QWindow *handle = window.windowHandle())
        handle->installEventFilter(this);
}

// The native window hears of every state and size that the desktop gives it, before the widget
// does.
bool NormalStateGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window) {
        // After the widget's background, before its own painting.
        if (event->type() == QEvent::Paint && window.size() != fixedSize)
            paintBackdrop();
        return false;
    }
    auto *handle = qobject_cast<QWindow *>(watched);
    if (!handle || !event->spontaneous())
        return false;
    if (event->type() == QEvent::WindowStateChange)
        stateChanged(*handle);
    else if (event->type() == QEvent::Resize)
        resized(*handle, static_cast<QResizeEvent *>(event)->size());
    return false;
}

bool NormalStateGuard::isSizedByDesktop(const QWindow &handle) const
{
    return handle.windowStates() & sizedByDesktop;
}

void NormalStateGuard::stateChanged(QWindow &handle)
{
    const Qt::WindowStates states = handle.windowStates();
    // Minimized, the window keeps its size; restored, it is as it was.
    if (states & Qt::WindowMinimized)
        return;
    if (states & sizedByDesktop) {
        if (answers >= mostAnswers)
            return;
        ++answers;
        if (leaving == Leaving::MapAnew) {
            window.setUpdatesEnabled(false);
            // Normal before the widget hears of it, and so when it shows again.
            handle.setWindowStates(states & ~sizedByDesktop);
            // Once Qt is done with the configuration that brought the state.
            QMetaObject::invokeMethod(this, &NormalStateGuard::mapAnew, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(this, &NormalStateGuard::leaveState, Qt::QueuedConnection);
        }
        return;
    }
    resized(handle, handle.size());
}

// Minimized too: KWin 6 gives a minimized window the size it last asked of it, which the window
// would otherwise show when restored.
void NormalStateGuard::resized(QWindow &handle, QSize size)
{
    if (isSizedByDesktop(handle))
        return;
    if (size == fixedSize) {
        answers = 0;
        return;
    }
    answer();
}

void NormalStateGuard::answer()
{
    if (answers >= mostAnswers)
        return;
    ++answers;
    QMetaObject::invokeMethod(this, &NormalStateGuard::restoreSize, Qt::QueuedConnection);
}

void NormalStateGuard::leaveState()
{
    QWindow *handle = window.windowHandle();
    if (!handle || !isSizedByDesktop(*handle))
        return;
    handle->setWindowStates(handle->windowStates() & ~sizedByDesktop);
}

void NormalStateGuard::restoreSize()
{
    QWindow *handle = window.windowHandle();
    if (!handle || handle->size() == fixedSize || isSizedByDesktop(*handle))
        return;
    // The native window's own size, which may differ from what the widget believes it has.
    handle->resize(fixedSize);
}

void NormalStateGuard::mapAnew()
{
    window.hide();
    // QtWayland 6.8 gives the window the size of a maximized or full-screen configuration although
    // its minimum and maximum sizes are equal (6.4 keeps them), and keeps that size when the window
    // maps anew; resized() would take it back afterwards, but the window maps at its size at once.
    window.resize(fixedSize);
    if (QWindow *handle = window.windowHandle())
        handle->resize(fixedSize);
    window.show();
    window.setUpdatesEnabled(true);
}

// Held larger by a desktop that insists, the window shows itself at its size in its top left
// corner, where its content is, and nothing but black beside it.
void NormalStateGuard::paintBackdrop()
{
    QPainter painter(&window);
    const QRegion outside = QRegion(window.rect()) - QRegion(QRect(QPoint(), fixedSize));
    for (const QRect &part : outside)
        painter.fillRect(part, Qt::black);
}
