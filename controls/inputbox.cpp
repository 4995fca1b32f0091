#include "inputbox.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>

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
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent removal(this, position, removed);
        QAccessible::updateAccessibility(&removal);
    }
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent insertion(this, position, inserted);
        QAccessible::updateAccessibility(&insertion);
    }
}

// The whole text is selected all the same, once the focus has arrived: a screen reader then meets
// the box by its label first and reads the selected text with it.
void InputBox::focusInEvent(QFocusEvent *event)
{
    if (!selectsOnFocus(event->reason()) || hasSelectedText()) {
        QLineEdit::focusInEvent(event);
        return;
    }
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && !hasSelectedText())
                selectAll();
        },
        Qt::QueuedConnection);
}

// Deselected once the focus has gone, where a screen reader no longer follows the box.
void InputBox::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    QFocusEvent keeping(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QLineEdit::focusOutEvent(&keeping);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!hasFocus())
                deselect();
        },
        Qt::QueuedConnection);
}
