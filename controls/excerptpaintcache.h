#pragma once

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QStyle>

#include <functional>

class QPainter;

// The pictures of what a box has painted, one for each text and selection it showed, so that
// painting a text again is one copy. A cycle of the animation shows the same few excerpts over
// and over, and Qt's raster engine renders colour emoji, scaled bitmaps, afresh at every paint.
//
// Every picture belongs to one look of the box: its size, scale, font, palette, style state,
// style sheets, direction and background. A paint in any other look drops them all first.
//
// Bounded: at most maxPictures pictures (the 18 excerpts of a cycle of the longest message) and
// at most maxBytes bytes of them together; past either, the least recently painted goes. A box
// whose one picture would exceed maxBytes keeps none. The output box in the window at 100 %
// keeps 18 pictures of 305 x 27 pixels, 0.6 MB; at 200 %, 2.4 MB, which maxBytes leaves room for.
class ExcerptPaintCache {
public:
    static constexpr qsizetype maxPictures = 18;
    static constexpr qint64 maxBytes = 4 << 20;

    struct Look {
        QSize size;
        qreal devicePixelRatio = 1;
        int logicalDpi = 0; // the font's size in pixels follows it
        QFont font;
        qint64 palette = 0; // its cache key
        QPalette::ColorGroup colourGroup = QPalette::Active;
        QStyle::State state;
        const QStyle *style = nullptr;
        // The style sheets that reach the widget, which may restyle it without a new style.
        QStringList styleSheets;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QRect textRect;
        // What the widget is filled with before it paints, if anything.
        QBrush background;

        bool operator==(const Look &other) const;
    };

    struct Showing {
        QString text;
        int selectionStart = -1;
        int selectionLength = 0;

        friend bool operator==(const Showing &, const Showing &) = default;
    };

    // Paints a box in this look showing this onto painter, as paint would: the kept picture
    // copied, or painted now, kept and copied. Where a copy would not land on whole device
    // pixels at the picture's own scale, or the picture would not fit, paint paints afresh: a
    // picture would not give exactly what painting afresh gives.
    using Paint = std::function<void(QPainter &)>;
    void paint(QPainter &painter, const Look &look, const Showing &showing, const Paint &paint);

    qsizetype count() const { return pictures.size(); }
    qint64 bytes() const;
    void clear() { pictures.clear(); }

private:
    struct Picture {
        Showing showing;
        QPixmap pixmap;
    };

    static bool fitsDevice(const QPainter &painter, qreal devicePixelRatio);
    QPixmap paintPicture(const Paint &paint) const;
    // In device pixels.
    QSize pictureSize() const;
    qint64 pictureBytes() const;

    Look current;
    // The least recently painted first.
    QList<Picture> pictures;
};
