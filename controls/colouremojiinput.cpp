#include "colouremojiinput.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QTimer>

ColourEmojiInput::ColourEmojiInput(QLineEdit *box) : QObject(box), box(box)
{
    connect(box, &QLineEdit::textChanged, this, &ColourEmojiInput::update);
    box->installEventFilter(this);
    update();
}

QList<QTextLayout::FormatRange> ColourEmojiInput::formatsOf(const QLineEdit *box)
{
    const auto *input = box->findChild<ColourEmojiInput *>(QString(), Qt::FindDirectChildrenOnly);
    return input ? input->formats() : QList<QTextLayout::FormatRange>();
}

void ColourEmojiInput::update()
{
    if (composing || box->echoMode() != QLineEdit::Normal)
        return;
    const QList<QTextLayout::FormatRange> formats = colourEmoji.formats(box->text(), box->font());
    // The line edit keeps its formats through a change of its text: where the runs stay where
    // they were, it needs no second layout.
    if (formats == given)
        return;
    give(formats);
}

// The line edit places a format relative to its cursor.
void ColourEmojiInput::give(const QList<QTextLayout::FormatRange> &formats)
{
    QList<QInputMethodEvent::Attribute> attributes;
    const int cursor = box->cursorPosition();
    for (const QTextLayout::FormatRange &run : formats)
        attributes.append({ QInputMethodEvent::TextFormat, run.start - cursor, run.length,
            QVariant(static_cast<QTextFormat>(run.format)) });
    QInputMethodEvent runs(QString(), attributes);
    giving = true;
    QCoreApplication::sendEvent(box, &runs);
    giving = false;
    given = formats;
}

bool ColourEmojiInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != box || giving)
        return false;
    switch (event->type()) {
    case QEvent::InputMethod: {
        // The input method's event replaces the box's formats with its own.
        composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        given.clear();
        if (!composing)
            QTimer::singleShot(0, this, &ColourEmojiInput::update);
        break;
    }
    case QEvent::FontChange:
        QTimer::singleShot(0, this, &ColourEmojiInput::update);
        break;
    default:
        break;
    }
    return false;
}
