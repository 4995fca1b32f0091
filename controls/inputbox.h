#pragma once

#include <QLineEdit>
#include <QString>

class InputLimitValidator;
class QAction;

// The input box: a line edit that keeps to a number of characters as a reader counts them
// (InputLimitValidator) without losing its undo history when the limit cuts a paste or an input
// method's commit, that can drop a composition still pending in it, and that tells assistive
// technology what it does as a listener needs it.
//
// Qt's line edit sends no text change for an undo or a redo, so a screen reader heard nothing of
// what came back. On Tab it selects its whole text, and deselects it on leaving, while the focus
// is still elsewhere for assistive technology: a screen reader spoke the text before the box's
// label, and "unselected" on the way out. The box selects and deselects there as before but tells
// nothing of it: a screen reader reads the selection with the box when the focus arrives.
//
// What an undo, a redo or a paste puts in, a screen reader decides itself whether to speak: Orca
// 48 never does (it says "undo" at most), Orca 43 only while the command's Control key is still
// down when it handles the change, which a fast typist has let go of by then. The box says which
// of those insertions go unspoken (insertedUnspoken) for the window to announce.
class InputBox : public QLineEdit {
    Q_OBJECT

public:
    InputBox(int maxCharacters, const QString &text, QWidget *parent);

    // Drops what an input method is still composing in the box, so that the box can be emptied
    // without the composition coming back: neither shown nor committed into it, not even when the
    // input method answers being reset by committing what it held.
    void discardComposition();
    // Empties the box as one edit that Ctrl+Z undoes, telling assistive technology the text that
    // went and nothing of a selection: Orca 43 shows an unfocused box whose selection changes on
    // the braille display, and may say that its text was unselected.
    void empty();

signals:
    // The limit refused a character, or left out part of a paste or of an input method's commit:
    // once for each such edit. The line edit's inputRejected() also comes for an edit that the
    // box takes whole but makes again, as a paste whose line breaks become spaces.
    void refused();
    // An undo, a redo or a paste put this text into the box, and a screen reader is not expected
    // to speak it by itself.
    void insertedUnspoken(const QString &text);

protected:
    bool event(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // To the line edit itself, noting what stays composing.
    void deliver(QInputMethodEvent *event);
    void makeReplacement();

    // Qt's line edit tells assistive technology of each change of its selection or cursor when
    // the engine that keeps its text signals it; within this scope it does not. Only for
    // selecting or deselecting, which change no text.
    class Quiet;
    // Tells assistive technology what changed since the text was `before`: what went and what
    // came, at the place where they differ. What came back comes unselected.
    void tellChangeSince(const QString &before);

    // The edits whose insertions a screen reader may leave unspoken.
    enum class Command { None, Undo, Redo, Paste };
    // Which of them an item of the line edit's context menu carries out.
    static Command menuCommand(const QAction *item);
    // Once the edit is finished (a paste cut to the limit is made again after the event that
    // made it): tells of what it put in if a screen reader is not expected to speak it. From the
    // context menu, chosen there with Return or not.
    void finishCommand(
        Command command, bool fromMenu, const QString &before, bool byReturn = false);

    // The limit cut an edit since the last command began.
    bool refusedSinceCommand = false;
    // The key command the box's current key event carries out, with the text before it.
    Command keyCommand = Command::None;
    QString beforeKeyCommand;

    InputLimitValidator *limit = nullptr;
    // Nested deliveries of events to the box, during which an edit is not finished yet.
    int eventDepth = 0;
    // What the input method shows in the box and has not committed.
    QString composing;
    // A discarded composition that the input method may still commit, refused once when it does.
    QString discarded;
};
