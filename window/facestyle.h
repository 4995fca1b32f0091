#pragma once

#include <QProxyStyle>

// Qt's Fusion style with push buttons drawn as graphical buttons: the face is exactly the
// button's own background colour, framed by a raised bevel that sinks while pressed. Fusion
// alone lightens and desaturates the face into a gradient.
class FaceStyle : public QProxyStyle {
    Q_OBJECT

public:
    FaceStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};
