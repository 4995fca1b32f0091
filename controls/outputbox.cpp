#include "outputbox.h"

#include "contextmenu.h"
#include "contextmenukey.h"
#include "graphemes.h"
#include "lineeditpanel.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>

namespace {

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

// Qt's line edit, like the desktops' own, collapses a selection to its end or its start with
// Right or Left, except under Windows' key scheme, where the arrow steps from the cursor. The
// scheme shows in its bindings: the X11 desktops' (GNOME's, KDE's and the generic one) alone bind
// Ctrl+K to delete to the end of the line, and the Mac's alone bind a second key to the next
// character.
bool arrowsCollapseASelection()
{
    return !QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty()
        || QKeySequence::keyBindings(QKeySequence::MoveToNextChar).size() > 1;
}

// The keys that would edit a line. A read-only line edit takes them and does nothing, so that
// they do not reach the window; so are Ctrl+Up and Ctrl+Down, with which it would complete.
bool editsALine(const QKeyEvent *event)
{
    using K = QKeySequence;
    static constexpr K::StandardKey edits[] { K::Undo, K::Redo, K::Paste, K::Cut,
        K::DeleteEndOfLine, K::Delete, K::DeleteEndOfWord, K::DeleteStartOfWord,
        K::DeleteCompleteLine };
    const bool completes = event->modifiers().testFlag(Qt::ControlModifier)
        && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down);
    return event->key() == Qt::Key_Backspace || completes
        || std::any_of(std::begin(edits), std::end(edits),
            [event](K::StandardKey key) { return event->matches(key); });
}

// Every style sheet that reaches the widget: the application's, its parents' and its own.
QStringList styleSheetsReaching(const QWidget *widget)
{
    QStringList sheets { qApp->styleSheet() };
    for (; widget; widget = widget->parentWidget())
        sheets << widget->styleSheet();
    return sheets;
}

} // namespace

OutputBox::OutputBox(QWidget *parent) : QWidget(parent), reader(new ReaderBurst(this))
{
    connect(reader, &ReaderBurst::paused, this, &OutputBox::catchUp);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAttribute(Qt::WA_MacShowFocusRect);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    ContextMenuKey::install(this);
}

// As a line edit does: the cursor goes to the end and the selection away.
void OutputBox::setText(const QString &text)
{
    catchUp();
    const QString old = shown;
    shown = shownMessage = text;
    shownStart = 0;
    cursor = anchor = static_cast<int>(text.size());
    selectsAll = false;
    lineChanged();
    QAccessibleTextUpdateEvent change(this, 0, old, text);
    QAccessible::updateAccessibility(&change);
    if (text != old)
        emit textChanged(text);
}

void OutputBox::showExcerpt(const QString &excerpt, const QString &message, qsizetype start)
{
    // Anything but the excerpt's true place in its message counts as a text of its own.
    const bool placed = start >= 0 && start <= message.size() - excerpt.size()
        && QStringView(message).sliced(start, excerpt.size()) == excerpt;
    const QString &ofMessage = placed ? message : excerpt;
    const int at = placed ? static_cast<int>(start) : 0;
    if (excerpt == shown && at == shownStart && ofMessage == shownMessage)
        return;
    const bool newText = excerpt != shown;
    const bool sameMessage = ofMessage == shownMessage;
    // Never more than one excerpt behind: a tick that comes while the one before is held back
    // brings that one to the readers first, and holds it for them as a call of theirs would,
    // so that none of the ticks is lost to them. A new message is the user's doing, as a new
    // selection is, and reaches them at once.
    const bool held = viewed.has_value();
    if (newText || !sameMessage)
        catchUp();
    if (held && newText && sameMessage)
        reader->called();
    if (newText && sameMessage && reader->ongoing()) {
        viewed = viewedNow();
        viewedLineIsLaidOut = false;
        reader->awaitPause();
    }
    const QString old = shown;
    const int oldStart = shownStart;
    if (!sameMessage) {
        shownMessage = ofMessage;
        cursor = anchor = at + static_cast<int>(excerpt.size());
        selectsAll = selectsAll && !excerpt.isEmpty();
    }
    shown = excerpt;
    shownStart = at;
    if (selectsAll) {
        const int end = shownStart + static_cast<int>(shown.size());
        std::tie(anchor, cursor)
            = anchor <= cursor ? std::pair(shownStart, end) : std::pair(end, shownStart);
    }
    if (!newText) {
        // The same text of another message: only the selection may have gone.
        update();
        return;
    }
    lineChanged();
    if (!viewed && hasFocus() && QAccessible::isActive())
        tellTick(sameMessage ? std::optional<int>(oldStart) : std::nullopt, old);
    emit textChanged(excerpt);
}

