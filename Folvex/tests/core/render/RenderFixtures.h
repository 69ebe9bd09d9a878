#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// Small PDFs for the render tests, and poppler's own rendering of them to compare with.
namespace RenderFixtures {

struct Page
{
    QRectF mediaBox{0, 0, 300, 200};
    std::optional<QRectF> cropBox;
    int rotation = 0;
};

// Every page shows four shapes that tell its corners apart and carries a square annotation,
// which the renderer must leave out.
QByteArray pdfOfPages(const std::vector<Page> &pages);
// `pdftoppm -hide-annotations -cropbox` (the page as on screen) of page `number` (from 1) at `dotsPerInch`; null when it fails.
QImage pdftoppm(const QString &pdfPath, int number, double dotsPerInch);
// The share of pixels whose channels all lie within 10 % of the other image's; 0 for
// different sizes.
double shareOfMatchingPixels(const QImage &a, const QImage &b);

} // namespace RenderFixtures
