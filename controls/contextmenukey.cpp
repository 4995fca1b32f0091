#include "contextmenukey.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool opensTheMenu(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_F10
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

} // namespace

ContextMenuKey::ContextMenuKey(QWidget *widget) : QObject(widget) { }

void ContextMenuKey::install(QWidget *widget)
{
    widget->installEventFilter(new ContextMenuKey(widget));
}

bool ContextMenuKey::eventFilter(QObject *watched, QEvent *event)
{
    if (!opensTheMenu(event))
        return QObject::eventFilter(watched, event);
    // The key is the widget's before any shortcut of its window.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        auto *widget = static_cast<QWidget *>(watched);
        // Where Qt places a menu opened with the Menu key.
        const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
            static_cast<QKeyEvent *>(event)->modifiers());
        QCoreApplication::sendEvent(widget, &menu);
    }
    return true;
}