OutputBox::Viewed OutputBox::viewedNow() const
{
    return { shown, shownMessage, shownStart, cursorPosition(), selectionStart(),
        selectionLength() };
}

void OutputBox::catchUp()
{
    if (!viewed)
        return;
    const Viewed was = std::move(*viewed);
    viewed.reset();
    reader->cancel();
    if (was.text != shown && hasFocus() && QAccessible::isActive())
        tellTick(
            was.message == shownMessage ? std::optional<int>(was.start) : std::nullopt, was.text);
}

QString OutputBox::readText()
{
    reader->called();
    return viewed ? viewed->text : shown;
}

int OutputBox::readCursorPosition()
{
    reader->called();
    return viewed ? viewed->cursor : cursorPosition();
}

int OutputBox::readSelectionStart()
{
    reader->called();
    return viewed ? viewed->selectionStart : selectionStart();
}

int OutputBox::readSelectionLength()
{
    reader->called();
    return viewed ? viewed->selectionLength : selectionLength();
}

const PaintedLine &OutputBox::readLine()
{
    reader->called();
    if (!viewed)
        return paintedLine();
    if (!viewedLineIsLaidOut) {
        layOut(viewedLine, viewed->text);
        viewedLineIsLaidOut = true;
    }
    return viewedLine;
}

// A screen reader shows the focused box's line on a braille display and keeps it until an event
// from the box makes it read the box again; it would speak a text change that it takes for the
// user's doing, and Orca 43 does so when the last key held Control (Ctrl+A, Ctrl+C) or when the
// change is the text selected. Without a selection, the selection's own unchanged span is
// told: Orca reads the box again for braille and, finding the selection as it was, says
// nothing. With one, whose span moves with the excerpt, the text that came and went at the ends
// is told instead, which is never the selection itself.
void OutputBox::tellTick(std::optional<int> oldStart, const QString &old)
{
    if (!hasSelectedText()) {
        QAccessibleTextSelectionEvent unchanged(this, cursorPosition(), cursorPosition());
        QAccessible::updateAccessibility(&unchanged);
        return;
    }
    const auto tell = [this](bool inserted, qsizetype at, const QString &piece) {
        if (piece.isEmpty())
            return;
        if (inserted) {
            QAccessibleTextInsertEvent insertion(this, static_cast<int>(at), piece);
            QAccessible::updateAccessibility(&insertion);
        } else {
            QAccessibleTextRemoveEvent removal(this, static_cast<int>(at), piece);
            QAccessible::updateAccessibility(&removal);
        }
    };
    // Where the old excerpt and the new lie in the same message, one holds the other.
    const int oldEnd = oldStart ? *oldStart + static_cast<int>(old.size()) : 0;
    const int end = shownStart + static_cast<int>(shown.size());
    if (oldStart && shownStart <= *oldStart && oldEnd <= end) {
        const qsizetype at = *oldStart - shownStart;
        tell(true, 0, shown.first(at));
        tell(true, at + old.size(), shown.sliced(at + old.size()));
    } else if (oldStart && *oldStart <= shownStart && end <= oldEnd) {
        const qsizetype at = shownStart - *oldStart;
        tell(false, 0, old.first(at));
        tell(false, shown.size(), old.sliced(at + shown.size()));
    } else {
        tell(false, 0, old);
        tell(true, 0, shown);
    }
}

void OutputBox::setMessageDirection(Qt::LayoutDirection messageDirection)
{
    if (messageDirection == direction)
        return;
    direction = messageDirection;
    lineChanged();
}

int OutputBox::shownPosition(int inMessage) const
{
    return std::clamp(inMessage - shownStart, 0, static_cast<int>(shown.size()));
}

int OutputBox::messagePosition(int inShown) const
{
    return shownStart + std::clamp(inShown, 0, static_cast<int>(shown.size()));
}

void OutputBox::hold(int newAnchor, int newCursor)
{
    catchUp();
    // Also where the selection stays: a part that has come to be all the box shows becomes all
    // once the user selects all.
    selectsAll = !shown.isEmpty() && std::min(newAnchor, newCursor) == shownStart
        && std::max(newAnchor, newCursor) == shownStart + shown.size();
    if (newAnchor == anchor && newCursor == cursor)
        return;
    const int oldCursor = cursorPosition();
    const std::pair oldSelection(selectionStart(), selectionLength());
    anchor = newAnchor;
    cursor = newCursor;
    update();
    if (!tellsSelection)
        return;
    if (cursorPosition() != oldCursor) {
        QAccessibleTextCursorEvent moved(this, cursorPosition());
        QAccessible::updateAccessibility(&moved);
    }
    if (std::pair(selectionStart(), selectionLength()) != oldSelection) {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        QAccessibleTextSelectionEvent selected(this, start, start + selectionLength());
        QAccessible::updateAccessibility(&selected);
    }
}

