#include "titledframe.h"

#include "fixedcontent.h"
#include "titlebar.h"

#include <QPainter>

namespace FC = FixedContent;

TitledFrame::TitledFrame(QWidget &content)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), content(content),
      bar(new TitleBar({ FC::titleBarIconSize, FC::titleBarCaptionPixelSize, FC::titleBarButtonSize,
                           FC::titleBarSpacing },
          this))
{
    setObjectName(content.objectName() + QStringLiteral("Frame"));
    setWindowTitle(content.windowTitle());
    setWindowIcon(content.windowIcon());
    setPalette(FC::titleBarPalette());
    bar->setPalette(FC::titleBarPalette());
    bar->setAccessibleName(content.windowTitle());
    bar->closeButton()->setAccessibleName(FC::closeButtonName.toString());
    bar->closeButton()->setToolTip(FC::closeButtonName.toString());
    connect(bar, &TitleBar::closeClicked, this, &QWidget::close);

    // Moving the window into the frame takes the focus from it; it goes back where it was.
    QWidget *focused = content.focusWidget();
    content.setParent(this);
    const int border = FC::frameBorderWidth;
    bar->setGeometry(border, border, content.width(), FC::titleBarHeight - border);
    content.move(border, FC::titleBarHeight);
    setFixedSize(content.width() + 2 * border, FC::titleBarHeight + content.height() + border);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

TitledFrame::~TitledFrame()
{
    content.setParent(nullptr);
}

void TitledFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // Around the frame at its size, also while a desktop holds it larger.
    painter.drawRect(QRect(QPoint(), maximumSize()).adjusted(0, 0, -1, -1));
}
