#pragma once

#include <QLineEdit>

// The input: a line edit that tells assistive technology what it does as a listener needs it.
// Qt's line edit sends no text change for an undo or a redo, so a screen reader heard nothing of
// what came back; and on Tab it selects its text before the focus arrives there for assistive
// technology, and deselects it on leaving while it still has the focus, so that a screen reader
// spoke the text before the box's label and "unselected" on the way out.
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
    // Tells assistive technology what changed since the text was `before`: what went and what
    // came, at the place where they differ.
    void tellChangeSince(const QString &before);
};
