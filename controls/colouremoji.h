#pragma once

#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <QTextLayout>

#include <optional>

// Which characters of a text the desktop's colour emoji font draws, for a box to lay them out in
// that font alone. Left to itself, the toolkit picks a font for each code point from the text
// font's fallbacks, where monochrome fonts (DejaVu, Noto Sans Symbols 2) come first and the emoji
// presentation selector U+FE0F, which no colour font maps, falls to yet another font: a skin tone
// or a joined sequence comes out in several pieces, a face or a heart as an outline.
//
// A character goes to the colour font when it asks for emoji presentation (its first code point
// has it by default, or it holds U+FE0F, or an emoji modifier) and the font has every one of its
// code points but the selector; everything else stays as the toolkit draws it, so a text-default
// character such as "©" or "❤" without U+FE0F keeps its text font.
//
// The font is the first that fontconfig's generic family "emoji" names, if it draws in colour;
// it is looked for the first time a text holds such a character. Without one nothing changes.
class ColourEmoji {
public:
    // The formats that put every run of such characters of text into the colour font, at the
    // text font's size; none where there is no such character or no colour font.
    QList<QTextLayout::FormatRange> formats(QStringView text, const QFont &textFont) const;

    // The colour font's family, empty where there is none.
    QString family() const;

    // Whether the character asks for emoji presentation, whatever fonts are installed.
    static bool asksForEmoji(QStringView character);

private:
    bool drawsWhole(QStringView character) const;
    // The colour font at the text font's size.
    QFont colourFont(const QFont &textFont) const;

    // Found when first needed.
    mutable std::optional<QString> foundFamily;
    // Held, so that the toolkit keeps the font loaded, with the pictures it has decoded, between
    // two layouts: it lets a font go once no layout uses it, and each of its pictures is a PNG to
    // decode again.
    mutable QFont heldFont;
    mutable QRawFont rawFont;
};
