#pragma once

#include "accessibletext.h"

class OutputBox;

// The output box as assistive technology reads it: read-only text whose characters lie where the
// box paints them, selectable but not editable.
class AccessibleOutputBox : public AccessibleTextBox {
public:
    explicit AccessibleOutputBox(OutputBox *box);

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    // The box always shows its excerpt whole about its centre: there is nothing to scroll.
    void scrollToSubstring(int, int) override { }
    using AccessibleTextBox::text;

protected:
    QString content() const override;
    QList<int> lineStarts() const override { return { 0 }; }
    QList<int> paragraphStarts() const override { return { 0 }; }

private:
    OutputBox *box() const;
};