QString OutputBox::heldSelection() const
{
    return shownMessage.mid(std::min(anchor, cursor), std::abs(cursor - anchor));
}

// A selection made across the ticks keeps its anchor where it was made, shown or not.
void OutputBox::moveCursor(int position, bool extend)
{
    const int moved = messagePosition(position);
    hold(extend ? anchor : moved, moved);
}

void OutputBox::setAnchorAndCursor(int newAnchor, int newCursor)
{
    hold(messagePosition(newAnchor), messagePosition(newCursor));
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
    return hasSelectedText() ? shownPosition(std::min(anchor, cursor)) : -1;
}

int OutputBox::selectionLength() const
{
    return shownPosition(std::max(anchor, cursor)) - shownPosition(std::min(anchor, cursor));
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
    hold(cursor, cursor);
}

void OutputBox::copy() const
{
    const QString selected = heldSelection();
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
}

// As a line edit does after each key it takes and each selection of the mouse: what is selected
// becomes the desktop's selection too, which a middle click pastes elsewhere.
void OutputBox::copyToDesktopSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString selected = heldSelection();
    if (!selected.isEmpty() && clipboard->supportsSelection())
        clipboard->setText(selected, QClipboard::Selection);
}

QMenu *OutputBox::createStandardContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    QAction *copyAction = menu->addAction(withShortcut("&Copy", QKeySequence::Copy));
    const QString selected = heldSelection();
    copyAction->setEnabled(!selected.isEmpty());
    setThemeIcon(copyAction, QStringLiteral("edit-copy"));
    connect(copyAction, &QAction::triggered, this,
        [selected] { QGuiApplication::clipboard()->setText(selected); });
    menu->addSeparator();
    QAction *selectAllAction = menu->addAction(withShortcut("Select All", QKeySequence::SelectAll));
    selectAllAction->setEnabled(!shown.isEmpty() && selectionLength() < shown.size());
    setThemeIcon(selectAllAction, QStringLiteral("edit-select-all"));
    connect(selectAllAction, &QAction::triggered, this, &OutputBox::selectAll);
    return menu;
}

void OutputBox::contextMenuEvent(QContextMenuEvent *event)
{
    ContextMenu::open(createStandardContextMenu(), event);
}

QRect OutputBox::textRect() const
{
    return LineEditPanel::contents(this, true, true);
}

const PaintedLine &OutputBox::paintedLine() const
{
    if (!lineIsLaidOut) {
        layOut(line, shown);
        lineIsLaidOut = true;
    }
    return line;
}

void OutputBox::layOut(PaintedLine &into, const QString &text) const
{
    into.layOut(text, font(), direction, colourEmoji.formats(text, font()));
    // Vertically where a line edit puts its line; horizontally the middle of the line on the
    // middle of the box.
    const QRect room = textRect();
    into.place(room, room.x() + (room.width() - into.width()) / 2);
}

void OutputBox::lineChanged()
{
    lineIsLaidOut = false;
    viewedLineIsLaidOut = false;
    update();
}

void OutputBox::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
        lineChanged();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void OutputBox::resizeEvent(QResizeEvent *event)
{
    lineChanged();
    QWidget::resizeEvent(event);
}

void OutputBox::setKeepsPictures(bool keep)
{
    keepsPictures = keep;
    paintCache.clear();
    update();
}

ExcerptPaintCache::Look OutputBox::look() const
{
    const QStyleOptionFrame panel = LineEditPanel::option(this, true, true);
    return { size(), devicePixelRatio(), logicalDpiY(), font(), palette().cacheKey(),
        palette().currentColorGroup(), panel.state, style(), styleSheetsReaching(this), direction,
        textRect(), autoFillBackground() ? palette().brush(backgroundRole()) : QBrush() };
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
    const QStyleOptionFrame panel = LineEditPanel::option(this, true, true);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setClipRect(textRect());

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
    paintedLine().draw(&painter, selections);
}

int OutputBox::positionAt(const QPointF &point) const
{
    return paintedLine().cursorAt(point.x());
}

QVariant OutputBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The box takes no input; where its cursor stands is asked all the same, to place a menu
    // opened from the keyboard.
    if (query != Qt::ImCursorRectangle)
        return QWidget::inputMethodQuery(query);
    return paintedLine().cursorRect(cursorPosition());
}

