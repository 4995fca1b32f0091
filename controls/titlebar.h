#pragma once

#include <QAbstractButton>
#include <QWidget>

// The close button of a title bar: a cross, shaded while the pointer is over it or it is down.
class CloseButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CloseButton(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A title bar that the window draws itself: its icon, its caption and one close button, nothing
// that minimizes or maximizes it. A press elsewhere on the bar lets the window system move the
// window; a double click or a right click does nothing. Colours come from the palette: Window
// behind, WindowText for the caption and the cross (the inactive group's while the window is not
// active), Midlight and Mid behind the cross under the pointer and pressed.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int iconSize;
        int captionPixelSize;
        int buttonSize;
        int spacing;
    };

    TitleBar(const Look &look, QWidget *parent);

    CloseButton *closeButton() const { return close; }

signals:
    void closeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect iconRect() const;

    Look look;
    CloseButton *close;
};
