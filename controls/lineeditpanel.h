#pragma once

#include <QStyleOptionFrame>

class QWidget;

// What a line edit tells its style about its panel when it paints, which keeps to itself: for Qt's
// line edit, and for a box that paints as one (the output box).
namespace LineEditPanel {

QStyleOptionFrame option(const QWidget *box, bool hasFrame, bool readOnly);

// Where the style puts the line edit's text: its contents within the frame.
QRect contents(const QWidget *box, bool hasFrame, bool readOnly);

} // namespace LineEditPanel
