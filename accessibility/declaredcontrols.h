#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// What the program declares each control to change, kept on the widgets themselves.
namespace DeclaredControls {

// controller (a button, an input box) changes controlled.
void add(QWidget *controller, QWidget *controlled);

QList<QPointer<QWidget>> controlledBy(const QWidget *controller);
QList<QPointer<QWidget>> controllersOf(const QWidget *controlled);

} // namespace DeclaredControls
