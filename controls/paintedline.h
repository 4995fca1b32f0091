#pragma once

#include <QPointF>
#include <QRect>
#include <QTextLayout>

class QPainter;

// A box's one line of text as the box paints it: laid out once, placed in the box, and asked by
// painting, the mouse, the keys and assistive technology alike, so that they all agree on where
// each character is. Positions count UTF-16 code units; a character (grapheme cluster) is never
// split.
class PaintedLine {
public:
    // A line edit pads its line this far inside its contents on either side.
    static constexpr int lineEditSideMargin = 2;

    PaintedLine() = default;
    PaintedLine(const PaintedLine &) = delete;
    PaintedLine &operator=(const PaintedLine &) = delete;

    // The text on one line, in the direction given, with its trailing spaces; `formats` are those
    // the box draws it with (its emoji's font).
    void layOut(const QString &text, const QFont &font, Qt::LayoutDirection direction,
        const QList<QTextLayout::FormatRange> &formats);
    // Places the line where a line edit places its own in `contents` (the style's line edit
    // contents): centred vertically as a line edit centres it, its start at x.
    void place(const QRect &contents, qreal x);

    const QTextLayout &layout() const { return laid; }
    // Where the line's origin lies in the box's coordinates.
    QPointF origin() const { return at; }
    // How wide the painted text is.
    qreal width() const;
    // How far from the line's start the cursor at `position` stands.
    qreal advanceTo(int position) const;

    // The box of the character that starts at or holds `offset`; at the end of the text, an
    // empty box where the caret stands.
    QRect characterBox(int offset) const;
    // The offset of the character painted under `point`, or -1 where none is.
    int characterAt(const QPointF &point) const;
    // The position between two characters nearest to x, where a click there puts the cursor.
    int cursorAt(qreal x) const;
    // The cursor's rectangle at `position`, one pixel wide and the line's height.
    QRect cursorRect(int position) const;
    // The next or previous position of the unit (a character or a word) from `position`.
    int nextCursorPosition(int position, QTextLayout::CursorMode mode) const;
    int previousCursorPosition(int position, QTextLayout::CursorMode mode) const;

    void draw(QPainter *painter, const QList<QTextLayout::FormatRange> &selections) const;

private:
    QTextLine line() const { return laid.lineAt(0); }
    int length() const { return static_cast<int>(laid.text().size()); }

    QTextLayout laid;
    QPointF at;
};
