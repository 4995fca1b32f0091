#pragma once

#include "outputbox.h"

#include <QString>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

// The controls of one Ostrevan window, found by their object names as a user's tools find them.
// QVERIFY2(ui.complete(), qPrintable(ui.missing())) before using them.
struct WindowControls {
    explicit WindowControls(const QWidget &window);

    bool complete() const { return missing().isEmpty(); }
    // The object names of the controls that were not found, comma-separated.
    QString missing() const;

    // Scrolls the speed list to the row and clicks it.
    void clickSpeed(int row) const;

    QLineEdit *input;
    OutputBox *output;
    QPushButton *start;
    QPushButton *stop;
    QListWidget *list;
    QPlainTextEdit *assignment;
    QPlainTextEdit *spare;
    QTimer *timer;
};

namespace WindowDriver {

// Types text key by key, as a keyboard layout delivers it: one key event per code point, each
// carrying its text. QTest::keyClicks knows Latin-1 only.
void type(QWidget *widget, const QString &text);

// Commits text in one key event, as an input method commits a whole character.
void commit(QWidget *widget, const QString &text);

} // namespace WindowDriver
