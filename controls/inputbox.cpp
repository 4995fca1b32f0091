#include "inputbox.h"

#include "contextmenu.h"
#include "inputlimitvalidator.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// An input method's event that places the cursor or a selection itself.
bool movesTheCursor(const QInputMethodEvent &event)
{
    return std::any_of(event.attributes().cbegin(), event.attributes().cend(),
        [](const QInputMethodEvent::Attribute &attribute) {
            return attribute.type == QInputMethodEvent::Selection;
        });
}

// What an edit changed: what went and what came, at the place where the texts before and after
// differ, never inside a surrogate pair.
struct Change {
    qsizetype position = 0;
    QString removed;
    QString inserted;
};

Change changeBetween(const QString &before, const QString &after)
{
    const auto shorter = std::min(before.size(), after.size());
    qsizetype prefix
        = std::mismatch(before.cbegin(), before.cbegin() + shorter, after.cbegin()).first
        - before.cbegin();
    qsizetype suffix = 0;
    while (suffix < shorter - prefix
        && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    if (prefix > 0 && before.at(prefix - 1).isHighSurrogate())
        --prefix;
    if (suffix > 0 && before.at(before.size() - suffix).isLowSurrogate())
        --suffix;
    return { prefix, before.sliced(prefix, before.size() - suffix - prefix),
        after.sliced(prefix, after.size() - suffix - prefix) };
}

// Whether the last key a context menu took was Return, with which Orca 43 speaks what the chosen
// item put into the box, as it speaks text that completes itself on Return.
class MenuKeys : public QObject {
public:
    explicit MenuKeys(QObject *menu) : QObject(menu) { menu->installEventFilter(this); }
    bool byReturn = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            byReturn = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return;
        else if (event->type() == QEvent::MouseButtonRelease)
            byReturn = false;
        return QObject::eventFilter(watched, event);
    }
};

// Whether the screen reader may speak by itself what a command put into the box.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Announcements reach assistive technology from Qt 6.8 on, as with Orca 48, which speaks nothing
// of what an undo, a redo or a paste inserts ("Not speaking inserted string due to lack of
// cause", or "Insertion is believed to be due to paste"). Orca 43 ignores announcements and so
// still speaks only what it would have.
bool spokenByReader(bool, bool, bool, const QString &)
{
    return false;
}
#else
bool spokenByReader(bool undo, bool fromMenu, bool byReturn, const QString &inserted)
{
    // Orca 43 (Debian 12, Qt 6.4) speaks an insertion when the last key it was told of holds
    // Control: while Control is down, it speaks the text, except a redo or a paste that inserts
    // the clipboard's text, of which it says "Pasted" instead. From a menu it speaks what Return
    // made.
    if (fromMenu)
        return byReturn;
    if (!QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier))
        return false;
    if (undo)
        return true;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return !clipboard || inserted != clipboard->text();
}
#endif

// Orca 43 takes a command's key before the box does, and handles the box's change moments later:
// Control let go in between leaves it unspoken ("Not speaking inserted string due to lack of
// cause"). Let go 50 ms or more after the key, Orca had spoken it. The keyboard itself is asked,
// not the release's arrival in the box, which comes only after the screen reader has taken it
// and so late when the machine is busy.
constexpr int releaseBeforeSpeechMs = 50;

// The reasons for which a line edit selects its whole text when it takes the focus.
bool selectsOnFocus(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

} // namespace

InputBox::InputBox(int maxCharacters, const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    limit = new InputLimitValidator(maxCharacters, this);
    setValidator(limit);
    // Edits that arrive outside the box's own events (its context menu's Paste, assistive
    // technology) are finished when the event that made them returns.
    connect(
        this, &QLineEdit::inputRejected, this, &InputBox::makeReplacement, Qt::QueuedConnection);
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (limit->lostPart()) {
            refusedSinceCommand = true;
            emit refused();
        }
    });
}

