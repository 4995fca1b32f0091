#include "fixedcontent.h"

namespace FixedContent {

QRect toPixels(const Twips &twips)
{
    return { twips.left / twipsPerPixel, twips.top / twipsPerPixel, twips.width / twipsPerPixel,
        twips.height / twipsPerPixel };
}

QColor toColor(const Rgb &rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString assignmentText()
{
    QString text;
    for (const QStringView line : assignmentLines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

} // namespace FixedContent
