#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// Page 1 of `pdf` as pdftoppm draws it at 72 dpi; nothing when pdftoppm is not installed, a
// null image when it could not draw the file.
std::optional<QImage> renderedFirstPage(const QByteArray &pdf);
// The pixels of `area` darker than mid grey.
int darkPixels(const QImage &image, const QRect &area);
