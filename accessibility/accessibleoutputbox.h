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

protected:
    QString content() const override { return box()->text(); }
    const PaintedLine &line() const override { return box()->paintedLine(); }
};