void InputBox::discardComposition()
{
    if (composing.isEmpty())
        return;
    discarded = composing;
    // What an input method sends when it cancels: no commit and nothing composing. The box then
    // has nothing left to commit when its text is selected or changed.
    QInputMethodEvent cancel;
    deliver(&cancel);
    // Reset, the input method forgets the composition; some (Hangul) commit it instead.
    if (hasFocus())
        QGuiApplication::inputMethod()->reset();
}

bool InputBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Whatever the input method commits after the user acts again is the user's.
        discarded.clear();
        break;
    default:
        break;
    }
    ++eventDepth;
    const bool handled = QLineEdit::event(event);
    --eventDepth;
    if (eventDepth == 0) {
        makeReplacement();
        if (keyCommand != Command::None) {
            const Command command = std::exchange(keyCommand, Command::None);
            finishCommand(command, false, std::exchange(beforeKeyCommand, QString()));
        }
    }
    return handled;
}

void InputBox::inputMethodEvent(QInputMethodEvent *event)
{
    if (!discarded.isEmpty() && event->replacementLength() == 0
        && event->commitString() == discarded) {
        discarded.clear();
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        deliver(&withoutCommit);
        return;
    }
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
        discarded.clear();

    // A commit at the cursor is cut to what fits before the line edit sees it: refused and made
    // again, it would lose its place in the undo history.
    if (!event->commitString().isEmpty() && event->replacementLength() == 0 && !hasSelectedText()
        && !movesTheCursor(*event)) {
        const auto fit = limit->fitting({ text(), cursorPosition(), 0, event->commitString() });
        if (!fit || fit->insertion != event->commitString()) {
            QInputMethodEvent cut(event->preeditString(), event->attributes());
            if (fit)
                cut.setCommitString(fit->insertion);
            // As the line edit tells of an edit that its validator refuses.
            emit inputRejected();
            deliver(&cut);
            return;
        }
    }

    deliver(event);
    // Any other commit that the limit refused: commit what fits, with the same composition,
    // which the line edit would misplace after an edit of another kind.
    if (const auto fit = limit->takeReplacement()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(fit->insertion, event->replacementStart(), event->replacementLength());
        deliver(&cut);
    }
}

void InputBox::deliver(QInputMethodEvent *event)
{
    QLineEdit::inputMethodEvent(event);
    composing = event->preeditString();
}

void InputBox::makeReplacement()
{
    // The box's events begin before the limit exists.
    const auto edit = limit ? limit->takeReplacement() : std::nullopt;
    // Nothing waits, or the box has changed since the edit was refused.
    if (!edit || text() != edit->before)
        return;
    setSelection(static_cast<int>(edit->start), static_cast<int>(edit->removed));
    if (edit->insertion.isEmpty())
        del();
    else
        insert(edit->insertion);
}

void InputBox::keyPressEvent(QKeyEvent *event)
{
    const Command command = event->matches(QKeySequence::Undo) ? Command::Undo
        : event->matches(QKeySequence::Redo)                   ? Command::Redo
        : event->matches(QKeySequence::Paste)                  ? Command::Paste
                                                               : Command::None;
    if (command == Command::None) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString before = text();
    refusedSinceCommand = false;
    QLineEdit::keyPressEvent(event);
    // The line edit tells of a paste itself.
    if (command != Command::Paste)
        tellChangeSince(before);
    keyCommand = command;
    beforeKeyCommand = before;
}

void InputBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    const QString before = text();
    refusedSinceCommand = false;
    const auto *keys = new MenuKeys(menu);
    for (QAction *action : menu->actions()) {
        const Command command = menuCommand(action);
        if (command == Command::None)
            continue;
        connect(action, &QAction::triggered, this, [this, before, command, keys] {
            if (command != Command::Paste)
                tellChangeSince(before);
            // After a paste that the limit cut has been made again, which is queued too.
            QMetaObject::invokeMethod(
                this,
                [this, before, command, byReturn = keys->byReturn] {
                    finishCommand(command, true, before, byReturn);
                },
                Qt::QueuedConnection);
        });
    }
    ContextMenu::open(menu, event);
}

