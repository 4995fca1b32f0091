#pragma once

#include "accessiblesingleline.h"
#include "holdslayout.h"

#include <QLineEdit>

// A single-line box whose text Qt's line edit paints: the input box.
class AccessibleLineEdit : public AccessibleSingleLine<QLineEdit>,
                           public QAccessibleEditableTextInterface,
                           public HoldsLayout {
public:
    explicit AccessibleLineEdit(QLineEdit *box);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString &text) override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    using AccessibleTextBox::text;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

    void holdLayout(bool hold) override;

protected:
    QString content() const override;
    const PaintedLine &line() const override;

private:
    // The line edit's own layout and placement, which it does not share, made again as it
    // paints them.
    void layOut(PaintedLine &line) const;

    mutable PaintedLine laid;
    bool holding = false;
    mutable bool laidWhileHeld = false;
};
