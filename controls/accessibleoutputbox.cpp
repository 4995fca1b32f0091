#include "accessibleoutputbox.h"

#include "outputbox.h"
#include "paintedline.h"

#include <QTextLayout>

AccessibleOutputBox::AccessibleOutputBox(OutputBox *box)
    : AccessibleTextBox(box, QAccessible::EditableText)
{
}

OutputBox *AccessibleOutputBox::box() const
{
    return static_cast<OutputBox *>(widget());
}

QAccessible::State AccessibleOutputBox::state() const
{
    QAccessible::State state = AccessibleTextBox::state();
    state.readOnly = true;
    state.selectableText = true;
    return state;
}

QString AccessibleOutputBox::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return box()->text();
    return AccessibleTextBox::text(kind);
}

QString AccessibleOutputBox::content() const
{
    return box()->text();
}

void AccessibleOutputBox::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !box()->hasSelectedText())
        return;
    *startOffset = box()->selectionStart();
    *endOffset = *startOffset + box()->selectionLength();
}

int AccessibleOutputBox::selectionCount() const
{
    return box()->hasSelectedText() ? 1 : 0;
}

void AccessibleOutputBox::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleOutputBox::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        box()->deselect();
}

void AccessibleOutputBox::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        box()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleOutputBox::cursorPosition() const
{
    return box()->cursorPosition();
}

void AccessibleOutputBox::setCursorPosition(int position)
{
    box()->setCursorPosition(position);
}

QRect AccessibleOutputBox::characterRect(int offset) const
{
    if (offset < 0 || offset > characterCount())
        return {};
    QTextLayout layout;
    QPointF origin;
    box()->layOut(layout, origin);
    return PaintedLine::characterBox(layout, origin, offset)
        .translated(box()->mapToGlobal(QPoint(0, 0)));
}

int AccessibleOutputBox::offsetAtPoint(const QPoint &point) const
{
    QTextLayout layout;
    QPointF origin;
    box()->layOut(layout, origin);
    return PaintedLine::characterAt(layout, origin, box()->mapFromGlobal(QPointF(point)));
}
