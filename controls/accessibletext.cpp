/*
 * Answers assistive technology's questions about the text of a line edit, an output box or a plain
 * text area, and carries out the selections, cursor moves and edits it asks for. Boundary queries
 * go through piece(), which takes the text from content(), has cuts() divide it and picks the
 * piece at, before or after an offset. The derived classes supply the text, the line starts and
 * the geometry, so an offset must mean the same place in each of them. accessibleTextFactory()
 * picks the class that serves a widget by its class name.
 */
#include "accessibletext.h"

#include "accessibleoutputbox.h"
#include "colouremojiinput.h"
#include "outputbox.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace {

// Offsets in Qt's accessibility interface are int, while QString::size() gives a qsizetype.
int lengthOf(const QString &text)
{
    return static_cast<int>(text.size());
}

// The line edit's own placement of its text, which it keeps to itself: 2 pixels inside its
// contents on either side, centred vertically, and centred horizontally while the text fits.
constexpr int lineEditSideMargin = 2;
// Its cursor rectangle starts this far left of the cursor.
constexpr int lineEditCursorLeftReach = 5;

// Gives the room for the text in the box's own coordinates: the style takes off the frame and its
// padding, then the box's text margins come off. layOut() places the text from this rectangle, so
// a difference from what the box paints would shift the reported characters.
QRect lineEditContents(const QLineEdit *box)
{
    // What the line edit tells its style about itself when it paints.
    QStyleOptionFrame panel;
    // initFrom() fills in the rectangle and the state from the widget, so it comes first: the
    // lines below replace the one and add flags to the other.
    panel.initFrom(box);
    panel.rect = box->contentsRect();
    // A box without a frame reports width 0, so that the style does not set room aside for one.
    panel.lineWidth = box->hasFrame()
        ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, box)
        : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        panel.state |= QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    return box->style()
        ->subElementRect(QStyle::SE_LineEditContents, &panel, box)
        .marginsRemoved(box->textMargins());
}

} // namespace

AccessibleTextBox::AccessibleTextBox(QWidget *box, QAccessible::Role role)
    : QAccessibleWidget(box, role)
{
}

void *AccessibleTextBox::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as void *, so the cast to the interface's own base has to happen here:
    // with several base classes that part may lie at another address than the object, and the
    // caller cannot correct for it.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// A negative or too large end means the end of the text, and a reversed range is empty. With 5
// characters, (3, -1) gives offsets 3 to 5, while (4, 2) has its start lowered to 2 and gives
// nothing.
QString AccessibleTextBox::text(int startOffset, int endOffset) const
{
    const QString whole = content();
    const int length = lengthOf(whole);
    if (endOffset < 0 || endOffset > length)
        endOffset = length;
    // The end is settled first because it is the upper bound here, and std::clamp needs that bound
    // to be no lower than 0.
    startOffset = std::clamp(startOffset, 0, endOffset);
    return whole.mid(startOffset, endOffset - startOffset);
}

int AccessibleTextBox::characterCount() const
{
    return lengthOf(content());
}

// Returns the ascending offsets at which the text divides, from 0 to its length; two neighbours
// enclose one piece. "Hi there" by words gives 0, 3, 8: the pieces "Hi " and "there". An empty
// text gives 0 alone, which makes no piece.
QList<int> AccessibleTextBox::cuts(
    const QString &text, QAccessible::TextBoundaryType boundaryType) const
{
    const int length = lengthOf(text);
    QList<int> result { 0 };
    // Keeps the list strictly ascending whatever the source reports: a repeated 0, a duplicate or
    // an offset out of order is dropped. The length is refused too, as it is appended once at the
    // end.
    const auto add = [&result, length](int at) {
        if (at > result.last() && at < length)
            result << at;
    };
    // The finder starts at 0 and returns -1 once it has passed the last boundary. With startsOnly,
    // a boundary that merely ends a word is passed over: in "Hi there" offset 2 is skipped and 3
    // is kept.
    const auto addFound = [&text, &add](QTextBoundaryFinder::BoundaryType type, bool startsOnly) {
        QTextBoundaryFinder finder(type, text);
        for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
            if (!startsOnly || (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
                add(static_cast<int>(at));
        }
    };
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        addFound(QTextBoundaryFinder::Grapheme, false);
        break;
    case QAccessible::WordBoundary:
        // A word keeps the spaces and marks that follow it; those before the first word belong
        // to the first piece.
        addFound(QTextBoundaryFinder::Word, true);
        break;
    case QAccessible::SentenceBoundary:
        addFound(QTextBoundaryFinder::Sentence, false);
        break;
    case QAccessible::LineBoundary:
        for (const int at : lineStarts())
            add(at);
        break;
    case QAccessible::ParagraphBoundary:
        for (const int at : paragraphStarts())
            add(at);
        break;
    case QAccessible::NoBoundary:
        break;
    }
    // Without this test an empty text would yield 0 twice, and piece() would count an empty piece.
    if (length > 0)
        result << length;
    return result;
}

