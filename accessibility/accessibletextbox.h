#pragma once

#include <QAccessibleWidget>

// The text of the window's boxes as assistive technology reads it. Qt's own accessible text for
// line edits and plain text areas loops for ever on some queries at the end of the text (the
// word or sentence at the last offset) and gives overlapping or missing pieces on others, places
// a centred line's characters as if it were left-aligned, and reports no attribute run that
// covers the text. These answer every query from the text and the painted layout.
//
// Offsets count UTF-16 code units, as Qt's accessibility bridge does everywhere else; a
// character is a grapheme cluster and is never split. The pieces of each boundary kind are
// consecutive, so reading piece after piece gives every character once: a word runs from its
// start to the next word's start, a line is one painted line with its line break.
class AccessibleTextBox : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    AccessibleTextBox(QWidget *box, QAccessible::Role role);

    void *interface_cast(QAccessible::InterfaceType type) override;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleWidget::text() names the text interface's text() too.
    using QAccessibleWidget::text;

protected:
    virtual QString content() const = 0;
    // Where each painted line and each paragraph starts, in ascending order from 0.
    virtual QList<int> lineStarts() const = 0;
    virtual QList<int> paragraphStarts() const = 0;

private:
    enum class Side { Before, At, After };
    QString piece(Side side, int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const;
    QList<int> cuts(const QString &text, QAccessible::TextBoundaryType boundaryType) const;
};
