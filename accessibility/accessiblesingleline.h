#pragma once

#include "accessibletextbox.h"
#include "paintedline.h"

#include <algorithm>

// The selection, the cursor and the painted characters of a box of one line, for either kind the
// window has: Qt's line edit (the input) and the output box, which offer the same calls for them.
template <typename Box> class AccessibleSingleLine : public AccessibleTextBox {
public:
    explicit AccessibleSingleLine(Box *box) : AccessibleTextBox(box, QAccessible::EditableText) { }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = *startOffset + box()->selectionLength();
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    // Any offsets, from anyone: both ends are brought into the text first, so that neither the
    // length between them nor the box's own start + length can overflow.
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const int length = characterCount();
        startOffset = std::clamp(startOffset, 0, length);
        endOffset = std::clamp(endOffset, 0, length);
        box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        box()->setCursorPosition(std::clamp(position, 0, characterCount()));
    }

    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset > characterCount())
            return {};
        return line().characterBox(offset).translated(box()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return line().characterAt(box()->mapFromGlobal(QPointF(point)));
    }
    using AccessibleTextBox::text;

protected:
    Box *box() const { return static_cast<Box *>(widget()); }
    // The box's text laid out and placed as the box paints it.
    virtual const PaintedLine &line() const = 0;
    QList<int> lineStarts() const override { return { 0 }; }
    QList<int> paragraphStarts() const override { return { 0 }; }
};
