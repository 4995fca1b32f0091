#include "excerptpaintcache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

bool ExcerptPaintCache::Look::operator==(const Look &other) const
{
    return size == other.size && devicePixelRatio == other.devicePixelRatio
        && logicalDpi == other.logicalDpi && font == other.font && palette == other.palette
        && colourGroup == other.colourGroup && state == other.state && style == other.style
        && styleSheets == other.styleSheets && direction == other.direction
        && textRect == other.textRect && background == other.background;
}

bool ExcerptPaintCache::fitsDevice(const QPainter &painter, qreal devicePixelRatio)
{
    const QTransform device = painter.deviceTransform();
    return device.type() <= QTransform::TxScale && device.m11() == devicePixelRatio
        && device.m22() == devicePixelRatio && device.dx() == std::round(device.dx())
        && device.dy() == std::round(device.dy());
}

QSize ExcerptPaintCache::pictureSize() const
{
    return current.size * current.devicePixelRatio;
}

qint64 ExcerptPaintCache::pictureBytes() const
{
    const QSize pixels = pictureSize();
    return qint64(pixels.width()) * pixels.height() * 4;
}

qint64 ExcerptPaintCache::bytes() const
{
    return pictures.size() * pictureBytes();
}

void ExcerptPaintCache::paint(
    QPainter &painter, const Look &look, const Showing &showing, const Paint &paintBox)
{
    if (!(look == current)) {
        pictures.clear();
        current = look;
    }
    // A background that is neither none nor one opaque colour would be painted over what lies
    // beneath the box, which a picture does not hold.
    const bool plainBackground = look.background.style() == Qt::NoBrush
        || (look.background.style() == Qt::SolidPattern && look.background.isOpaque());
    // A box less than one device pixel across or down has no picture to keep.
    if (!plainBackground || pictureSize().isEmpty() || pictureBytes() > maxBytes
        || !fitsDevice(painter, look.devicePixelRatio)) {
        paintBox(painter);
        return;
    }
    const auto kept = std::find_if(pictures.begin(), pictures.end(),
        [&showing](const Picture &picture) { return picture.showing == showing; });
    if (kept != pictures.end()) {
        pictures.move(kept - pictures.begin(), pictures.size() - 1);
    } else {
        const qsizetype room = std::min(maxPictures, qsizetype(maxBytes / pictureBytes()));
        while (pictures.size() >= room)
            pictures.removeFirst();
        pictures.append({ showing, paintPicture(paintBox) });
    }
    painter.drawPixmap(QPointF(0, 0), pictures.last().pixmap);
}

QPixmap ExcerptPaintCache::paintPicture(const Paint &paintBox) const
{
    QPixmap pixmap(pictureSize());
    pixmap.setDevicePixelRatio(current.devicePixelRatio);
    pixmap.fill(current.background.style() == Qt::NoBrush ? QColor(Qt::transparent)
                                                          : current.background.color());
    QPainter painter(&pixmap);
    paintBox(painter);
    return pixmap;
}
