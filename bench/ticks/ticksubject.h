#pragma once

#include <QMetaObject>

#include <functional>

class QObject;
class QWidget;

// What the tick host drives: a window with an output box, started and stopped as a user would.
class TickSubject {
public:
    virtual ~TickSubject() = default;

    virtual QWidget *window() = 0;
    virtual QWidget *outputBox() = 0;
    // Calls onText, in context, each time a new text reaches the output box.
    virtual QMetaObject::Connection followOutput(
        const QObject *context, std::function<void()> onText)
        = 0;
    // A click on Start happens when the pressed button is released; the ticks are counted from
    // then.
    virtual void pressStart() = 0;
    virtual void releaseStart() = 0;
    virtual void stop() = 0;
};
