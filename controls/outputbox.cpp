#include "outputbox.h"

#include "paintedline.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace {

// How a line edit pads its line inside its contents, which the box's size hints follow.
constexpr int sideMargin = 2;
constexpr int topAndBottomMargin = 1;

// The menu entry's text with its shortcut after a tab, where the desktop shows shortcuts in
// context menus.
QString withShortcut(const char *text, QKeySequence::StandardKey key)
{
    QString entry = QCoreApplication::translate("QLineEdit", text);
    if (QGuiApplication::styleHints()->showShortcutsInContextMenus()
        && !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
        entry += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    return entry;
}

// Where a selection of `length` from `start` ends in a text of `size`, for any integers.
int selectionEnd(int start, int length, int size)
{
    return static_cast<int>(std::clamp(qint64(start) + length, qint64(0), qint64(size)));
}

void setThemeIcon(QAction *action, const QString &name)
{
    action->setObjectName(name);
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull())
        action->setIcon(icon);
}

} // namespace

OutputBox::OutputBox(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAttribute(Qt::WA_MacShowFocusRect);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
}

void OutputBox::setText(const QString &text)
{
    replaceText(text, true);
}

void OutputBox::showExcerpt(const QString &excerpt)
{
    replaceText(excerpt, false);
}

// As a line edit does: the cursor goes to the end and the selection away.
void OutputBox::replaceText(const QString &text, bool announce)
{
    const QString old = shown;
    shown = text;
    cursor = anchor = static_cast<int>(text.size());
    update();
    if (announce) {
        QAccessibleTextUpdateEvent change(this, 0, old, text);
        QAccessible::updateAccessibility(&change);
    }
    if (text != old)
        emit textChanged(text);
}

void OutputBox::setMessageDirection(Qt::LayoutDirection messageDirection)
{
    if (messageDirection == direction)
        return;
    direction = messageDirection;
    update();
}

void OutputBox::setAnchorAndCursor(int newAnchor, int newCursor)
{
    const auto length = static_cast<int>(shown.size());
    newAnchor = std::clamp(newAnchor, 0, length);
    newCursor = std::clamp(newCursor, 0, length);
    if (newAnchor == anchor && newCursor == cursor)
        return;
    const int oldCursor = cursor;
    const bool selectionMoved = hasSelectedText() || newAnchor != newCursor;
    anchor = newAnchor;
    cursor = newCursor;
    update();
    if (cursor != oldCursor) {
        QAccessibleTextCursorEvent moved(this, cursor);
        QAccessible::updateAccessibility(&moved);
    }
    if (selectionMoved) {
        QAccessibleTextSelectionEvent selected(
            this, std::min(anchor, cursor), std::max(anchor, cursor));
        QAccessible::updateAccessibility(&selected);
    }
}

void OutputBox::moveCursor(int position, bool extend)
{
    setAnchorAndCursor(extend ? anchor : position, position);
}

void OutputBox::setCursorPosition(int position)
{
    moveCursor(position, false);
}

QString OutputBox::selectedText() const
{
    return hasSelectedText() ? shown.mid(selectionStart(), selectionLength()) : QString();
}

int OutputBox::selectionStart() const
{
    return hasSelectedText() ? std::min(anchor, cursor) : -1;
}

int OutputBox::selectionLength() const
{
    return std::abs(cursor - anchor);
}

void OutputBox::setSelection(int start, int length)
{
    if (start < 0 || start > shown.size())
        return;
    setAnchorAndCursor(start, selectionEnd(start, length, static_cast<int>(shown.size())));
}

void OutputBox::selectAll()
{
    setAnchorAndCursor(0, static_cast<int>(shown.size()));
}

void OutputBox::deselect()
{
    setAnchorAndCursor(cursor, cursor);
}

void OutputBox::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

QMenu *OutputBox::createStandardContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    QAction *copyAction = menu->addAction(withShortcut("&Copy", QKeySequence::Copy));
    copyAction->setEnabled(hasSelectedText());
    setThemeIcon(copyAction, QStringLiteral("edit-copy"));
    connect(copyAction, &QAction::triggered, this, &OutputBox::copy);
    menu->addSeparator();
    QAction *selectAllAction = menu->addAction(withShortcut("Select All", QKeySequence::SelectAll));
    selectAllAction->setEnabled(!shown.isEmpty() && selectionLength() < shown.size());
    setThemeIcon(selectAllAction, QStringLiteral("edit-select-all"));
    connect(selectAllAction, &QAction::triggered, this, &OutputBox::selectAll);
    return menu;
}

void OutputBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OutputBox::initStyleOption(QStyleOptionFrame *option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    option->features = QStyleOptionFrame::None;
}

QRect OutputBox::textRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
}

QSize OutputBox::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const QMargins margins = contentsMargins();
    const int height = std::max(metrics.height(), std::max(14, iconSize - 2))
        + 2 * topAndBottomMargin + margins.top() + margins.bottom();
    const int width
        = metrics.horizontalAdvance(u'x') * 17 + 2 * sideMargin + margins.left() + margins.right();
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(width, height), this);
}

QSize OutputBox::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const int height = metrics.height() + std::max(2 * topAndBottomMargin, metrics.leading())
        + margins.top() + margins.bottom();
    const int width = metrics.maxWidth() + margins.left() + margins.right();
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(width, height), this);
}

void OutputBox::layOut(QTextLayout &layout, QPointF &origin) const
{
    QTextOption option;
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setText(shown);
    layout.setFont(font());
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();

    // Vertically where a line edit puts its line; horizontally the middle of the line on the
    // middle of the box.
    const QRect room = textRect();
    const QFontMetrics metrics(font());
    const int top = room.y() + (room.height() - metrics.height() + 1) / 2;
    origin = QPointF(room.x() + (room.width() - line.naturalTextWidth()) / 2,
        top + metrics.ascent() - qRound(line.ascent()));
}

void OutputBox::setKeepsPictures(bool keep)
{
    keepsPictures = keep;
    paintCache.clear();
    update();
}

ExcerptPaintCache::Look OutputBox::look() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return { size(), devicePixelRatio(), logicalDpiY(), font(), palette().cacheKey(),
        palette().currentColorGroup(), panel.state, style(), direction, textRect(),
        autoFillBackground() ? palette().brush(backgroundRole()) : QBrush() };
}

void OutputBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const auto paint = [this](QPainter &onto) { paintBox(onto); };
    // Emptied, the box has ended its animation; the excerpts it showed will not come back.
    if (shown.isEmpty())
        paintCache.clear();
    if (keepsPictures)
        paintCache.paint(painter, look(), { shown, selectionStart(), selectionLength() }, paint);
    else
        paint(painter);
}

void OutputBox::paintBox(QPainter &painter) const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setClipRect(textRect());

    QTextLayout layout;
    QPointF origin;
    layOut(layout, origin);
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        QTextLayout::FormatRange selection;
        selection.start = selectionStart();
        selection.length = selectionLength();
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections << selection;
    }
    painter.setPen(palette().color(QPalette::Text));
    layout.draw(&painter, origin, selections);
}

int OutputBox::positionAt(const QPointF &point) const
{
    QTextLayout layout;
    QPointF origin;
    layOut(layout, origin);
    return layout.lineAt(0).xToCursor(point.x() - origin.x());
}

QVariant OutputBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The box takes no input; where its cursor stands is asked all the same, to place a menu
    // opened from the keyboard.
    if (query != Qt::ImCursorRectangle)
        return QWidget::inputMethodQuery(query);
    QTextLayout layout;
    QPointF origin;
    layOut(layout, origin);
    const QTextLine line = layout.lineAt(0);
    const qreal x = origin.x() + line.cursorToX(cursor);
    return QRectF(x, origin.y() + line.y(), 1, line.height()).toAlignedRect();
}

// The keys of a read-only line edit that move the cursor: by a character (grapheme cluster) or
// a word, with the arrows following the reading direction, or to the line's start or end; with
// the anchor left behind to select, or moved along. With a selection too, the arrows step from the
// cursor, as in the input box.
struct OutputBox::Move {
    enum Unit { Character, Word, Line };
    QKeySequence::StandardKey key;
    Unit unit;
    int steps; // in the reading order; for a line, towards its end when positive
    bool extend;
};

