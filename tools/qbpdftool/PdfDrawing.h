#pragma once

#include <QByteArray>
#include <QSizeF>
#include <functional>

class QPainter;

// A one-page PDF of `size` points drawn by `paint` with Qt's PDF writer (72 dots an inch, no
// margins; the painter's origin is the page's top-left corner, y down).
QByteArray drawnPdf(QSizeF size, const std::function<void(QPainter &)> &paint);
