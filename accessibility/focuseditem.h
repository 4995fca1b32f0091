#pragma once

class QAbstractItemView;
class QAccessibleInterface;

// The accessible interface of the view's current item while the view has the focus, found among
// the items that viewInterface (the view's own) offers by row and column; else null.
QAccessibleInterface *focusedItem(
    const QAbstractItemView *view, QAccessibleInterface *viewInterface);
