#include "inputbox.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>

namespace {

bool isUndoOrRedo(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
}

// The reasons for which a line edit selects its whole text when it takes the focus.
bool selectsOnFocus(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

} // namespace

InputBox::InputBox(const QString &text, QWidget *parent) : QLineEdit(text, parent) { }

void InputBox::keyPressEvent(QKeyEvent *event)
{
    if (!isUndoOrRedo(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    tellChangeSince(before);
}

void InputBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    const QString before = text();
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-undo")
            || action->objectName() == QLatin1String("edit-redo"))
            connect(action, &QAction::triggered, this, [this, before] { tellChangeSince(before); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void InputBox::tellChangeSince(const QString &before)
{
    const QString after = text();
    if (after == before)
        return;
    const auto shorter = std::min(before.size(), after.size());
    qsizetype prefix
        = std::mismatch(before.cbegin(), before.cbegin() + shorter, after.cbegin()).first
        - before.cbegin();
    qsizetype suffix = 0;
    while (suffix < shorter - prefix
        && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    // Never inside a surrogate pair.
    if (prefix > 0 && before.at(prefix - 1).isHighSurrogate())
        --prefix;
    if (suffix > 0 && before.at(before.size() - suffix).isLowSurrogate())
        --suffix;
    const auto position = static_cast<int>(prefix);
    const QString removed = before.sliced(prefix, before.size() - suffix - prefix);
    const QString inserted = after.sliced(prefix, after.size() - suffix - prefix);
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
