#pragma once

#include <QWidget>

// Tells a screen reader a piece of news that no focused control speaks: that the animation
// started, that the input is full. Where the toolkit can announce (Qt 6.8 and later) it does;
// before that, the news is a notification, a zero-sized child that shows itself anew with the
// news as its one piece of text, which a screen reader speaks as it comes up and, as Orca builds a
// notification's braille line from the texts inside it, shows on a braille display too.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &news);
    // The news last announced.
    QString news() const;

private:
    // A zero-sized child, read as static text: the news.
    QWidget *text = nullptr;
};
