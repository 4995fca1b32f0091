/*
 * Puts a wrapper around the accessibility interface of windows, item views, line edits, output
 * boxes and buttons, which forwards most questions and corrects the role, state, focus, actions
 * and relations. Once install() has registered it, adjustedInterface() obtains the interface the
 * widget would otherwise have and wraps it, with beingWrapped keeping that inner request from
 * being wrapped again. declareControl() records which widget controls which as properties on both
 * widgets, and the wrapper reads them whenever its relations are asked for.
 */
#include "accessibletree.h"

#include "itemviewselection.h"
#include "outputbox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

namespace {

using Relations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;

// Names of dynamic properties. Each widget carries its own lists, so they vanish with it and no
// table has to be kept in step.
constexpr char controlsProperty[] = "ostrevanAccessibleControls";
constexpr char controllersProperty[] = "ostrevanAccessibleControllers";

// A widget without the property gives an empty list. An entry whose widget has been destroyed
// reads as null, which append() skips.
QList<QPointer<QWidget>> declared(const QWidget *widget, const char *property)
{
    return widget->property(property).value<QList<QPointer<QWidget>>>();
}

// The property holds a value, not a reference, so the list is read, extended and stored again.
void addDeclared(QWidget *widget, const char *property, QWidget *other)
{
    QList<QPointer<QWidget>> others = declared(widget, property);
    others.append(other);
    widget->setProperty(property, QVariant::fromValue(others));
}

class AdjustedAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // uniqueId() also registers the wrapped interface in Qt's cache if it is not there yet; the
    // destructor uses the id to find it again.
    AdjustedAccessible(QWidget *widget, QAccessibleInterface *wrapped)
        : widget(widget), wrapped(wrapped), wrappedId(QAccessible::uniqueId(wrapped))
    {
    }

    // The wrapped interface stays in Qt's cache, where nothing else points to it any more.
    ~AdjustedAccessible() override
    {
        // The cache may have dropped the wrapped interface already, so the pointer is compared
        // with what the id now stands for and not followed. Deleting without this test could free
        // it twice.
        if (QAccessible::accessibleInterface(wrappedId) == wrapped)
            QAccessible::deleteAccessibleInterface(wrappedId);
    }

    // The widget is tested first: once it is gone, the wrapped interface is not asked.
    bool isValid() const override { return widget && wrapped->isValid(); }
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
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The order matters: the wrapper answers for actions while it adds one of its own, then
        // the selection gets its turn, and what neither takes goes to the wrapped interface. When
        // no focus action is added, the wrapped actions are reached directly.
        if (type == QAccessible::ActionInterface && offersFocus())
            return static_cast<QAccessibleActionInterface *>(this);
        // Qt's own choice among a view's items refuses the items, whose parent is this wrapper.
        if (void *choice = selection.interface_cast(type))
            return choice;
        return wrapped->interface_cast(type);
    }

    // Qt's item views offer no action, so assistive technology could not move the focus there;
    // the wrapped interface's own actions stay as they are.
    QStringList actionNames() const override
    {
        QStringList names = wrappedActions() ? wrappedActions()->actionNames() : QStringList();
        if (offersFocus())
            names.append(setFocusAction());
        return names;
    }
    void doAction(const QString &actionName) override
    {
        // The window is activated first, because focus set in an inactive window takes effect only
        // when that window becomes active. If the wrapped interface has a focus action of its own,
        // offersFocus() is false and the request goes there.
        if (actionName == setFocusAction() && offersFocus()) {
            widget->activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
        } else if (wrappedActions()) {
            wrappedActions()->doAction(actionName);
        }
    }
    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        return wrappedActions() ? wrappedActions()->keyBindingsForAction(actionName)
                                : QStringList();
    }

    QAccessible::Role role() const override
    {
        // A top-level widget with the general Client role is reported as a window; a more specific
        // role, such as a dialog's, is kept.
        const QAccessible::Role role = wrapped->role();
        if (role == QAccessible::Client && widget && widget->isWindow())
            return QAccessible::Window;
        return role;
    }

    QAccessible::State state() const override
    {
        // An interface may report both flags at once; read-only wins, so that the text is not
        // announced as one to edit.
        QAccessible::State state = wrapped->state();
        if (state.readOnly)
            state.editable = false;
        return state;
    }

    // While a view has the focus, its current item is given as the focused child. Without a valid
    // current index or a table interface, the wrapped answer stands.
    QAccessibleInterface *focusChild() const override
    {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget.data())) {
            const QModelIndex current = view->currentIndex();
            QAccessibleTableInterface *table = wrapped->tableInterface();
            if (view->hasFocus() && current.isValid() && table)
                return table->cellAt(current.row(), current.column());
        }
        return wrapped->focusChild();
    }

    Relations relations(QAccessible::Relation match) const override
    {
        Relations relations;
        bool labelled = false;
        for (const auto &relation : wrapped->relations(match)) {
            // Qt's guesses from signal connections; the declared ones follow.
            if (relation.second == QAccessible::Controlled)
                continue;
            // Remembers whether a label was already reported, so that the search below does not
            // add the same one a second time.
            labelled = labelled || relation.second == QAccessible::Label;
            relations.append(relation);
        }
        // Covers a label whose buddy is this widget, looking among the direct children of the same
        // parent.
        if ((match & QAccessible::Label) && !labelled && widget && widget->parentWidget()) {
            for (QLabel *label :
                widget->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                if (label->buddy() == widget)
                    append(relations, label, QAccessible::Label);
            }
        }
        // After declareControl(a, b), a reports b as Controlled here, and b reports a as
        // Controller below.
        if (widget && (match & QAccessible::Controlled)) {
            for (const QPointer<QWidget> &controlled : declared(widget, controlsProperty))
                append(relations, controlled, QAccessible::Controlled);
        }
        if (widget && (match & QAccessible::Controller)) {
            for (const QPointer<QWidget> &controller : declared(widget, controllersProperty))
                append(relations, controller, QAccessible::Controller);
        }
        return relations;
    }

