#pragma once

#include "model/imprints/RZImprintDrawing.h"

#include <QRectF>
#include <QString>

// What worker threads (search, thumbnails) may read of a page object: its text, what it draws
// and where it lands, as the last re-render (or drag step) left them. Published whole, never
// changed.
struct RZImprintSnapshot
{
    // Never the same for two snapshots: names what they draw in caches.
    quint64 serial = 0;
    QString searchText;
    RZImprintDrawing drawing;
    // Drawn bounds in imprint space.
    QRectF bounds;
};
