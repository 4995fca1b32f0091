#pragma once

#include "accessibletext.h"
#include "outputbox.h"

// The output box as assistive technology reads it: read-only text whose characters lie where the
// box paints them, selectable but not editable.
class AccessibleOutputBox : public AccessibleLine<OutputBox> {
public:
    explicit AccessibleOutputBox(OutputBox *box) : AccessibleLine<OutputBox>(box) { }

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    // The box always shows its excerpt whole about its centre: there is nothing to scroll.
    void scrollToSubstring(int, int) override { }
    using AccessibleTextBox::text;

protected:
    QString content() const override { return box()->text(); }
    void layOut(QTextLayout &layout, QPointF &origin) const override
    {
        box()->layOut(layout, origin);
    }
};