// Finds the piece that holds the offset, then steps one piece back or forward for Before and
// After. The ends come back as -1 when the offset is outside the text, and both as the offset
// itself when there is no piece on that side.
QString AccessibleTextBox::piece(Side side, int offset, QAccessible::TextBoundaryType boundaryType,
    int *startOffset, int *endOffset) const
{
    const QString whole = content();
    const int length = lengthOf(whole);
    // The conventions of Qt's bridges: -1 is the end of the text, -2 the cursor.
    if (offset == -1)
        offset = length;
    else if (offset == -2)
        offset = cursorPosition();
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > length)
        return {};

    // upper_bound finds the first cut beyond the offset, and the piece starts one cut earlier. For
    // cuts 0, 3, 8 and offset 4 that is index 1, offsets 3 to 8; Before gives 0 to 3, and After
    // gives index 2, which is past the last piece.
    const QList<int> at = cuts(whole, boundaryType);
    const auto count = static_cast<int>(at.size()) - 1;
    int index = 0;
    if (offset < length)
        index = static_cast<int>(std::upper_bound(at.begin(), at.end(), offset) - at.begin()) - 1;
    else
        // At the end of the text stands the caret after the last character, and the last word,
        // sentence or line.
        index = boundaryType == QAccessible::CharBoundary ? count : count - 1;
    if (side == Side::Before)
        --index;
    else if (side == Side::After)
        ++index;
    // An index equal to count is reached on purpose by the caret at the end of the text: by
    // characters nothing stands there, yet Before steps back from it to the last character. An
    // empty text ends here as well, with count 0.
    if (index < 0 || index >= count) {
        *startOffset = *endOffset = offset;
        return {};
    }
    *startOffset = at[index];
    *endOffset = at[index + 1];
    return whole.mid(*startOffset, *endOffset - *startOffset);
}

QString AccessibleTextBox::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    return piece(Side::At, offset, boundaryType, startOffset, endOffset);
}

QString AccessibleTextBox::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    return piece(Side::Before, offset, boundaryType, startOffset, endOffset);
}

QString AccessibleTextBox::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    return piece(Side::After, offset, boundaryType, startOffset, endOffset);
}

// The box has one font and one colour, so its whole text is one run; the attributes are named as
// Qt's bridges expect them, the font as it is painted.
QString AccessibleTextBox::attributes(int offset, int *startOffset, int *endOffset) const
{
    // The offset just after the last character is accepted, so the caret at the end of the text
    // still gets the run.
    const int length = characterCount();
    if (offset < 0 || offset > length) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = length;
    // The font and palette are read from the widget at each call, so a change of style shows in
    // the next answer. QFontInfo gives the family that was matched, which can differ from the one
    // the font asks for.
    const QFont font = widget()->font();
    const QPalette palette = widget()->palette();
    const auto rgb = [](const QColor &colour) {
        return QStringLiteral("rgb(%1,%2,%3)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue());
    };
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-style:%3;font-weight:%4;"
                          "color:%5;background-color:%6;")
        .arg(QFontInfo(font).family())
        .arg(font.pointSizeF())
        .arg(font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
        .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
        .arg(rgb(palette.color(QPalette::Text)), rgb(palette.color(QPalette::Base)));
}

AccessibleLineBox::AccessibleLineBox(QLineEdit *box) : AccessibleLine<QLineEdit>(box) { }

// A read-only box answers with null for the editing interface instead of passing the question on,
// so clients see that they cannot edit. The box is asked each time, so the answer follows a change
// of its read-only setting.
void *AccessibleLineBox::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::EditableTextInterface)
        return box()->isReadOnly() ? nullptr
                                   : static_cast<QAccessibleEditableTextInterface *>(this);
    return AccessibleTextBox::interface_cast(type);
}

