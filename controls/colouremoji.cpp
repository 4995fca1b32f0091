#include "colouremoji.h"

#include "graphemes.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTextCharFormat>

#include <unicode/uchar.h>

#include <algorithm>

namespace {

constexpr uint emojiSelector = 0xFE0F;
constexpr uint textSelector = 0xFE0E;

// ASCII never asks (digits, '#' and '*' are emoji only with U+FE0F), and a text of it needs no
// emoji data loaded.
bool mayAskForEmoji(uint codePoint)
{
    if (codePoint < 0x80)
        return false;
    return codePoint == emojiSelector || u_hasBinaryProperty(codePoint, UCHAR_EMOJI_PRESENTATION)
        || u_hasBinaryProperty(codePoint, UCHAR_EMOJI_MODIFIER);
}

bool holdsAnyAskingForEmoji(QStringView text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), mayAskForEmoji);
}

QFont alone(const QString &family, const QFont &size)
{
    QFont font(size);
    font.setFamilies({ family });
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// A monochrome font paints a black glyph in shades of grey; a colour font paints the grinning
// face yellow.
bool paintsInColour(const QString &family)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QFont font = alone(family, QFont());
        font.setPixelSize(32);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("\U0001F600"));
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(line[x]);
            if (pixel.alpha() > 128 && pixel.hsvSaturation() > 128)
                return true;
        }
    }
    return false;
}

} // namespace

QString ColourEmoji::family() const
{
    if (!foundFamily) {
        // Fontconfig's own preference among the installed emoji fonts, as the desktop's other
        // programs follow it.
        const QString family = QFontInfo(QFont(QStringLiteral("emoji"))).family();
        foundFamily = paintsInColour(family) ? family : QString();
    }
    return *foundFamily;
}

QFont ColourEmoji::colourFont(const QFont &textFont) const
{
    const QFont font = alone(*foundFamily, textFont);
    if (!rawFont.isValid() || font != heldFont) {
        heldFont = font;
        rawFont = QRawFont::fromFont(heldFont);
    }
    return heldFont;
}

bool ColourEmoji::asksForEmoji(QStringView character)
{
    const QList<uint> codePoints = character.toUcs4();
    if (codePoints.isEmpty())
        return false;
    bool asks = u_hasBinaryProperty(codePoints.first(), UCHAR_EMOJI_PRESENTATION);
    for (const uint next : codePoints) {
        if (next == textSelector)
            return false;
        if (next == emojiSelector || u_hasBinaryProperty(next, UCHAR_EMOJI_MODIFIER))
            asks = true;
    }
    return asks;
}

bool ColourEmoji::drawsWhole(QStringView character) const
{
    const QList<uint> codePoints = character.toUcs4();
    return std::all_of(codePoints.begin(), codePoints.end(), [this](uint codePoint) {
        return codePoint == emojiSelector || rawFont.supportsCharacter(codePoint);
    });
}

QList<QTextLayout::FormatRange> ColourEmoji::formats(QStringView text, const QFont &textFont) const
{
    QList<QTextLayout::FormatRange> runs;
    if (!holdsAnyAskingForEmoji(text) || family().isEmpty())
        return runs;
    QTextCharFormat inColour;
    inColour.setFont(colourFont(textFont));
    qsizetype begin = 0;
    for (const qsizetype end : Graphemes::ends(text)) {
        const QStringView character = text.sliced(begin, end - begin);
        if (asksForEmoji(character) && drawsWhole(character)) {
            // Neighbours make one run, shaped together.
            if (!runs.isEmpty() && runs.last().start + runs.last().length == begin)
                runs.last().length += static_cast<int>(character.size());
            else
                runs.append(
                    { static_cast<int>(begin), static_cast<int>(character.size()), inColour });
        }
        begin = end;
    }
    return runs;
}
