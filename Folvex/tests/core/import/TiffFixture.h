#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// An uncompressed grey multi-page TIFF: one directory per entry, each a page of that pixel
// size at that resolution (pixels per inch), filled with a grey ramp.
struct TiffPage
{
    QSize pixels;
    int pixelsPerInch;
};
QByteArray multiPageTiff(const QList<TiffPage> &pages);