QAccessible::State AccessibleLineBox::state() const
{
    QAccessible::State state = AccessibleTextBox::state();
    if (box()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    state.selectableText = true;
    // Every echo mode but Normal counts as a password, including the one that shows nothing.
    if (box()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    return state;
}

// For a box that hides its input the value is what the box displays, such as mask characters, and
// not the text behind it.
QString AccessibleLineBox::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return box()->echoMode() == QLineEdit::Normal ? box()->text() : box()->displayText();
    return AccessibleTextBox::text(kind);
}

void AccessibleLineBox::setText(QAccessible::Text kind, const QString &text)
{
    if (kind == QAccessible::Value)
        replaceText(0, characterCount(), text);
    else
        AccessibleTextBox::setText(kind, text);
}

// Hidden input counts as an empty text here, so characterCount() is 0 and the boundary queries
// have no piece to give away.
QString AccessibleLineBox::content() const
{
    return box()->echoMode() == QLineEdit::Normal ? box()->text() : QString();
}

// Works in two steps: it shapes the displayed text as a single line, then finds where that line's
// origin lies in the box. The second step needs the first, since alignment and scrolling depend on
// the width of the text.
void AccessibleLineBox::layOut(QTextLayout &layout, QPointF &origin) const
{
    // The line edit's own layout, which it does not share: its text on one line, in the
    // direction of the text unless the box was given one.
    const QLineEdit *edit = box();
    const QString shown = edit->displayText();
    QTextOption option;
    option.setTextDirection(edit->testAttribute(Qt::WA_SetLayoutDirection)
            ? edit->layoutDirection()
            : (shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight));
    // Trailing spaces must count in the natural width, or a centred or right-aligned text that
    // ends in spaces would be placed as if it were shorter.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setText(shown);
    layout.setFont(edit->font());
    // The formats are set before the line is made because they can change how wide the characters
    // are.
    layout.setFormats(ColourEmojiInput::formatsOf(edit));
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // No line width is set, so the one line takes the whole text and nothing wraps. Its measures
    // are read after endLayout().
    const QTextLine line = layout.createLine();
    layout.endLayout();

    const QRect contents = lineEditContents(edit);
    const QFontMetrics metrics(edit->font());
    // An odd spare pixel goes above the text: with contents 20 high and a font 15 high, (20 - 15 +
    // 1) / 2 puts the text 3 pixels down and leaves 2 below. Contents 100 wide leave a room of 96.
    const QRect room(contents.x() + lineEditSideMargin,
        contents.y() + (contents.height() - metrics.height() + 1) / 2,
        contents.width() - 2 * lineEditSideMargin, metrics.height());
    const int widthUsed = qRound(line.naturalTextWidth()) + 1;
    // Resolves the alignment for the direction of the text: plain left alignment of right-to-left
    // text becomes right alignment.
    const Qt::Alignment alignment
        = QStyle::visualAlignment(option.textDirection(), edit->alignment())
        & Qt::AlignHorizontal_Mask;
    // How far the text is moved left; a negative value moves it right. With a room of 96 and a
    // used width of 40, centring gives -28 and right alignment -55, while left alignment keeps 0.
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
        // Takes the cursor's place in the unscrolled text less its place in the box. With the room
        // at 4, the cursor 150 into the text and its rectangle at 89, this is 4 + 150 - 94 = 60;
        // the origin becomes -56, and the cursor falls at 94 again.
        scrolled = room.x() + qRound(line.cursorToX(edit->cursorPosition()))
            - (cursor.x() + lineEditCursorLeftReach);
    }
    // The baseline is fixed by the box's font, not by the line: where a fallback font makes the
    // line's ascent 15 against the font's 12, the origin moves up by 3 and the baseline stays put.
    origin = QPointF(room.x() - scrolled, room.y() + metrics.ascent() - qRound(line.ascent()));
}

// The cursor is left at startIndex, so the start of the range is the place the box keeps in view.
void AccessibleLineBox::scrollToSubstring(int startIndex, int endIndex)
{
    box()->setCursorPosition(endIndex);
    box()->setCursorPosition(startIndex);
}

// Edits go through the box as typing does, so that its limit holds and they can be undone.
void AccessibleLineBox::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleLineBox::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void AccessibleLineBox::replaceText(int startOffset, int endOffset, const QString &text)
{
    // insert() and del() are calls from code and work on a read-only box too, so the refusal has
    // to be made here.
    if (box()->isReadOnly())
        return;
    const int length = characterCount();
    // The start is settled first and bounds the end from below. In a text of 5, (3, 99) becomes 3
    // to 5, and (4, 2) becomes the empty range at 4 rather than being swapped.
    startOffset = std::clamp(startOffset, 0, length);
    endOffset = std::clamp(endOffset, startOffset, length);
    box()->setSelection(startOffset, endOffset - startOffset);
    if (text.isEmpty())
        box()->del();
    else
        box()->insert(text);
}

