/*
 * Answers questions about a plain text edit's text, lines, selection and geometry from its
 * document and text cursor, keeping no copy between calls. Offsets are document positions, in
 * which a paragraph break counts as one character, like the newline in the plain text. Changes to
 * the cursor or selection are made on a separate QTextCursor and take effect when it is set on the
 * widget.
 */
#include "accessibletextarea.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>

AccessibleTextArea::AccessibleTextArea(QPlainTextEdit *area)
    : AccessibleTextBox(area, QAccessible::EditableText)
{
}

QPlainTextEdit *AccessibleTextArea::area() const
{
    return static_cast<QPlainTextEdit *>(widget());
}

QAccessible::State AccessibleTextArea::state() const
{
    QAccessible::State state = AccessibleTextBox::state();
    if (area()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString AccessibleTextArea::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return content();
    return AccessibleTextBox::text(kind);
}

QString AccessibleTextArea::content() const
{
    return area()->toPlainText();
}

QList<int> AccessibleTextArea::lineStarts() const
{
    QList<int> starts;
    for (QTextBlock block = area()->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        // A block that has not been laid out has no lines yet, so it counts as one line starting
        // at its first character.
        if (!layout || layout->lineCount() == 0) {
            starts << block.position();
            continue;
        }
        // textStart counts from the start of the block: a block at 10 that wraps after 8
        // characters gives 10 and 18.
        for (int i = 0; i < layout->lineCount(); ++i)
            starts << block.position() + layout->lineAt(i).textStart();
    }
    return starts;
}

QList<int> AccessibleTextArea::paragraphStarts() const
{
    QList<int> starts;
    for (QTextBlock block = area()->document()->begin(); block.isValid(); block = block.next())
        starts << block.position();
    return starts;
}

void AccessibleTextArea::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = area()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

int AccessibleTextArea::selectionCount() const
{
    return area()->textCursor().hasSelection() ? 1 : 0;
}

void AccessibleTextArea::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleTextArea::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    // textCursor() returns a copy, so the widget keeps its selection until the copy is set back.
    QTextCursor cursor = area()->textCursor();
    cursor.clearSelection();
    area()->setTextCursor(cursor);
}

void AccessibleTextArea::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int length = characterCount();
    QTextCursor cursor = area()->textCursor();
    // The first call places the anchor and the second moves only the cursor. In a text of length
    // 5, offsets 2 and 9 select from 2 to 5; an end before the start selects backwards.
    cursor.setPosition(std::clamp(startOffset, 0, length));
    cursor.setPosition(std::clamp(endOffset, 0, length), QTextCursor::KeepAnchor);
    area()->setTextCursor(cursor);
}

int AccessibleTextArea::cursorPosition() const
{
    return area()->textCursor().position();
}

void AccessibleTextArea::setCursorPosition(int position)
{
    QTextCursor cursor = area()->textCursor();
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    area()->setTextCursor(cursor);
}

QRect AccessibleTextArea::characterRect(int offset) const
{
    const int length = characterCount();
    // The offset just past the last character is allowed and gives a box of no width, where the
    // cursor would stand.
    if (offset < 0 || offset > length)
        return {};
    QTextCursor cursor(area()->document());
    cursor.setPosition(offset);
    const QRect at = area()->cursorRect(cursor);
    QRect box(at.x(), at.y(), 0, at.height());
    if (offset < length) {
        cursor.movePosition(QTextCursor::NextCharacter);
        // QRect's right edge is its last pixel, hence the 1 taken off below: from x 10 to a next
        // character at 18, right is 17 and the width 8.
        const QRect next = area()->cursorRect(cursor);
        // Up to the next character on the same line, or to the end of the line's last one.
        if (next.y() == at.y())
            box.setRight(next.x() - 1);
        else
            box.setWidth(QFontMetrics(area()->font()).horizontalAdvance(text(offset, offset + 1)));
    }
    // cursorRect() works in the viewport's coordinates, so the viewport does the mapping and not
    // the widget around it.
    return box.translated(area()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int AccessibleTextArea::offsetAtPoint(const QPoint &point) const
{
    // In floating point: a point from outside may lie anywhere in the integers' range.
    const QPointF inViewport = area()->viewport()->mapFromGlobal(QPointF(point));
    // cursorForPosition() gives the nearest character even for a point outside, so such points are
    // answered with -1 first.
    if (!QRectF(area()->viewport()->rect()).contains(inViewport))
        return -1;
    return area()->cursorForPosition(inViewport.toPoint()).position();
}

void AccessibleTextArea::scrollToSubstring(int startIndex, int endIndex)
{
    // The end is brought into view before the start, so the start stays visible when both do not
    // fit. The cursor is left at the start, and any selection is dropped.
    QTextCursor cursor(area()->document());
    cursor.setPosition(std::clamp(endIndex, 0, characterCount()));
    area()->setTextCursor(cursor);
    area()->ensureCursorVisible();
    cursor.setPosition(std::clamp(startIndex, 0, characterCount()));
    area()->setTextCursor(cursor);
    area()->ensureCursorVisible();
}
