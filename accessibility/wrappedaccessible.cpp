#include "wrappedaccessible.h"

#include "declaredcontrols.h"
#include "focuseditem.h"

#include <QAbstractItemView>
#include <QLabel>

namespace {

using Relations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;

void append(Relations &relations, QWidget *other, QAccessible::Relation relation)
{
    if (!other)
        return;
    if (QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(other))
        relations.append({ interface, relation });
}

} // namespace

WrappedAccessible::WrappedAccessible(QWidget *widget, QAccessibleInterface *wrapped)
    : widget(widget), wrapped(wrapped), wrappedId(QAccessible::uniqueId(wrapped)),
      selection(qobject_cast<QAbstractItemView *>(widget), wrapped)
{
}

WrappedAccessible::~WrappedAccessible()
{
    if (QAccessible::accessibleInterface(wrappedId) == wrapped)
        QAccessible::deleteAccessibleInterface(wrappedId);
}

bool WrappedAccessible::isValid() const
{
    return widget && wrapped->isValid();
}

void *WrappedAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface && offersFocus())
        return static_cast<QAccessibleActionInterface *>(this);
    // Qt's own choice among a view's items refuses the items, whose parent is this wrapper.
    if (void *choice = selection.interface_cast(type))
        return choice;
    return wrapped->interface_cast(type);
}

// Qt's item views offer no action, so assistive technology could not move the focus there; the
// wrapped interface's own actions stay as they are.
QStringList WrappedAccessible::actionNames() const
{
    QStringList names = wrappedActions() ? wrappedActions()->actionNames() : QStringList();
    if (offersFocus())
        names.append(setFocusAction());
    return names;
}

void WrappedAccessible::doAction(const QString &actionName)
{
    if (actionName == setFocusAction() && offersFocus()) {
        widget->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
    } else if (wrappedActions()) {
        wrappedActions()->doAction(actionName);
    }
}

QStringList WrappedAccessible::keyBindingsForAction(const QString &actionName) const
{
    return wrappedActions() ? wrappedActions()->keyBindingsForAction(actionName) : QStringList();
}

QAccessible::Role WrappedAccessible::role() const
{
    const QAccessible::Role role = wrapped->role();
    if (role == QAccessible::Client && widget && widget->isWindow())
        return QAccessible::Window;
    return role;
}

QAccessibleInterface *WrappedAccessible::focusChild() const
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget.data()))
        if (QAccessibleInterface *item = focusedItem(view, wrapped))
            return item;
    return wrapped->focusChild();
}

Relations WrappedAccessible::relations(QAccessible::Relation match) const
{
    Relations relations;
    bool labelled = false;
    for (const auto &relation : wrapped->relations(match)) {
        // Qt's guesses from signal connections; the declared ones follow.
        if (relation.second == QAccessible::Controlled)
            continue;
        labelled = labelled || relation.second == QAccessible::Label;
        relations.append(relation);
    }
    if ((match & QAccessible::Label) && !labelled && widget && widget->parentWidget()) {
        for (QLabel *label :
            widget->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == widget)
                append(relations, label, QAccessible::Label);
        }
    }
    if (widget && (match & QAccessible::Controlled)) {
        for (const QPointer<QWidget> &controlled : DeclaredControls::controlledBy(widget))
            append(relations, controlled, QAccessible::Controlled);
    }
    if (widget && (match & QAccessible::Controller)) {
        for (const QPointer<QWidget> &controller : DeclaredControls::controllersOf(widget))
            append(relations, controller, QAccessible::Controller);
    }
    return relations;
}

bool WrappedAccessible::offersFocus() const
{
    return widget && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
        && !(wrappedActions() && wrappedActions()->actionNames().contains(setFocusAction()));
}
