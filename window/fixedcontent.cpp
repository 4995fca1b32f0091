/*
 * Turns the constant tables into Qt values: rectangles, colours, palettes and the assignment's
 * text. The title bar's palette starts from the light one, so roles it does not override keep
 * those colours.
 */
#include "fixedcontent.h"

namespace FixedContent {

QRect toPixels(const Twips &twips)
{
    // Integer division drops any fraction: 4575 twips give 305 pixels, while 100 would give 6.
    return { twips.left / twipsPerPixel, twips.top / twipsPerPixel, twips.width / twipsPerPixel,
        twips.height / twipsPerPixel };
}

QColor toColor(const Rgb &rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QPalette lightPalette()
{
    QPalette palette;
    for (const PaletteEntry &entry : paletteColours) {
        QColor normal = toColor(entry.normal);
        QColor disabled = toColor(entry.disabled);
        // Rgb carries no alpha, so it is applied here; the placeholder's 128 leaves its black
        // about half transparent.
        normal.setAlpha(entry.alpha);
        disabled.setAlpha(entry.alpha);
        palette.setColor(QPalette::Active, entry.role, normal);
        palette.setColor(QPalette::Inactive, entry.role, normal);
        palette.setColor(QPalette::Disabled, entry.role, disabled);
    }
    return palette;
}

QPalette titleBarPalette()
{
    QPalette palette = lightPalette();
    // Sets no Disabled colour, so that group stays as lightPalette() made it.
    const auto both = [&palette](QPalette::ColorRole role, const Rgb &active, const Rgb &inactive) {
        palette.setColor(QPalette::Active, role, toColor(active));
        palette.setColor(QPalette::Inactive, role, toColor(inactive));
    };
    both(QPalette::Window, titleBarBackground, titleBarBackground);
    both(QPalette::WindowText, titleBarText, titleBarInactiveText);
    both(QPalette::Midlight, closeButtonHover, closeButtonHover);
    both(QPalette::Mid, closeButtonPressed, closeButtonPressed);
    both(QPalette::Dark, frameBorder, frameBorder);
    return palette;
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
