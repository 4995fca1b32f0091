#pragma once

class QWidget;

// How assistive technology meets the window's controls: the boxes' text through the program's
// own interfaces (AccessibleLineEdit, AccessibleOutputBox, AccessibleTextArea), and every
// control's interface wrapped for its role, states and relations (WrappedAccessible).
namespace Accessibility {

// Installs both, the wrapping after the text so that the text interfaces are wrapped too: in
// every window's constructor, before its widgets exist. Installing again changes nothing.
void install();

// controller (a button, an input box) is a controller for controlled (what it changes), and
// controlled is controlled by it.
void declareControl(QWidget *controller, QWidget *controlled);

} // namespace Accessibility
