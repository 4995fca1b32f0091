#pragma once

class QLineEdit;
class QWidget;

// What the tick host drives: a window with an output box, started and stopped as a user would.
class TickSubject {
public:
    virtual ~TickSubject() = default;

    virtual QWidget *window() = 0;
    virtual QLineEdit *outputBox() = 0;
    // A click on Start happens when the pressed button is released; the ticks are counted from
    // then.
    virtual void pressStart() = 0;
    virtual void releaseStart() = 0;
    virtual void stop() = 0;
};
