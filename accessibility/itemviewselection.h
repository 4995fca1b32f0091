#pragma once

#include <QAccessible>
#include <QModelIndex>
#include <QPointer>

class QAbstractItemView;

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
using ItemChoice = QAccessibleSelectionInterface;
#else
// Qt 6.4 has no interface for a choice among items, and its bridge offers none on the
// accessibility bus; the program's guard on the bus offers it through this one.
class ItemChoice {
public:
    virtual ~ItemChoice() = default;
    virtual int selectedItemCount() const = 0;
    virtual QList<QAccessibleInterface *> selectedItems() const = 0;
    virtual bool isSelected(QAccessibleInterface *item) const = 0;
    virtual bool select(QAccessibleInterface *item) = 0;
    virtual bool unselect(QAccessibleInterface *item) = 0;
    virtual bool selectAll() = 0;
    virtual bool clear() = 0;
};
#endif

// The choice among an item view's items as switch access, voice control and scripts make it and
// read it back (AT-SPI's Selection), for an interface that wraps Qt's own for the view: Qt's
// accepts only items whose parent is its own interface, and a wrapped view's items have the
// wrapper for their parent. Choosing an item does what a click on it does: it becomes the current
// item, in a single-selection view the one selected. A view that must keep a selection (the
// speed list) is not emptied, and says so.
class ItemViewSelection : public ItemChoice {
public:
    // table is Qt's own interface for the view, which offers its items by row and column; no
    // view, no choice.
    ItemViewSelection(QAbstractItemView *view, QAccessibleInterface *table);

    // This, where the wrapping interface is asked for its choice among items and Qt has an
    // interface for it; else null.
    void *interface_cast(QAccessible::InterfaceType type);
    // Whether there is a choice to offer: a view whose items the table interface offers.
    bool isOffered() const;

    int selectedItemCount() const override;
    QList<QAccessibleInterface *> selectedItems() const override;
    bool isSelected(QAccessibleInterface *item) const override;
    bool select(QAccessibleInterface *item) override;
    bool unselect(QAccessibleInterface *item) override;
    bool selectAll() override;
    bool clear() override;

private:
    // The item's index in the view's model; invalid for anything that is not one of its items.
    QModelIndex indexOf(QAccessibleInterface *item) const;

    QPointer<QAbstractItemView> view;
    QAccessibleInterface *table;
};
