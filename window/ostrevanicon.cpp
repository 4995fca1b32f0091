#include "ostrevanicon.h"

#include "fixedcontent.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>

namespace {

// Read from the device as PNG and nothing else: Qt then needs neither its image-format plugins
// nor the MIME database to find out what the picture is, and the program starts without loading
// them (QPixmap::load, even with the format named, loads every plugin). Qt's pixmap cache keeps
// each picture, so that the application's icon and the window's are read once.
void addPicture(QIcon &icon, QStringView resource)
{
    const QString name = resource.toString();
    QPixmap picture;
    if (!QPixmapCache::find(name, &picture)) {
        QFile file(name);
        QImageReader reader(&file, "png");
        reader.setAutoDetectImageFormat(false);
        picture = QPixmap::fromImage(reader.read());
        QPixmapCache::insert(name, picture);
    }
    icon.addPixmap(picture);
}

} // namespace

QIcon ostrevanIcon()
{
    QIcon icon;
    addPicture(icon, FixedContent::iconResource);
    for (const QStringView resource : FixedContent::iconSizeResources)
        addPicture(icon, resource);
    return icon;
}
