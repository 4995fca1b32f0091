#pragma once

#include "itemviewselection.h"

#include <QAccessibleInterface>
#include <QPointer>

class QWidget;

// What a screen reader is told about one of the window's controls beyond what its own accessible
// interface says: a top-level widget is a frame, not a filler; an item view is labelled by the
// label whose buddy it is, offers to take the focus, and its focused child is its current item;
// and a control is the controller of what the program declares it controls
// (Accessibility::declareControl), not of whatever receives its signals (Qt reports every receiver
// of a control's main signal as controlled by it, the whole window for a handler connected there).
//
// It wraps the interface that Qt, or a factory installed before, made for the control:
// everything else (texts, actions, text and table interfaces) is the wrapped interface's.
class WrappedAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    WrappedAccessible(QWidget *widget, QAccessibleInterface *wrapped);
    // The wrapped interface stays in Qt's cache, where nothing else points to it any more.
    ~WrappedAccessible() override;

    bool isValid() const override;
    QObject *object() const override { return wrapped->object(); }
    QWindow *window() const override { return wrapped->window(); }
    QAccessibleInterface *childAt(int x, int y) const override { return wrapped->childAt(x, y); }
    QAccessibleInterface *parent() const override { return wrapped->parent(); }
    QAccessibleInterface *child(int index) const override { return wrapped->child(index); }
    int childCount() const override { return wrapped->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return wrapped->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return wrapped->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { wrapped->setText(t, text); }
    QRect rect() const override { return wrapped->rect(); }
    QColor foregroundColor() const override { return wrapped->foregroundColor(); }
    QColor backgroundColor() const override { return wrapped->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    QAccessible::Role role() const override;
    QAccessible::State state() const override { return wrapped->state(); }
    QAccessibleInterface *focusChild() const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;

private:
    QAccessibleActionInterface *wrappedActions() const { return wrapped->actionInterface(); }
    bool offersFocus() const;

    QPointer<QWidget> widget;
    QAccessibleInterface *wrapped;
    QAccessible::Id wrappedId;
    ItemViewSelection selection;
};
