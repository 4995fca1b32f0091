#include "accessibility.h"

#include "accessiblebusguard.h"
#include "accessiblelineedit.h"
#include "accessibleoutputbox.h"
#include "accessibletextarea.h"
#include "declaredcontrols.h"
#include "outputbox.h"
#include "wrappedaccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Qt asks an installed factory for the interface of each object by its class names, most derived
// first. Qt's factory API takes a plain function.
QAccessibleInterface *textInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("OutputBox"))
        return new AccessibleOutputBox(static_cast<OutputBox *>(object));
    if (className == QLatin1String("QLineEdit"))
        return new AccessibleLineEdit(static_cast<QLineEdit *>(object));
    if (className == QLatin1String("QPlainTextEdit"))
        return new AccessibleTextArea(static_cast<QPlainTextEdit *>(object));
    return nullptr;
}

bool isWrapped(const QWidget *widget)
{
    return widget->isWindow() || qobject_cast<const QAbstractItemView *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const OutputBox *>(widget)
        || qobject_cast<const QAbstractButton *>(widget);
}

// The widget whose own interface is being made, so that the wrapping factory leaves that one to
// the others, is kept here while it is made: the factory is a plain function.
QObject *beingWrapped = nullptr;

QAccessibleInterface *wrappedInterface(const QString &className, QObject *object)
{
    // Asked once for each class of the object's hierarchy, most derived first.
    if (!object || !object->isWidgetType() || object == beingWrapped
        || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!isWrapped(widget))
        return nullptr;
    QObject *outer = beingWrapped;
    beingWrapped = object;
    QAccessibleInterface *wrapped = QAccessible::queryAccessibleInterface(object);
    beingWrapped = outer;
    return wrapped ? new WrappedAccessible(widget, wrapped) : nullptr;
}

} // namespace

namespace Accessibility {

void install(QWidget *window)
{
    // Qt asks the factory installed last first.
    QAccessible::removeFactory(&wrappedInterface);
    QAccessible::removeFactory(&textInterface);
    QAccessible::installFactory(&textInterface);
    QAccessible::installFactory(&wrappedInterface);
    new AccessibleBusGuard(window);
}

void declareControl(QWidget *controller, QWidget *controlled)
{
    DeclaredControls::add(controller, controlled);
}

} // namespace Accessibility
