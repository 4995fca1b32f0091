#include "contextmenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>

namespace ContextMenu {

void open(QMenu *menu, const QContextMenuEvent *event)
{
    QAction *first = nullptr;
    for (QAction *action : menu->actions()) {
        const QString caption = action->text();
        if (const qsizetype tab = caption.indexOf(u'\t'); tab >= 0) {
            const QKeySequence shortcut
                = QKeySequence::fromString(caption.sliced(tab + 1), QKeySequence::NativeText);
            action->setText(caption.first(tab));
            if (!shortcut.isEmpty()) {
                // Only while the menu is open, where Qt makes an action's shortcut work.
                action->setShortcut(shortcut);
                action->setShortcutVisibleInContextMenu(true);
            }
        }
        if (!first && !action->isSeparator() && action->isEnabled() && action->isVisible())
            first = action;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    if (event->reason() == QContextMenuEvent::Keyboard && first)
        menu->setActiveAction(first);
}

} // namespace ContextMenu
