#include "lightpalette.h"

#include "fixedcontent.h"

#include <QStyle>

namespace FC = FixedContent;

QPalette lightPalette(const QStyle &style)
{
    QPalette palette = style.standardPalette();
    palette.setColor(QPalette::Window, FC::toColor(FC::windowBackground));
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        const FC::Rgb &selection
            = group == QPalette::Active ? FC::selectionBackground : FC::inactiveSelectionBackground;
        palette.setColor(group, QPalette::Highlight, FC::toColor(selection));
        palette.setColor(group, QPalette::HighlightedText, FC::toColor(FC::selectionText));
    }
    return palette;
}
