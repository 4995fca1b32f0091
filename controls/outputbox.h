#pragma once

#include "colouremoji.h"
#include "excerptpaintcache.h"

#include <QWidget>

#include <optional>

class QMenu;
class QStyleOptionFrame;
class QTextLayout;

// The read-only box that shows the excerpt: a box that looks, reads and selects as a read-only
// line edit does, but keeps its text itself and lays it out only when it paints something new.
// A line edit lays each new text out again at once; for colour emoji that means decoding each
// glyph's picture again at every tick, while the excerpts of a cycle come back again and again.
//
// The box always centres its line on the box's centre, cuts it equally at both ends when it is
// wider than the box, and reads in the direction of the whole message rather than of the
// excerpt's own first letter.
class OutputBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)

public:
    explicit OutputBox(QWidget *parent);

    QString text() const { return shown; }
    // Assigns the text and tells assistive technology of the change, as a line edit does.
    void setText(const QString &text);
    // Shows the next excerpt of the animation without telling assistive technology of the change:
    // the box's description holds the whole message, and a screen reader that spoke each excerpt
    // would speak ten a second.
    void showExcerpt(const QString &excerpt);

    Qt::Alignment alignment() const { return Qt::AlignCenter; }
    bool isReadOnly() const { return true; }

    Qt::LayoutDirection messageDirection() const { return direction; }
    void setMessageDirection(Qt::LayoutDirection messageDirection);

    // The cursor and the selection, counted in UTF-16 code units, as a line edit counts them.
    // The selection runs from its anchor to the cursor; setSelection leaves the cursor at
    // start + length.
    int cursorPosition() const { return cursor; }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return anchor != cursor; }
    QString selectedText() const;
    // -1 without a selection.
    int selectionStart() const;
    int selectionLength() const;
    void setSelection(int start, int length);
    void selectAll();
    void deselect();
    void copy() const;

    // Copy and Select All, in the toolkit's own words.
    QMenu *createStandardContextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The excerpt laid out on one line, its emoji in the colour emoji font (ColourEmoji), and
    // where the box places the line's origin: what the box paints, and where the mouse and
    // assistive technology find its characters.
    void layOut(QTextLayout &layout, QPointF &origin) const;

    // The box keeps a picture of each excerpt it paints (ExcerptPaintCache); without them it
    // paints each afresh, exactly alike.
    void setKeepsPictures(bool keep);
    const ExcerptPaintCache &pictures() const { return paintCache; }

signals:
    void textChanged(const QString &text);
    void returnPressed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void initStyleOption(QStyleOptionFrame *option) const;
    QRect textRect() const;
    int positionAt(const QPointF &point) const;
    void paintBox(QPainter &painter) const;
    ExcerptPaintCache::Look look() const;

    // Changes the text; tells assistive technology only if `announce`.
    void replaceText(const QString &text, bool announce);
    // Moves the cursor, and the anchor with it unless `extend`, and tells of the change.
    void moveCursor(int position, bool extend);
    void setAnchorAndCursor(int newAnchor, int newCursor);
    struct Move;
    static const Move *moveFor(const QKeyEvent *event);
    // Where the move takes the cursor.
    int movedCursor(const Move &move) const;
    static bool handlesKey(const QKeyEvent *event);

    QString shown;
    int cursor = 0;
    int anchor = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // Where a third click selects the whole text, just after a double click.
    QPointF doubleClickAt;
    std::optional<quint64> doubleClickTimestamp;
    bool keepsPictures = true;
    ExcerptPaintCache paintCache;
    ColourEmoji colourEmoji;
};