AccessibleTextArea::AccessibleTextArea(QPlainTextEdit *area)
    : AccessibleTextBox(area, QAccessible::EditableText)
{
}

// The cast holds because the constructor accepts nothing but a QPlainTextEdit.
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

// toPlainText() puts one line break between blocks, so offsets in this string equal positions in
// the document. The methods below rely on that when they hand offsets to a QTextCursor and back.
QString AccessibleTextArea::content() const
{
    return area()->toPlainText();
}

// A layout counts from the start of its block, so the block's position is added: a block at 10
// whose second line starts at its character 7 gives 10 and 17.
QList<int> AccessibleTextArea::lineStarts() const
{
    QList<int> starts;
    for (QTextBlock block = area()->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        // A block that has not been laid out has no lines yet. It counts as one line, or its text
        // would be joined to the line before.
        if (!layout || layout->lineCount() == 0) {
            starts << block.position();
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i)
            starts << block.position() + layout->lineAt(i).textStart();
    }
    return starts;
}

// Each block is a paragraph, and its line break belongs to it: "ab" and "cd" on two lines start at
// 0 and 3.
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
    // Start and end come in ascending order whichever way the user selected.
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

// The area has one selection, so adding one replaces what was selected.
void AccessibleTextArea::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void AccessibleTextArea::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    // textCursor() returns a copy, so the change takes effect only through setTextCursor(). The
    // cursor itself stays where it was.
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
    // The first position sets the anchor and the second drags the cursor from it, so (8, 3)
    // selects 3 to 8 with the cursor at 3. Both are clamped because a QTextCursor refuses
    // positions outside the document.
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
    if (offset < 0 || offset > length)
        return {};
    // A cursor of its own on the document measures the place without moving the user's cursor or
    // selection.
    QTextCursor cursor(area()->document());
    cursor.setPosition(offset);
    const QRect at = area()->cursorRect(cursor);
    // Starts with no width, which is the answer for the caret after the last character. Otherwise
    // the right edge is inclusive: with this character at 10 and the next at 18, it is 17 and the
    // width 8.
    QRect box(at.x(), at.y(), 0, at.height());
    if (offset < length) {
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect next = area()->cursorRect(cursor);
        // Up to the next character on the same line, or to the end of the line's last one.
        if (next.y() == at.y())
            box.setRight(next.x() - 1);
        else
            box.setWidth(QFontMetrics(area()->font()).horizontalAdvance(text(offset, offset + 1)));
    }
    // cursorRect() answers in the viewport's coordinates, while the accessibility interface wants
    // the screen's.
    return box.translated(area()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int AccessibleTextArea::offsetAtPoint(const QPoint &point) const
{
    // In floating point: a point from outside may lie anywhere in the integers' range.
    const QPointF inViewport = area()->viewport()->mapFromGlobal(QPointF(point));
    // cursorForPosition() gives the nearest position even for a point outside, so such points must
    // be sorted out before it is asked.
    if (!QRectF(area()->viewport()->rect()).contains(inViewport))
        return -1;
    return area()->cursorForPosition(inViewport.toPoint()).position();
}

// Brings the end into view first and the start second, so that the start wins when the range is
// taller than the area. The cursor is left at the start, without a selection.
void AccessibleTextArea::scrollToSubstring(int startIndex, int endIndex)
{
    QTextCursor cursor(area()->document());
    cursor.setPosition(std::clamp(endIndex, 0, characterCount()));
    area()->setTextCursor(cursor);
    area()->ensureCursorVisible();
    cursor.setPosition(std::clamp(startIndex, 0, characterCount()));
    area()->setTextCursor(cursor);
    area()->ensureCursorVisible();
}

// Null leaves the object to other factories or to Qt. As base class names are asked too, a class
// derived from one of these three is served when its base's name comes up, and the casts hold
// because the name belongs to the object's own hierarchy.
QAccessibleInterface *accessibleTextFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("OutputBox"))
        return new AccessibleOutputBox(static_cast<OutputBox *>(object));
    if (className == QLatin1String("QLineEdit"))
        return new AccessibleLineBox(static_cast<QLineEdit *>(object));
    if (className == QLatin1String("QPlainTextEdit"))
        return new AccessibleTextArea(static_cast<QPlainTextEdit *>(object));
    return nullptr;
}
