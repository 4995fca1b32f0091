/*
 * Builds a palette from role entries, giving active and inactive widgets the same colour.
 */
#include "lightpalette.h"

#include "fixedcontent.h"

namespace FC = FixedContent;

QPalette lightPalette()
{
    QPalette palette;
    for (const FC::PaletteEntry &entry : FC::lightPalette) {
        QColor normal = FC::toColor(entry.normal);
        QColor disabled = FC::toColor(entry.disabled);
        normal.setAlpha(entry.alpha);
        disabled.setAlpha(entry.alpha);
        palette.setColor(QPalette::Active, entry.role, normal);
        palette.setColor(QPalette::Inactive, entry.role, normal);
        palette.setColor(QPalette::Disabled, entry.role, disabled);
    }
    // Without a group this sets all three, and after the loop it overrides any Window entry.
    palette.setColor(QPalette::Window, FC::toColor(FC::windowBackground));
    return palette;
}