const OutputBox::Move *OutputBox::moveFor(const QKeyEvent *event)
{
    using K = QKeySequence;
    static constexpr Move moves[] {
        { K::MoveToNextChar, Move::Character, 1, false },
        { K::MoveToPreviousChar, Move::Character, -1, false },
        { K::SelectNextChar, Move::Character, 1, true },
        { K::SelectPreviousChar, Move::Character, -1, true },
        { K::MoveToNextWord, Move::Word, 1, false },
        { K::MoveToPreviousWord, Move::Word, -1, false },
        { K::SelectNextWord, Move::Word, 1, true },
        { K::SelectPreviousWord, Move::Word, -1, true },
        { K::MoveToStartOfLine, Move::Line, -1, false },
        { K::MoveToStartOfBlock, Move::Line, -1, false },
        { K::MoveToEndOfLine, Move::Line, 1, false },
        { K::MoveToEndOfBlock, Move::Line, 1, false },
        { K::SelectStartOfLine, Move::Line, -1, true },
        { K::SelectStartOfBlock, Move::Line, -1, true },
        { K::SelectEndOfLine, Move::Line, 1, true },
        { K::SelectEndOfBlock, Move::Line, 1, true },
    };
    const auto found = std::find_if(std::begin(moves), std::end(moves),
        [event](const Move &move) { return event->matches(move.key); });
    return found == std::end(moves) ? nullptr : found;
}

// A character or a word on in the reading direction, or the line's start or end.
int OutputBox::movedCursor(const Move &move) const
{
    if (move.unit == Move::Line)
        return move.steps > 0 ? static_cast<int>(shown.size()) : 0;
    const int steps = direction == Qt::LeftToRight ? move.steps : -move.steps;
    // The break attributes need no shaping, only the text.
    QTextLayout layout(shown, font());
    const QTextLayout::CursorMode mode
        = move.unit == Move::Word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    return steps > 0 ? layout.nextCursorPosition(cursor, mode)
                     : layout.previousCursorPosition(cursor, mode);
}

void OutputBox::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (const Move *move = moveFor(event)) {
        moveCursor(movedCursor(*move), move->extend);
    } else {
        // Return is the line's end, as in a line edit: told, and left to the window.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            emit returnPressed();
        event->ignore();
        return;
    }
    event->accept();
}

bool OutputBox::handlesKey(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)
        || moveFor(event);
}

// The keys the box acts on are its own while it has the focus, before any shortcut of the window.
bool OutputBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && handlesKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Positions are found where the box has drawn the text.
void OutputBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A third click just after a double click on the same spot selects the whole line.
    const QStyleHints *hints = QGuiApplication::styleHints();
    const bool thirdClick = doubleClickTimestamp
        && event->timestamp() - *doubleClickTimestamp < quint64(hints->mouseDoubleClickInterval())
        && (event->position() - doubleClickAt).manhattanLength() < hints->startDragDistance();
    doubleClickTimestamp.reset();
    if (thirdClick) {
        selectAll();
        return;
    }
    moveCursor(positionAt(event->position()), event->modifiers().testFlag(Qt::ShiftModifier));
}

void OutputBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    moveCursor(positionAt(event->position()), true);
}

// What the mouse selected becomes the desktop's selection, which a middle click pastes elsewhere.
void OutputBox::mouseReleaseEvent(QMouseEvent *event)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::LeftButton && hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
    QWidget::mouseReleaseEvent(event);
}

// The word under the pointer, or the run of spaces or marks between two words, as the input box
// selects it: a word without the space after it.
void OutputBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    doubleClickAt = event->position();
    doubleClickTimestamp = event->timestamp();
    QTextLayout layout;
    QPointF origin;
    layOut(layout, origin);
    const int character = PaintedLine::characterAt(layout, origin, event->position());
    if (character < 0) {
        setCursorPosition(positionAt(event->position()));
        return;
    }
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
    words.setPosition(character);
    const qsizetype start = words.isAtBoundary() ? character : words.toPreviousBoundary();
    words.setPosition(character);
    const qsizetype end = words.toNextBoundary();
    setAnchorAndCursor(static_cast<int>(start), static_cast<int>(end));
}

// As a line edit: reached by the keyboard, the box selects its whole text; left for another
// control, it drops its selection.
void OutputBox::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason)
        && !hasSelectedText())
        selectAll();
    update();
    QWidget::focusInEvent(event);
}

void OutputBox::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    update();
    QWidget::focusOutEvent(event);
}
