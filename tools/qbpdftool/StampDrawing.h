#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

// What the application draws for a header, footer or watermark: a one-page PDF of the given
// size, drawn with Qt's PDF writer, for the engine to stamp into pages.
struct StampDrawing
{
    enum class Kind { header, footer, watermark };

    Kind kind;
    QString text;
    // In points: a band as wide as the page for headers and footers, the page for watermarks.
    QSizeF size;

    QByteArray draw() const;
};
