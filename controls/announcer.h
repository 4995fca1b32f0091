#pragma once

#include <QWidget>

class QLabel;

// Tells a screen reader a piece of news that no focused control speaks: that the animation
// started, that the input is full. Where the toolkit can announce (Qt 6.8 and later) it does;
// before that, the news is a notification, a zero-sized child that shows itself anew with the
// news in a label of its own, which a screen reader speaks as it comes up and, as Orca builds a
// notification's braille line from the labels inside it, shows on a braille display too.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &news);
    // The news last announced.
    QString news() const;

private:
    QLabel *label = nullptr;
};
