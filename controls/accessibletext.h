#pragma once

#include "paintedline.h"

#include <QAccessibleWidget>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QTextLayout;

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

// Qt's accessibility bridge asks the rectangle of every offset of a range one by one, within one
// call, and each answer would lay the text out afresh (for colour emoji, milliseconds each).
// While its caller holds it, a box lays its text out once; nothing can change the box meanwhile.
class HoldsLayout {
public:
    virtual void holdLayout(bool hold) = 0;

protected:
    ~HoldsLayout() = default;
};

// The selection, the cursor and the painted characters of a box of one line, for either kind the
// window has: Qt's line edit (the input) and the output box, which offer the same calls for them.
template <typename Box> class AccessibleLine : public AccessibleTextBox, public HoldsLayout {
public:
    explicit AccessibleLine(Box *box) : AccessibleTextBox(box, QAccessible::EditableText) { }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = *startOffset + box()->selectionLength();
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    // Any offsets, from anyone: both ends are brought into the text first, so that neither the
    // length between them nor the box's own start + length can overflow.
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const int length = characterCount();
        startOffset = std::clamp(startOffset, 0, length);
        endOffset = std::clamp(endOffset, 0, length);
        box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        box()->setCursorPosition(std::clamp(position, 0, characterCount()));
    }

    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset > characterCount())
            return {};
        std::optional<Laid> fresh;
        const Laid &laid = holding ? heldLayout() : fresh.emplace(laidOut());
        return PaintedLine::characterBox(*laid.layout, laid.origin, offset)
            .translated(box()->mapToGlobal(QPoint(0, 0)));
    }
    void holdLayout(bool hold) override
    {
        holding = hold;
        held.reset();
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        QTextLayout layout;
        QPointF origin;
        layOut(layout, origin);
        return PaintedLine::characterAt(layout, origin, box()->mapFromGlobal(QPointF(point)));
    }
    using AccessibleTextBox::text;

protected:
    Box *box() const { return static_cast<Box *>(widget()); }
    // The box's text laid out as it is painted, with its origin in the box's coordinates.
    virtual void layOut(QTextLayout &layout, QPointF &origin) const = 0;
    QList<int> lineStarts() const override { return { 0 }; }
    QList<int> paragraphStarts() const override { return { 0 }; }

private:
    struct Laid {
        std::unique_ptr<QTextLayout> layout = std::make_unique<QTextLayout>();
        QPointF origin;
    };
    Laid laidOut() const
    {
        Laid laid;
        layOut(*laid.layout, laid.origin);
        return laid;
    }
    const Laid &heldLayout() const
    {
        if (!held)
            held = laidOut();
        return *held;
    }

    bool holding = false;
    mutable std::optional<Laid> held;
};

// A single-line box whose text Qt's line edit paints: the input box.
class AccessibleLineBox : public AccessibleLine<QLineEdit>,
                          public QAccessibleEditableTextInterface {
public:
    explicit AccessibleLineBox(QLineEdit *box);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString &text) override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    using AccessibleTextBox::text;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

protected:
    QString content() const override;
    void layOut(QTextLayout &layout, QPointF &origin) const override;
};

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
    QList<int> lineStarts() const override;
    QList<int> paragraphStarts() const override;

private:
    QPlainTextEdit *area() const;
};

// Qt asks an installed factory for the interface of each object by its class names, most
// derived first. Qt's factory API takes a plain function, so this is one; it keeps no state.
QAccessibleInterface *accessibleTextFactory(const QString &className, QObject *object);
