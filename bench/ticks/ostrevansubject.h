#pragma once

#include "ostrevan.h"
#include "ticksubject.h"
#include "windowdriver.h"

// The real window with its default input, its speed chosen in the list before Start.
class OstrevanSubject : public TickSubject {
public:
    explicit OstrevanSubject(int periodMs);

    QWidget *window() override { return &ostrevan; }
    QLineEdit *outputBox() override { return ui.output; }
    void pressStart() override;
    void releaseStart() override;
    void stop() override;

private:
    Ostrevan ostrevan;
    WindowControls ui;
};
