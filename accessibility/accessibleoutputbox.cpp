/*
 * Presents the output box as read-only, selectable text whose value and selection both come from
 * the box's read calls.
 */
#include "accessibleoutputbox.h"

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
        return box()->readText();
    return AccessibleTextBox::text(kind);
}

void AccessibleOutputBox::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // A negative start or a length of 0 or less leaves both offsets at 0; start 3 with length 4
    // gives 3 and 7.
    const int start = box()->readSelectionStart();
    const int length = box()->readSelectionLength();
    if (selectionIndex != 0 || start < 0 || length <= 0)
        return;
    *startOffset = start;
    *endOffset = start + length;
}

int AccessibleOutputBox::selectionCount() const
{
    return box()->readSelectionLength() > 0 ? 1 : 0;
}
