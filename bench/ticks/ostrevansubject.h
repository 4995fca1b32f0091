#pragma once

#include "ostrevan.h"
#include "outputbox.h"
#include "ticksubject.h"
#include "windowdriver.h"

// The real window with a message typed into its input, its speed chosen in the list before
// Start.
class OstrevanSubject : public TickSubject {
public:
    OstrevanSubject(int periodMs, const QString &message);

    QWidget *window() override { return &ostrevan; }
    QWidget *outputBox() override { return ui.output; }
    QMetaObject::Connection followOutput(
        const QObject *context, std::function<void()> onText) override
    {
        return QObject::connect(ui.output, &OutputBox::textChanged, context, std::move(onText));
    }
    void pressStart() override;
    void releaseStart() override;
    void stop() override;

private:
    Ostrevan ostrevan;
    WindowControls ui;
};
