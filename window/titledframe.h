#pragma once

#include <QWidget>

class TitleBar;

// A window inside a frame of the program's own: a title bar with the window's icon, its caption
// and a close button above it, and a thin border around both. For a Wayland compositor that
// leaves the title bar to the program, where Qt's own would offer minimize and maximize to a
// window that has neither. The frame keeps the window's size and closes with its close button;
// it holds the window without owning it and gives it back when it goes.
class TitledFrame : public QWidget {
    Q_OBJECT

public:
    explicit TitledFrame(QWidget &content);
    ~TitledFrame() override;

    TitleBar *titleBar() const { return bar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget &content;
    TitleBar *bar;
};