private:
    QAccessibleActionInterface *wrappedActions() const { return wrapped->actionInterface(); }

    // The focus action is added to an enabled widget that Tab can reach and that has no such
    // action yet. Qt::StrongFocus includes the Tab bit and passes; Qt::ClickFocus alone does not.
    bool offersFocus() const
    {
        return widget && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !(wrappedActions() && wrappedActions()->actionNames().contains(setFocusAction()));
    }

    static void append(Relations &relations, QWidget *other, QAccessible::Relation relation)
    {
        if (!other)
            return;
        if (QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(other))
            relations.append({ interface, relation });
    }

    // Becomes null when the widget is destroyed, which the interface may outlive for a while;
    // hence the tests before its use.
    QPointer<QWidget> widget;
    QAccessibleInterface *wrapped;
    QAccessible::Id wrappedId;
    // Must stay below widget and wrapped: members are initialised in order of declaration, and
    // this one reads both. For a widget that is not an item view it receives a null view.
    ItemViewSelection selection { qobject_cast<QAbstractItemView *>(widget.data()), wrapped };
};

bool isAdjusted(const QWidget *widget)
{
    return widget->isWindow() || qobject_cast<const QAbstractItemView *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const OutputBox *>(widget)
        || qobject_cast<const QAbstractButton *>(widget);
}

// Qt's factory hook is a plain function: the widget whose own interface is being made, so that the
// factory leaves that one to the others, is kept here while it is made.
QObject *beingWrapped = nullptr;

// Acts on the first, most derived name alone and declines the rest. It also declines the object
// being wrapped, without which the query below would call this function for the same widget
// without end.
QAccessibleInterface *adjustedInterface(const QString &className, QObject *object)
{
    // Asked once for each class of the object's hierarchy, most derived first.
    if (!object || !object->isWidgetType() || object == beingWrapped
        || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!isAdjusted(widget))
        return nullptr;
    // Making one interface can lead to making another, so the outer object is put back afterwards
    // instead of null.
    QObject *outer = beingWrapped;
    beingWrapped = object;
    QAccessibleInterface *wrapped = QAccessible::queryAccessibleInterface(object);
    beingWrapped = outer;
    return wrapped ? new AdjustedAccessible(widget, wrapped) : nullptr;
}

} // namespace

namespace AccessibleTree {

// Qt asks the factory installed last first. Removing it before installing moves it to that place
// even on a repeated call, and leaves it registered once.
void install()
{
    QAccessible::removeFactory(&adjustedInterface);
    QAccessible::installFactory(&adjustedInterface);
}

// Both widgets must exist, since each stores the other. Declaring the same pair twice lists it
// twice.
void declareControl(QWidget *controller, QWidget *controlled)
{
    addDeclared(controller, controlsProperty, controlled);
    addDeclared(controlled, controllersProperty, controller);
}

} // namespace AccessibleTree
