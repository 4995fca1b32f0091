/*
 * Presents a QPlainTextEdit to assistive technology: its text, selection, cursor and the places of
 * its characters. It supplies the content and the line and paragraph starts, and the base class
 * cuts these into the pieces a reader asks for.
 */
#pragma once

#include "accessibletextbox.h"

class QPlainTextEdit;

// A read-only text area with wrapped lines: the assignment.
class AccessibleTextArea : public AccessibleTextBox {
public:
    explicit AccessibleTextArea(QPlainTextEdit *area);

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    using AccessibleTextBox::text;

protected:
    QString content() const override;
    // These starts must be offsets into the very string content() returns, since the base class
    // cuts that string at them.
    QList<int> lineStarts() const override;
    QList<int> paragraphStarts() const override;

private:
    QPlainTextEdit *area() const;
};
