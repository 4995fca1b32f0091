#pragma once

class QWidget;

// How assistive technology meets the window's controls: the boxes' text through the program's
// own interfaces (AccessibleLineEdit, AccessibleOutputBox, AccessibleTextArea), and every
// control's interface wrapped for its role, states and relations (WrappedAccessible).
namespace Accessibility {

// Installs both, the wrapping after the text so that the text interfaces are wrapped too, and
// puts a guard (AccessibleBusGuard) between the accessibility bus and Qt's bridge to it for as
// long as window lives: in the window's constructor, before its widgets exist. Installing the
// interfaces again changes nothing.
void install(QWidget *window);

// controller (a button, an input box) is a controller for controlled (what it changes), and
// controlled is controlled by it.
void declareControl(QWidget *controller, QWidget *controlled);

} // namespace Accessibility
