#include "ostrevanicon.h"

#include "fixedcontent.h"

QIcon ostrevanIcon()
{
    // An icon made from an SVG file draws every size from it, except the sizes of the pictures
    // added to it.
    QIcon icon(FixedContent::scalableIconResource.toString());
    icon.addFile(FixedContent::iconResource.toString(), QSize(32, 32));
    return icon;
}
