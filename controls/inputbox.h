#pragma once

#include <QLineEdit>
#include <QString>

class InputLimitValidator;

// The input box: a line edit that keeps to a number of characters as a reader counts them
// (InputLimitValidator) without losing its undo history when the limit cuts a paste or an input
// method's commit, and that can drop a composition still pending in it.
class InputBox : public QLineEdit {
    Q_OBJECT

public:
    InputBox(int maxCharacters, const QString &text, QWidget *parent);

    // Drops what an input method is still composing in the box, so that the box can be emptied
    // without the composition coming back: neither shown nor committed into it, not even when the
    // input method answers being reset by committing what it held.
    void discardComposition();

protected:
    bool event(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // To the line edit itself, noting what stays composing.
    void deliver(QInputMethodEvent *event);
    void makeReplacement();

    InputLimitValidator *limit = nullptr;
    // Nested deliveries of events to the box, during which an edit is not finished yet.
    int eventDepth = 0;
    // What the input method shows in the box and has not committed.
    QString composing;
    // A discarded composition that the input method may still commit, refused once when it does.
    QString discarded;
};
