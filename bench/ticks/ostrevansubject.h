#pragma once

#include "ostrevan.h"
#include "ticksubject.h"

class QPushButton;

// The real window with its default input, its speed chosen in the list before Start.
class OstrevanSubject : public TickSubject {
public:
    explicit OstrevanSubject(int periodMs);

    QWidget *window() override { return &ostrevan; }
    QLineEdit *outputBox() override { return output; }
    void pressStart() override;
    void releaseStart() override;
    void stop() override;

private:
    Ostrevan ostrevan;
    QLineEdit *output = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
};
