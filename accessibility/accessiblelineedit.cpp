#include "accessiblelineedit.h"

#include "colouremojiinput.h"
#include "lineeditpanel.h"

#include <QStyle>

#include <algorithm>

namespace {

// The line edit's cursor rectangle starts this far left of the cursor.
constexpr int lineEditCursorLeftReach = 5;

} // namespace

AccessibleLineEdit::AccessibleLineEdit(QLineEdit *box) : AccessibleSingleLine<QLineEdit>(box) { }

void *AccessibleLineEdit::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::EditableTextInterface)
        return box()->isReadOnly() ? nullptr
                                   : static_cast<QAccessibleEditableTextInterface *>(this);
    return AccessibleTextBox::interface_cast(type);
}

QAccessible::State AccessibleLineEdit::state() const
{
    QAccessible::State state = AccessibleTextBox::state();
    if (box()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    state.selectableText = true;
    if (box()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    return state;
}

QString AccessibleLineEdit::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return box()->echoMode() == QLineEdit::Normal ? box()->text() : box()->displayText();
    return AccessibleTextBox::text(kind);
}

void AccessibleLineEdit::setText(QAccessible::Text kind, const QString &text)
{
    if (kind == QAccessible::Value)
        replaceText(0, characterCount(), text);
    else
        AccessibleTextBox::setText(kind, text);
}

QString AccessibleLineEdit::content() const
{
    return box()->echoMode() == QLineEdit::Normal ? box()->text() : QString();
}

const PaintedLine &AccessibleLineEdit::line() const
{
    if (!holding || !laidWhileHeld) {
        layOut(laid);
        laidWhileHeld = holding;
    }
    return laid;
}

void AccessibleLineEdit::holdLayout(bool hold)
{
    holding = hold;
    laidWhileHeld = false;
}

void AccessibleLineEdit::layOut(PaintedLine &line) const
{
    // Its text on one line, in the direction of the text unless the box was given one, 2 pixels
    // inside its contents on either side, and centred horizontally while the text fits.
    const QLineEdit *edit = box();
    const QString shown = edit->displayText();
    const Qt::LayoutDirection direction = edit->testAttribute(Qt::WA_SetLayoutDirection)
        ? edit->layoutDirection()
        : (shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    line.layOut(shown, edit->font(), direction, ColourEmojiInput::formatsOf(edit));

    const QRect contents = LineEditPanel::contents(edit, edit->hasFrame(), edit->isReadOnly())
                               .marginsRemoved(edit->textMargins());
    const QRect room = contents.adjusted(
        PaintedLine::lineEditSideMargin, 0, -PaintedLine::lineEditSideMargin, 0);
    const int widthUsed = qRound(line.width()) + 1;
    const Qt::Alignment alignment
        = QStyle::visualAlignment(direction, edit->alignment()) & Qt::AlignHorizontal_Mask;
    int scrolled = 0;
    if (widthUsed <= room.width()) {
        if (alignment & Qt::AlignRight)
            scrolled = widthUsed - room.width() + 1;
        else if (alignment & Qt::AlignHCenter)
            scrolled = (widthUsed - room.width()) / 2;
    } else {
        // Wider than the box, the text is scrolled to keep the cursor in view, as far as the
        // box last painted it; the cursor rectangle it reports tells how far.
        const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        scrolled = room.x() + qRound(line.advanceTo(edit->cursorPosition()))
            - (cursor.x() + lineEditCursorLeftReach);
    }
    line.place(contents, room.x() - scrolled);
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex)
{
    box()->setCursorPosition(endIndex);
    box()->setCursorPosition(startIndex);
}

// Edits go through the box as typing does, so that its limit holds and they can be undone.
void AccessibleLineEdit::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleLineEdit::insertText(int offset, const QString &text)
{
    // Nothing to insert would delete what follows the offset.
    if (!text.isEmpty())
        replaceText(offset, offset, text);
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (box()->isReadOnly())
        return;
    const int length = characterCount();
    startOffset = std::clamp(startOffset, 0, length);
    endOffset = std::clamp(endOffset, startOffset, length);
    box()->setSelection(startOffset, endOffset - startOffset);
    if (text.isEmpty())
        box()->del();
    else
        box()->insert(text);
}