// By their captions, as the line edit writes them: Qt 6.4 gives its menu's items no object names.
InputBox::Command InputBox::menuCommand(const QAction *item)
{
    const QString caption = item->text().section(QLatin1Char('\t'), 0, 0);
    if (caption == QLineEdit::tr("&Undo"))
        return Command::Undo;
    if (caption == QLineEdit::tr("&Redo"))
        return Command::Redo;
    if (caption == QLineEdit::tr("&Paste"))
        return Command::Paste;
    return Command::None;
}

void InputBox::finishCommand(Command command, bool fromMenu, const QString &before, bool byReturn)
{
    const QString inserted = changeBetween(before, text()).inserted;
    if (inserted.isEmpty())
        return;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Before Qt 6.8 the news is a notification, which a screen reader reads when it comes up, by
    // then with the latest news in it: of an edit cut to the limit, it tells that the input is
    // full.
    if (refusedSinceCommand)
        return;
#endif
    if (!spokenByReader(command == Command::Undo, fromMenu, byReturn, inserted)) {
        emit insertedUnspoken(inserted);
        return;
    }
    // Spoken if Control stays down a moment longer: announced if it was let go by then.
    if (!fromMenu) {
        QTimer::singleShot(releaseBeforeSpeechMs, this, [this, inserted] {
            if (!QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier))
                emit insertedUnspoken(inserted);
        });
    }
}

void InputBox::tellChangeSince(const QString &before)
{
    if (text() == before)
        return;
    const Change change = changeBetween(before, text());
    const auto position = static_cast<int>(change.position);
    const QString &removed = change.removed;
    const QString &inserted = change.inserted;
    // An undo brings back a removed selection selected; a screen reader then says only that a
    // selection came back. With the cursor after it instead, it says what came back.
    const auto insertedEnd = position + static_cast<int>(inserted.size());
    if (!inserted.isEmpty() && selectionStart() == position && selectionEnd() == insertedEnd)
        setCursorPosition(insertedEnd);
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent removal(this, position, removed);
        QAccessible::updateAccessibility(&removal);
    }
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent insertion(this, position, inserted);
        QAccessible::updateAccessibility(&insertion);
    }
}

class InputBox::Quiet {
public:
    explicit Quiet(InputBox *box) : box(box), blocker(lineEngine(box)) { }
    Q_DISABLE_COPY_MOVE(Quiet)
    // What the engine's signals would have done besides: repaint, and tell the input method
    // where the cursor is.
    ~Quiet()
    {
        blocker.unblock();
        box->update();
        box->updateMicroFocus();
    }

private:
    // The line edit's private engine, a child object of its own; without it (another Qt), the box
    // tells all as a line edit does.
    static QObject *lineEngine(InputBox *box)
    {
        for (QObject *child : box->children()) {
            if (child->inherits("QWidgetLineControl"))
                return child;
        }
        return nullptr;
    }

    InputBox *box;
    QSignalBlocker blocker;
};

void InputBox::empty()
{
    if (text().isEmpty())
        return;
    {
        const Quiet quiet(this);
        selectAll();
        del();
    }
    // The line edit's own change notification came from the engine, which was quiet.
    emit textChanged(text());
}

// Selected as Qt's line edit selects on Tab, but quietly; a click, or a selection kept from
// before, goes to the line edit as it is.
void InputBox::focusInEvent(QFocusEvent *event)
{
    if (!selectsOnFocus(event->reason()) || hasSelectedText() || !inputMask().isEmpty()) {
        QLineEdit::focusInEvent(event);
        return;
    }
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    const Quiet quiet(this);
    selectAll();
}

// Deselected as Qt's line edit deselects on leaving, but quietly; leaving for a menu or another
// window keeps the selection, as there.
void InputBox::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    QFocusEvent keeping(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QLineEdit::focusOutEvent(&keeping);
    const Quiet quiet(this);
    deselect();
}
