#include "titlebar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

CloseButton::CloseButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void CloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    if (isDown())
        painter.fillRect(rect(), palette().color(group, QPalette::Mid));
    else if (underMouse())
        painter.fillRect(rect(), palette().color(group, QPalette::Midlight));
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(group, QPalette::WindowText));
    pen.setWidthF(2);
    painter.setPen(pen);
    const QRectF cross
        = QRectF(rect()).adjusted(width() * 0.3, height() * 0.3, -width() * 0.3, -height() * 0.3);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
}

TitleBar::TitleBar(const Look &look, QWidget *parent)
    : QWidget(parent), look(look), close(new CloseButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    connect(close, &QAbstractButton::clicked, this, &TitleBar::closeClicked);
}

QRect TitleBar::iconRect() const
{
    return { look.spacing, (height() - look.iconSize) / 2, look.iconSize, look.iconSize };
}

void TitleBar::resizeEvent(QResizeEvent *)
{
    close->setGeometry(width() - look.spacing - look.buttonSize, (height() - look.buttonSize) / 2,
        look.buttonSize, look.buttonSize);
}

void TitleBar::changeEvent(QEvent *event)
{
    // The caption and the cross grey out while another window is active.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QIcon icon = window()->windowIcon();
    if (!icon.isNull())
        icon.paint(&painter, iconRect());

    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    QFont captionFont = font();
    captionFont.setPixelSize(look.captionPixelSize);
    painter.setFont(captionFont);
    painter.setPen(palette().color(group, QPalette::WindowText));
    // Centred on the bar, clear of the icon and the button on either side.
    const int sideRoom = look.spacing * 2 + std::max(look.iconSize, look.buttonSize);
    const QRect captionRect = rect().adjusted(sideRoom, 0, -sideRoom, 0);
    const QString caption = painter.fontMetrics().elidedText(
        window()->windowTitle(), Qt::ElideRight, captionRect.width());
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A title bar commonly maximizes on a double click; this window keeps its size.
    event->accept();
}