// The keys of a read-only line edit that move the cursor: by a character (grapheme cluster) or
// a word, with the arrows following the reading direction, or to the line's start or end; with
// the anchor left behind to select, or moved along.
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
    // A selection collapses to its end with the next character's key, to its start with the
    // previous one's, in the order of the text whatever the direction, as in a line edit.
    if (move.unit == Move::Character && !move.extend && hasSelectedText()
        && arrowsCollapseASelection())
        return move.steps > 0 ? selectionStart() + selectionLength() : selectionStart();
    const int steps = direction == Qt::LeftToRight ? move.steps : -move.steps;
    const QTextLayout::CursorMode mode
        = move.unit == Move::Word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    const int from = cursorPosition();
    return steps > 0 ? paintedLine().nextCursorPosition(from, mode)
                     : paintedLine().previousCursorPosition(from, mode);
}

void OutputBox::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (const Move *move = moveFor(event)) {
        moveCursor(movedCursor(*move), move->extend);
    } else if (!editsALine(event)) {
        // Any other key, Return among them, is the window's, as with a read-only line edit.
        event->ignore();
        return;
    }
    copyToDesktopSelection();
    event->accept();
}

// The keys a read-only line edit keeps from the window's shortcuts while it has the focus: those
// that move and select, and Copy. The keys that would edit it are the window's first.
bool OutputBox::takesBeforeShortcuts(const QKeyEvent *event)
{
    using K = QKeySequence;
    static constexpr K::StandardKey keys[] { K::Copy, K::SelectAll, K::MoveToNextWord,
        K::MoveToPreviousWord, K::MoveToStartOfLine, K::MoveToEndOfLine, K::MoveToStartOfDocument,
        K::MoveToEndOfDocument, K::SelectNextWord, K::SelectPreviousWord, K::SelectStartOfLine,
        K::SelectEndOfLine, K::SelectStartOfBlock, K::SelectEndOfBlock, K::SelectStartOfDocument,
        K::SelectEndOfDocument };
    if (std::any_of(std::begin(keys), std::end(keys),
            [event](K::StandardKey key) { return event->matches(key); }))
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier
        || modifiers == Qt::KeypadModifier;
    const int key = event->key();
    return plain
        && (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left
            || key == Qt::Key_Right);
}

bool OutputBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride
        && takesBeforeShortcuts(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Positions are found where the box has drawn the text. Every button but the right one places
// the cursor, as in a line edit; the right one opens the menu.
void OutputBox::mousePressEvent(QMouseEvent *event)
{
    pressedAt = event->position();
    if (event->button() == Qt::RightButton) {
        event->ignore();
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

// Dragged further up or down than the desktop's threshold, the selection reaches the line's start
// or end at once, as in a line edit: its start is on the left where the box lies left to right.
void OutputBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int threshold = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
    const qreal y = event->position().y();
    const int end = static_cast<int>(shown.size());
    const bool endFirst = layoutDirection() == Qt::RightToLeft;
    if (threshold > 0 && y > pressedAt.y() + threshold)
        moveCursor(endFirst ? 0 : end, true);
    else if (threshold > 0 && y + threshold < pressedAt.y())
        moveCursor(endFirst ? end : 0, true);
    else
        moveCursor(positionAt(event->position()), true);
}

void OutputBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        copyToDesktopSelection();
    QWidget::mouseReleaseEvent(event);
}

// The word at the pointer, as a line edit finds it: the word that starts before the position
// after it, up to the next word's start without the spaces before that. On a space, that is the
// word before the space; beside the text, its first or last word.
void OutputBox::selectWordAt(int position)
{
    const PaintedLine &words = paintedLine();
    const int end = static_cast<int>(shown.size());
    const int start
        = words.previousCursorPosition(std::min(position + 1, end), QTextLayout::SkipWords);
    int wordEnd = words.nextCursorPosition(start, QTextLayout::SkipWords);
    while (wordEnd > position && shown.at(wordEnd - 1).isSpace())
        --wordEnd;
    setAnchorAndCursor(start, wordEnd);
}

void OutputBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    doubleClickAt = event->position();
    doubleClickTimestamp = event->timestamp();
    selectWordAt(positionAt(event->position()));
}

// As a line edit: reached by the keyboard, the box selects its whole text; left for another
// control, it drops its selection.
void OutputBox::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason)
        && !hasSelectedText()) {
        // Told to assistive technology with the focus, not before it: a screen reader would
        // speak the selection ahead of the box's label.
        const QScopedValueRollback quiet(tellsSelection, false);
        selectAll();
    }
    update();
    QWidget::focusInEvent(event);
}

void OutputBox::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        // The focus has gone on: a screen reader has nothing to say of the box left behind.
        const QScopedValueRollback quiet(tellsSelection, false);
        deselect();
    }
    update();
    QWidget::focusOutEvent(event);
}
