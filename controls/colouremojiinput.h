#pragma once

#include "colouremoji.h"

#include <QObject>

class QLineEdit;

// Gives a line edit's layout the colour emoji runs of its text (ColourEmoji), after every change
// of its text or font. A line edit takes formats for its layout only with an input method's
// event, so the runs come as one that composes nothing: it changes neither the text, nor the
// cursor, nor the undo history. While an input method composes, its own formats stand; once it is
// done, the runs come back.
class ColourEmojiInput : public QObject {
    Q_OBJECT

public:
    // Watches box, as its child.
    explicit ColourEmojiInput(QLineEdit *box);

    // The runs the box's layout now has.
    const QList<QTextLayout::FormatRange> &formats() const { return given; }
    // The runs of the box's helper, if it has one.
    static QList<QTextLayout::FormatRange> formatsOf(const QLineEdit *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void give(const QList<QTextLayout::FormatRange> &formats);

    QLineEdit *box;
    ColourEmoji colourEmoji;
    QList<QTextLayout::FormatRange> given;
    bool composing = false;
    bool giving = false;
};
