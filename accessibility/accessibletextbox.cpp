/*
 * Answers accessible text queries from the string and the line and paragraph starts a subclass
 * supplies. The before, at and after queries all go through piece(), which has cuts() divide the
 * text into consecutive pieces and then picks the one holding the offset, or its neighbour.
 * Nothing is kept between queries: each one asks for the content again, so the offsets it hands
 * out hold only until the text changes.
 */
#include "accessibletextbox.h"

#include <QFontInfo>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>

namespace {

int lengthOf(const QString &text)
{
    return static_cast<int>(text.size());
}

} // namespace

AccessibleTextBox::AccessibleTextBox(QWidget *box, QAccessible::Role role)
    : QAccessibleWidget(box, role)
{
}

void *AccessibleTextBox::interface_cast(QAccessible::InterfaceType type)
{
    // The cast moves the pointer to the second base class before it becomes a void pointer;
    // returning plain this would hand the caller the wrong subobject.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleTextBox::text(int startOffset, int endOffset) const
{
    const QString whole = content();
    const int length = lengthOf(whole);
    // The end is settled first because the clamp below needs an upper bound of at least 0. In a
    // text of 5, (3, -1) gives 3 to 5, and (4, 2) gives an empty text at 2.
    if (endOffset < 0 || endOffset > length)
        endOffset = length;
    startOffset = std::clamp(startOffset, 0, endOffset);
    return whole.mid(startOffset, endOffset - startOffset);
}

int AccessibleTextBox::characterCount() const
{
    return lengthOf(content());
}

QList<int> AccessibleTextBox::cuts(
    const QString &text, QAccessible::TextBoundaryType boundaryType) const
{
    const int length = lengthOf(text);
    // The cuts run from 0 to the length, so n cuts bound n - 1 pieces. An empty text leaves the 0
    // alone, which means no piece.
    QList<int> result { 0 };
    // Drops a cut that does not lie beyond the last one, so the 0 that line and paragraph starts
    // begin with is not doubled. The length is left to the end of the function.
    const auto add = [&result, length](int at) {
        if (at > result.last() && at < length)
            result << at;
    };
    const auto addFound = [&text, &add](QTextBoundaryFinder::BoundaryType type, bool startsOnly) {
        QTextBoundaryFinder finder(type, text);
        for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
            // For "ab cd" the finder stops at 2, 3 and 5, but only 3 starts a word, so the cuts
            // become 0, 3, 5 and the pieces "ab " and "cd".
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
    // Without a cut in between, the whole text is one piece.
    case QAccessible::NoBoundary:
        break;
    }
    if (length > 0)
        result << length;
    return result;
}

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
    // An offset outside the text leaves both ends at -1, unlike a missing neighbour below, which
    // gives the offset itself.
    if (offset < 0 || offset > length)
        return {};

    const QList<int> at = cuts(whole, boundaryType);
    const auto count = static_cast<int>(at.size()) - 1;
    int index = 0;
    // The first cut beyond the offset ends its piece, so the one before it starts it. With cuts 0,
    // 3, 5, offset 3 finds the cut at index 2 and so takes piece 1, from 3 to 5.
    if (offset < length)
        index = static_cast<int>(std::upper_bound(at.begin(), at.end(), offset) - at.begin()) - 1;
    else
        // At the end of the text stands the caret after the last character, and the last word,
        // sentence or line.
        index = boundaryType == QAccessible::CharBoundary ? count : count - 1;
    // From the end of the text, Before gives the last character, but for words, sentences and
    // lines the last piece but one.
    if (side == Side::Before)
        --index;
    else if (side == Side::After)
        ++index;
    // Also catches the empty text, where count is 0 and no index fits.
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
    const int length = characterCount();
    // The offset just after the last character is accepted, so a caret at the end, or in an empty
    // box, still gets the attributes.
    if (offset < 0 || offset > length) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = length;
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
