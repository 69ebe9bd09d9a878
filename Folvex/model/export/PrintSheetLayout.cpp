#include "model/export/PrintSheetLayout.h"

#include <utility>

namespace {

// The notes area takes half a page's height below the page.
constexpr double notesShare = 0.5;

bool isLandscape(QSizeF size) { return size.width() > size.height(); }
bool isPortrait(QSizeF size) { return size.height() > size.width(); }

// The print scale, reduced so that the scaled box fits the paper: first to its width, then to
// its height. In single precision, as the platform's print layout computes it.
double fittedScale(QSizeF box, QSizeF paper, double scale)
{
    float factor = float(scale);
    const float scaledWidth = float(box.width() * scale);
    float scaledHeight = float(box.height() * scale);
    if (scaledWidth > paper.width()) {
        const float reduction = float(paper.width()) / scaledWidth;
        scaledHeight *= reduction;
        factor = reduction * float(scale);
    }
    if (scaledHeight > paper.height())
        factor *= float(paper.height()) / scaledHeight;
    return factor;
}

} // namespace

PrintSheetLayout::PrintSheetLayout(QSizeF pageSize, QSizeF paperSize, double scale, const PrintOptions &options)
    : m_pageSize(pageSize)
    , m_pageBox(pageSize.width(), pageSize.height() * (options.notes ? 1 + notesShare : 1))
    , m_paperSize(paperSize)
    , m_turned(options.orientationAdjust
               && ((isPortrait(paperSize) && isLandscape(m_pageBox))
                   || (isPortrait(m_pageBox) && isLandscape(paperSize))))
    , m_scale(scale)
{
    if (options.reduceToFit && scale > 0)
        m_scale = fittedScale(m_pageBox, m_turned ? paperSize.transposed() : paperSize, scale);
}

QRectF PrintSheetLayout::notesArea() const
{
    return {0, 0, m_pageBox.width(), m_pageBox.height() - m_pageSize.height()};
}

QSizeF PrintSheetLayout::sheetSize() const
{
    return (m_turned ? m_pageBox.transposed() : m_pageBox).expandedTo(m_paperSize);
}

QTransform PrintSheetLayout::pageBoxToSheet(QSizeF sheet) const
{
    QTransform transform;
    transform.translate(sheet.width() / 2, sheet.height() / 2);
    transform.rotate(rotation());
    transform.scale(m_scale, m_scale);
    transform.translate(-m_pageBox.width() / 2, -m_pageBox.height() / 2);
    return transform;
}

QTransform PrintSheetLayout::pageToSheet(QSizeF sheet) const
{
    // The page sits at the top of its box, above the notes area.
    return QTransform::fromTranslate(0, notesArea().height()) * pageBoxToSheet(sheet);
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
