#pragma once

#include "ticksubject.h"

#include <QLineEdit>
#include <QStringList>

class QTimer;

// The floor of the animation: a bare timer of the same type as Ostrevan's updating a bare
// read-only line edit of the output box's size and font with the same excerpts of the same
// message, taken from a list made beforehand.
class FloorSubject : public TickSubject {
public:
    FloorSubject(int periodMs, const QString &message);

    QWidget *window() override { return &box; }
    QWidget *outputBox() override { return &box; }
    QMetaObject::Connection followOutput(
        const QObject *context, std::function<void()> onText) override
    {
        return QObject::connect(&box, &QLineEdit::textChanged, context, std::move(onText));
    }
    void pressStart() override { }
    void releaseStart() override;
    void stop() override;

private:
    QLineEdit box;
    QTimer *timer;
    QStringList excerpts;
    qsizetype next = 0;
};
