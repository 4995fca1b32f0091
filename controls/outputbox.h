#pragma once

#include "colouremoji.h"
#include "excerptpaintcache.h"
#include "paintedline.h"
#include "readerburst.h"

#include <QWidget>

#include <optional>

class QMenu;

// The read-only box that shows the excerpt: a box that looks, reads and selects as a read-only
// line edit does, but keeps its text itself and lays it out only when it paints something new.
// A line edit lays each new text out again at once; for colour emoji that means decoding each
// glyph's picture again at every tick, while the excerpts of a cycle come back again and again.
//
// The box always centres its line on the box's centre, cuts it equally at both ends when it is
// wider than the box, and reads in the direction of the whole message rather than of the
// excerpt's own first letter.
//
// A selection lasts across the ticks of the animation. A tick that shows the same text changes
// nothing. A selection of the whole text shown stays the whole of every next excerpt. Any other
// selection, and the cursor, stay on their characters of the message: as the excerpt grows they
// move with them, and where the next cycle starts again from the middle the box shows the part
// of the selection that its excerpt holds, copies the whole of it and shows it whole again once
// the excerpt has grown back. A text that is not an excerpt of the same message drops the
// selection, as a line edit does on a new text.
class OutputBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)

public:
    explicit OutputBox(QWidget *parent);

    QString text() const { return shown; }
    // Assigns the text and tells assistive technology of the change, as a line edit does.
    void setText(const QString &text);
    // Shows the next excerpt of the animation, which begins at code unit `start` of the message
    // it was cut from, without telling assistive technology of the change: the box's description
    // holds the whole message, and a screen reader that spoke each excerpt would speak ten a
    // second.
    void showExcerpt(const QString &excerpt, const QString &message, qsizetype start);

    Qt::LayoutDirection messageDirection() const { return direction; }
    void setMessageDirection(Qt::LayoutDirection messageDirection);

    // The cursor and the selection in the text shown, counted in UTF-16 code units, as a line
    // edit counts them. The selection runs from its anchor to the cursor; setSelection leaves the
    // cursor at start + length.
    int cursorPosition() const { return shownPosition(cursor); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return selectionLength() > 0; }
    QString selectedText() const;
    // -1 without a selection.
    int selectionStart() const;
    int selectionLength() const;
    void setSelection(int start, int length);
    void selectAll();
    void deselect();
    // Copies the whole selection, also the part of it that the excerpt shown does not hold.
    void copy() const;

    // Copy and Select All, in the toolkit's own words. Copy copies what was selected when the
    // menu was made, however long it stays open.
    QMenu *createStandardContextMenu();

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The text shown, laid out on one line with its emoji in the colour emoji font (ColourEmoji)
    // and placed in the box: what the box paints, and where the mouse, the keys and assistive
    // technology find its characters. Laid out again once the text, the font or the size has
    // changed, when next asked.
    const PaintedLine &paintedLine() const;

    // What assistive technology reads of the box, each a reader's call: the text, the cursor,
    // the selection (start -1 without one) and where the characters lie. A tick shows on the
    // screen at once, but while a reader's calls come close together (ReaderBurst) it reaches
    // what they read, and the events that tell of it, only once they pause: a screen reader
    // asks for the selection's offsets and the text between them in separate calls, and a tick
    // between them would have it read an excerpt never shown. What is read is never more than
    // one excerpt behind the screen, and catches up within ReaderBurst::bound.
    QString readText();
    int readCursorPosition();
    int readSelectionStart();
    int readSelectionLength();
    const PaintedLine &readLine();

    // The box keeps a picture of each excerpt it paints (ExcerptPaintCache); without them it
    // paints each afresh, exactly alike.
    void setKeepsPictures(bool keep);
    const ExcerptPaintCache &pictures() const { return paintCache; }

signals:
    void textChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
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
    QRect textRect() const;
    // Drops the laid-out line, to be laid out again when next asked.
    void lineChanged();
    // Tells assistive technology of a tick that replaced `old`, for a braille display to follow;
    // oldStart is where `old` began, where it was of the same message as the excerpt now shown.
    void tellTick(std::optional<int> oldStart, const QString &old);
    // The line's text laid out and placed as the box paints it.
    void layOut(PaintedLine &into, const QString &text) const;
    // What was read, while it is behind the screen: the excerpt before the tick and its
    // cursor and selection in the text then shown.
    struct Viewed {
        QString text;
        QString message;
        int start = 0;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    Viewed viewedNow() const;
    // Brings what is read up to the screen, and tells assistive technology of the ticks it
    // missed meanwhile.
    void catchUp();
    int positionAt(const QPointF &point) const;
    void paintBox(QPainter &painter) const;
    ExcerptPaintCache::Look look() const;

    // A position in the message as a position in the text shown, and back.
    int shownPosition(int inMessage) const;
    int messagePosition(int inShown) const;
    // The selection from newAnchor to newCursor, in the message; tells assistive technology
    // of what changes in the text shown.
    void hold(int newAnchor, int newCursor);
    // Whether hold() tells assistive technology of the cursor and selection it moves.
    bool tellsSelection = true;
    QString heldSelection() const;
    // Moves the cursor to a position in the text shown, and the anchor with it unless `extend`.
    void moveCursor(int position, bool extend);
    void setAnchorAndCursor(int newAnchor, int newCursor);
    void selectWordAt(int position);
    void copyToDesktopSelection() const;
    struct Move;
    static const Move *moveFor(const QKeyEvent *event);
    // Where the move takes the cursor.
    int movedCursor(const Move &move) const;
    static bool takesBeforeShortcuts(const QKeyEvent *event);

    QString shown;
    // The message that the text shown is an excerpt of (the text itself, where it is none). The
    // cursor and the anchor count in it, so that they keep their characters from tick to tick.
    QString shownMessage;
    int shownStart = 0; // where the text shown lies in the message
    int cursor = 0;
    int anchor = 0;
    // The selection is the whole text shown, and stays so at every tick.
    bool selectsAll = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // Where the last press was, which a drag straight up or down is measured from.
    QPointF pressedAt;
    // Where a third click selects the whole text, just after a double click.
    QPointF doubleClickAt;
    std::optional<quint64> doubleClickTimestamp;
    bool keepsPictures = true;
    ExcerptPaintCache paintCache;
    ColourEmoji colourEmoji;
    mutable PaintedLine line;
    mutable bool lineIsLaidOut = false;
    ReaderBurst *reader;
    std::optional<Viewed> viewed;
    PaintedLine viewedLine;
    bool viewedLineIsLaidOut = false;
};
