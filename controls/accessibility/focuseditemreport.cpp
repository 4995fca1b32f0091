#include "focuseditemreport.h"

#include "focuseditem.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>

FocusedItemReport::FocusedItemReport(QAbstractItemView *view) : QObject(view), view(view)
{
    view->installEventFilter(this);
}

// Qt reports the view's focus after the view has handled the event; the current item follows it.
bool FocusedItemReport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view && event->type() == QEvent::FocusIn && QAccessible::isActive())
        QMetaObject::invokeMethod(this, &FocusedItemReport::report, Qt::QueuedConnection);
    return false;
}

void FocusedItemReport::report()
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *item = list ? focusedItem(view, list) : nullptr;
    if (!item)
        return;
    QAccessibleEvent focus(view, QAccessible::Focus);
    focus.setChild(list->indexOfChild(item));
    QAccessible::updateAccessibility(&focus);
}
