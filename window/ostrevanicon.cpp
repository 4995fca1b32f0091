#include "ostrevanicon.h"

#include "fixedcontent.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace {

// Read as PNG by name: Qt then needs neither its image-format plugins nor the MIME database to
// find out what the file is, and the program starts without loading them.
void addPicture(QIcon &icon, QStringView resource)
{
    QFile file(resource.toString());
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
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
