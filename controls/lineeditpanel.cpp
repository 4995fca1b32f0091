#include "lineeditpanel.h"

#include <QStyle>
#include <QWidget>

namespace LineEditPanel {

QStyleOptionFrame option(const QWidget *box, bool hasFrame, bool readOnly)
{
    QStyleOptionFrame panel;
    panel.initFrom(box);
    panel.rect = box->contentsRect();
    panel.lineWidth
        = hasFrame ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, box) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (readOnly)
        panel.state |= QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    return panel;
}

QRect contents(const QWidget *box, bool hasFrame, bool readOnly)
{
    const QStyleOptionFrame panel = option(box, hasFrame, readOnly);
    return box->style()->subElementRect(QStyle::SE_LineEditContents, &panel, box);
}

} // namespace LineEditPanel
