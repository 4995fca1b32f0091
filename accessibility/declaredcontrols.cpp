#include "declaredcontrols.h"

#include <QVariant>

namespace {

constexpr char controlsProperty[] = "ostrevanAccessibleControls";
constexpr char controllersProperty[] = "ostrevanAccessibleControllers";

QList<QPointer<QWidget>> declared(const QWidget *widget, const char *property)
{
    return widget->property(property).value<QList<QPointer<QWidget>>>();
}

void addDeclared(QWidget *widget, const char *property, QWidget *other)
{
    QList<QPointer<QWidget>> others = declared(widget, property);
    others.append(other);
    widget->setProperty(property, QVariant::fromValue(others));
}

} // namespace

namespace DeclaredControls {

void add(QWidget *controller, QWidget *controlled)
{
    addDeclared(controller, controlsProperty, controlled);
    addDeclared(controlled, controllersProperty, controller);
}

QList<QPointer<QWidget>> controlledBy(const QWidget *controller)
{
    return declared(controller, controlsProperty);
}

QList<QPointer<QWidget>> controllersOf(const QWidget *controlled)
{
    return declared(controlled, controllersProperty);
}

} // namespace DeclaredControls
