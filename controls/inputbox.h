#pragma once

#include <QLineEdit>

// The input: a line edit that tells assistive technology what it does as a listener needs it.
// Qt's line edit sends no text change for an undo or a redo, so a screen reader heard nothing of
// what came back. On Tab it selects its whole text, and deselects it on leaving, while the focus
// is still elsewhere for assistive technology: a screen reader spoke the text before the box's
// label, and "unselected" on the way out. The box selects and deselects there as before but tells
// nothing of it: a screen reader reads the selection with the box when the focus arrives.
class InputBox : public QLineEdit {
    Q_OBJECT

public:
    InputBox(const QString &text, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Qt's line edit tells assistive technology of each change of its selection or cursor when
    // the engine that keeps its text signals it; within this scope it does not. Only for
    // selecting or deselecting, which change no text.
    class Quiet;
    // Tells assistive technology what changed since the text was `before`: what went and what
    // came, at the place where they differ. What came back comes unselected.
    void tellChangeSince(const QString &before);
};
