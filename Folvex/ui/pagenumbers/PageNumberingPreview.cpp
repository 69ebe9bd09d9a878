/*
 * Works out where a page number and its accompanying texts would stand on a small drawing of one
 * page or two facing pages, and paints that drawing. The widget holds a single State; setState
 * stores a new one and schedules a repaint, and paintEvent draws sheets, bands and then the
 * rectangles that markers() returns for that state. Since markers() is static and needs no widget,
 * the placement can be computed separately from the painting. Coordinates are fixed numbers within
 * a 120 by 150 area, with y growing upwards.
 */
#include "ui/pagenumbers/PageNumberingPreview.h"

#include <QPainter>
#include <array>

namespace {

bool facing(const PageNumberingPreview::State &state)
{
    return state.pageNumberingEnabled && (state.pageNumberAlignment == 3 || state.pageNumberAlignment == 4);
}

QList<PageNumberingPreview::Marker> singlePageMarkers(const PageNumberingPreview::State &state)
{
    // Any non-zero position selects the lower band: 27 and 115 are the bottoms of the footer and
    // header bands drawn in paintEvent.
    const double y = state.position ? 27 : 115;
    const auto marker = [y](double x, bool number) { return PageNumberingPreview::Marker{QRectF(x, y, 16, 8), number}; };
    QList<PageNumberingPreview::Marker> markers;
    // With numbering off, -1 matches no slot, so no text is held back in favour of a number.
    const qint32 alignment = state.pageNumberingEnabled ? state.pageNumberAlignment : -1;
    if (state.pageNumberingEnabled)
        markers.append(marker(alignment == 1 ? 52 : alignment == 2 ? 79 : 25, true));
    if (state.hasLeftOtherText && alignment != 0)
        markers.append(marker(25, false));
    if (state.hasCenterText && alignment != 1)
        markers.append(marker(52, false));
    if (state.hasRightText && alignment != 2)
        markers.append(marker(79, false));
    return markers;
}

QList<PageNumberingPreview::Marker> facingPagesMarkers(const PageNumberingPreview::State &state)
{
    // These match the footer and header bands of the smaller facing sheets.
    const double y = state.position ? 51 : 95;
    // Inside means next to the gap between the sheets: the left one's band ends at 49, so its
    // marker starts at 41, while the right one's starts at 72.
    const bool inside = state.pageNumberAlignment == 3;
    QList<PageNumberingPreview::Marker> markers;
    // Arrays, not initializer lists: a list chosen by ?: is a temporary whose items go at once.
    const std::array<double, 2> insidePlaces{41, 72};
    const std::array<double, 2> outsidePlaces{14, 99};
    for (const double x : inside ? insidePlaces : outsidePlaces)
        markers.append({QRectF(x, y, 8, 4), true});
    if (state.hasLeftOtherText) {
        // The text takes the places the number leaves free.
        for (const double x : inside ? outsidePlaces : insidePlaces)
            markers.append({QRectF(x, y, 8, 4), false});
    }
    if (state.hasCenterText) {
        // A marker 7 wide starting at 28 is centred on 31.5, the middle of the sheet that spans 10
        // to 53.
        for (const double x : {28.0, 86.0})
            markers.append({QRectF(x, y, 7, 4), false});
    }
    return markers;
}

} // namespace

PageNumberingPreview::PageNumberingPreview(QWidget *parent) : QWidget(parent)
{
    setFixedSize(120, 150);
}

void PageNumberingPreview::setState(const State &state)
{
    // An unchanged state causes no repaint.
    if (state == m_state)
        return;
    m_state = state;
    update();
}

QList<PageNumberingPreview::Marker> PageNumberingPreview::markers(const State &state)
{
    if (state.pageNumberingEnabled && state.pageNumberAlignment > 4)
        return {};
    return facing(state) ? facingPagesMarkers(state) : singlePageMarkers(state);
}

void PageNumberingPreview::paintEvent(QPaintEvent *)
{
    if (m_state.pageNumberingEnabled && m_state.pageNumberAlignment > 4)
        return;
    QPainter painter(this);
    // The drawing's coordinates run upwards from the bottom edge.
    painter.translate(0, height());
    // After the flip y = 0 is the widget's bottom edge, so marker rectangles can be painted as
    // they are.
    painter.scale(1, -1);
    painter.setPen(QPen(Qt::black, 1));
    const auto page = [&painter](const QRectF &sheet, const std::initializer_list<QRectF> &bands) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(sheet);
        painter.setPen(QPen(Qt::gray, 1));
        painter.setBrush(Qt::NoBrush);
        for (const QRectF &band : bands)
            painter.drawRect(band);
    };
    if (facing(m_state)) {
        for (const double x : {10.0, 68.0}) {
            const double inner = x + 4;
            page(QRectF(x, 47, 43, 56), {QRectF(inner, 95, 35, 4), QRectF(inner, 59, 35, 32), QRectF(inner, 51, 35, 4)});
        }
    } else {
        page(QRectF(17, 19, 86, 112), {QRectF(25, 115, 70, 8), QRectF(25, 43, 70, 64), QRectF(25, 27, 70, 8)});
    }
    painter.setPen(Qt::NoPen);
    for (const Marker &marker : markers(m_state))
        painter.fillRect(marker.rect, marker.number ? QColor(Qt::blue) : QColor(Qt::lightGray));
}
