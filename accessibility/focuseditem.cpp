#include "focuseditem.h"

#include <QAbstractItemView>
#include <QAccessibleInterface>

QAccessibleInterface *focusedItem(
    const QAbstractItemView *view, QAccessibleInterface *viewInterface)
{
    const QModelIndex current = view->currentIndex();
    QAccessibleTableInterface *table = viewInterface ? viewInterface->tableInterface() : nullptr;
    if (!view->hasFocus() || !current.isValid() || !table)
        return nullptr;
    return table->cellAt(current.row(), current.column());
}
