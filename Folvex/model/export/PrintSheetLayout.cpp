#include "model/export/PrintSheetLayout.h"

#include <utility>

namespace {

// The notes table takes half a page's height below the page.
constexpr double notesShare = 0.5;

bool isLandscape(QSizeF size) { return size.width() > size.height(); }
bool isPortrait(QSizeF size) { return size.height() > size.width(); }

} // namespace

PrintSheetLayout::PrintSheetLayout(QSizeF pageSize, QSizeF paperSize, double scale, const PrintOptions &options)
    : m_pageSize(pageSize)
    , m_pageBox(pageSize.width(), pageSize.height() * (options.notes ? 1 + notesShare : 1))
{
    const double w = m_pageBox.width();
    const double h = m_pageBox.height();
    double paperWidth = paperSize.width();
    double paperHeight = paperSize.height();
    m_transform.translate(paperWidth / 2, paperHeight / 2);
    m_turned = options.orientationAdjust
        && ((isPortrait(paperSize) && isLandscape(m_pageBox)) || (isPortrait(m_pageBox) && isLandscape(paperSize)));
    if (m_turned) {
        m_transform.rotate(90);
        std::swap(paperWidth, paperHeight);
    }
    m_transform.scale(scale, scale);
    if (options.reduceToFit && scale > 0) {
        // In single precision, as the platform's print layout computes it.
        float factor = float(scale);
        const float scaledWidth = float(w * scale);
        float scaledHeight = float(h * scale);
        if (scaledWidth > paperWidth) {
            const float reduction = float(paperWidth) / scaledWidth;
            scaledHeight *= reduction;
            factor = reduction * float(scale);
        }
        if (scaledHeight > paperHeight)
            factor *= float(paperHeight) / scaledHeight;
        m_transform.scale(factor / scale, factor / scale);
    }
    m_transform.translate(-w / 2, -h / 2);
}

QRectF PrintSheetLayout::notesArea() const
{
    return {0, m_pageSize.height(), m_pageBox.width(), m_pageBox.height() - m_pageSize.height()};
}

QTransform PrintSheetLayout::pageToSheet() const
{
    // The page sits at the top of its box; page space runs up from its lower-left corner.
    return QTransform(1, 0, 0, -1, 0, m_pageSize.height()) * m_transform;
}

float PrintSheetLayout::printViewingScaleFactor(QSizeF points, QSizeF millimetres)
{
    if (!(millimetres.width() > 0) || !(millimetres.height() > 0) || points.isEmpty())
        return 1;
    constexpr float millimetresPerInch = 25.4f;
    const double horizontal = points.width() / millimetres.width() * millimetresPerInch / 72;
    const double vertical = points.height() / millimetres.height() * millimetresPerInch / 72;
    return float((horizontal + vertical) / 2);
}
