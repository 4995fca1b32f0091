#pragma once

#include "accessiblesingleline.h"
#include "outputbox.h"

// The output box as assistive technology reads it: read-only text whose characters lie where the
// box paints them, selectable but not editable.
class AccessibleOutputBox : public AccessibleSingleLine<OutputBox> {
public:
    explicit AccessibleOutputBox(OutputBox *box) : AccessibleSingleLine<OutputBox>(box) { }

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    // The box places its line about its centre itself, cutting a wide excerpt at both ends:
    // there is nothing to scroll to.
    void scrollToSubstring(int, int) override { }
    using AccessibleTextBox::text;

    // What the box gives its readers (OutputBox::readText), not what it shows this instant.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    int cursorPosition() const override { return box()->readCursorPosition(); }

protected:
    QString content() const override { return box()->readText(); }
    const PaintedLine &line() const override { return box()->readLine(); }
};
