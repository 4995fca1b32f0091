#pragma once

#include <QAccessible>
#include <QModelIndex>
#include <QPointer>

class QAbstractItemView;

// The choice among an item view's items as switch access, voice control and scripts make it and
// read it back (AT-SPI's Selection), for an interface that wraps Qt's own for the view: Qt's
// accepts only items whose parent is its own interface, and a wrapped view's items have the
// wrapper for their parent. Choosing an item does what a click on it does: it becomes the current
// item, in a single-selection view the one selected. A view that must keep a selection (the
// speed list) is not emptied, and says so.
//
// Qt's accessibility bridge offers the choice from Qt 6.5 on; Qt 6.4's has none to offer, and
// there this offers nothing.
class ItemViewSelection
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    : public QAccessibleSelectionInterface
#endif
{
public:
    // table is Qt's own interface for the view, which offers its items by row and column; no
    // view, no choice.
    ItemViewSelection(QAbstractItemView *view, QAccessibleInterface *table);

    // This, where the wrapping interface is asked for its choice among items; else null.
    void *interface_cast(QAccessible::InterfaceType type);

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    int selectedItemCount() const override;
    QList<QAccessibleInterface *> selectedItems() const override;
    bool isSelected(QAccessibleInterface *item) const override;
    bool select(QAccessibleInterface *item) override;
    bool unselect(QAccessibleInterface *item) override;
    bool selectAll() override;
    bool clear() override;
#endif

private:
    // The item's index in the view's model; invalid for anything that is not one of its items.
    QModelIndex indexOf(QAccessibleInterface *item) const;

    QPointer<QAbstractItemView> view;
    QAccessibleInterface *table;
};
