#include "inputbox.h"

#include "inputlimitvalidator.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

#include <algorithm>

namespace {

// An input method's event that places the cursor or a selection itself.
bool movesTheCursor(const QInputMethodEvent &event)
{
    return std::any_of(event.attributes().cbegin(), event.attributes().cend(),
        [](const QInputMethodEvent::Attribute &attribute) {
            return attribute.type == QInputMethodEvent::Selection;
        });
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
    if (eventDepth == 0)
        makeReplacement();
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
