#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <memory>

// What worker threads (search, thumbnails) may read of a page object: its text, its one-page
// PDF and where it lands, as the last re-render left them. Published whole, never changed.
struct RZImprintSnapshot
{
    QString searchText;
    std::shared_ptr<const QByteArray> pdfData;
    // Drawn bounds in imprint space.
    QRectF bounds;
    double alpha = 1.0;
};
