/*
 * Paints push button panels as a flat face inside a bevel and hands every other primitive to the
 * Fusion base style.
 */
#include "facestyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <qdrawutil.h>

FaceStyle::FaceStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

void FaceStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
    QPainter *painter, const QWidget *widget) const
{
    if (element != PE_PanelButtonCommand) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // State_On counts as well, so a checked button stays sunken after the mouse is released.
    const bool sunken = option->state & (State_Sunken | State_On);
    const QBrush face = option->palette.brush(QPalette::Button);
    painter->save();
    painter->fillRect(option->rect, face);
    qDrawWinButton(painter, option->rect, option->palette, sunken, &face);
    painter->restore();
}
