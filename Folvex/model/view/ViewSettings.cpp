/*
 * Carries view settings between the struct, a QVariantMap for storage, and the live PageLayout and
 * ZoomModel. capture and toVariantMap lead from the view to storage, fromVariantMap and applyTo
 * lead back. Reading goes through a Reader that remembers whether an entry was damaged, and one
 * damaged entry rejects the whole map, while a missing optional entry only takes its default.
 */
#include "model/view/ViewSettings.h"

#include "model/view/PageLayout.h"
#include "model/view/ZoomModel.h"

#include <QSize>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kViewState = u"viewState"_s;
const QString kZoom = u"zoom"_s;
const QString kViewingScale = u"viewingScale"_s;
const QString kStartPage = u"startPage"_s;
const QString kZoomToFit = u"zoomToFit"_s;
const QString kContentSize = u"contentSize"_s;
const QString kWindowPosition = u"windowPosition"_s;
const QString kLastAccess = u"lastAccess"_s;
const QString kHighlightFormFields = u"highlightFormFields"_s;
const QString kHighlightLinks = u"highlightLinks"_s;
const QString kEditingBarVisible = u"editingBarVisible"_s;
const QString kThumbnailZoom = u"thumbnailZoom"_s;
const QString kFacingCover = u"facingCover"_s;

// Reads the map's values, noting whether any was damaged. A stored map may have gone through a
// settings file, which gives numbers back as text.
class Reader
{
public:
    explicit Reader(const QVariantMap &map) : m_map(map) {}
    bool damaged() const { return m_damaged; }
    bool has(const QString &key) const { return m_map.contains(key); }

    std::optional<double> number(const QString &key)
    {
        if (!has(key))
            return std::nullopt;
        const QVariant value = m_map.value(key);
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A stored bool would convert to 0 or 1, so it is refused by type. Text such as "nan"
        // converts without error and is caught by the finite test.
        if (!ok || value.typeId() == QMetaType::Bool || !std::isfinite(number))
            return damage<double>();
        return number;
    }
    std::optional<bool> boolean(const QString &key)
    {
        if (!has(key))
            return std::nullopt;
        const QVariant value = m_map.value(key);
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        // Comparing text also accepts the numbers 1 and 0. Case matters, so "True" counts as
        // damage.
        const QString text = value.toString();
        if (text == u"true" || text == u"1")
            return true;
        if (text == u"false" || text == u"0")
            return false;
        return damage<bool>();
    }
    template<typename Value> std::optional<Value> value(const QString &key)
    {
        if (!has(key))
            return std::nullopt;
        const QVariant stored = m_map.value(key);
        // canConvert looks at the stored type, not the content: text that is no date gives an
        // invalid QDateTime rather than damage.
        if (!stored.canConvert<Value>())
            return damage<Value>();
        return stored.value<Value>();
    }

private:
    template<typename Value> std::optional<Value> damage()
    {
        // Callers get the same empty result for a missing and a damaged entry; only this flag
        // tells them apart.
        m_damaged = true;
        return std::nullopt;
    }

    // Held by reference, so the map must outlive the reader.
    const QVariantMap &m_map;
    bool m_damaged = false;
};

} // namespace

QVariantMap ViewSettings::toVariantMap() const
{
    QVariantMap map{{kViewState, viewState},       {kZoom, zoom},
                    {kViewingScale, viewingScale}, {kStartPage, startPage},
                    {kZoomToFit, zoomToFit},       {kContentSize, contentSize},
                    {kWindowPosition, windowPosition}};
    // The entries from here on are written only when set, so that reading back can tell "not set"
    // from false or 0.
    if (lastAccess.isValid())
        map.insert(kLastAccess, lastAccess);
    if (highlightFormFields)
        map.insert(kHighlightFormFields, *highlightFormFields);
    if (highlightLinks)
        map.insert(kHighlightLinks, *highlightLinks);
    if (editingBarVisible)
        map.insert(kEditingBarVisible, *editingBarVisible);
    if (thumbnailZoom)
        map.insert(kThumbnailZoom, *thumbnailZoom);
    if (facingCover)
        map.insert(kFacingCover, *facingCover);
    return map;
}

std::optional<ViewSettings> ViewSettings::fromVariantMap(const QVariantMap &map)
{
    Reader reader(map);
    const auto viewState = reader.number(kViewState);
    const auto zoom = reader.number(kZoom);
    const auto startPage = reader.number(kStartPage);
    ViewSettings settings;
    settings.viewingScale = qint32(reader.number(kViewingScale).value_or(1));
    const double fit = reader.number(kZoomToFit).value_or(0);
    // Only exactly 1 or 2 is kept; 3 or 1.5 becomes 0.
    settings.zoomToFit = fit == 1 || fit == 2 ? quint32(fit) : 0;
    settings.contentSize = reader.value<QSizeF>(kContentSize).value_or(QSizeF());
    settings.windowPosition = reader.value<QPointF>(kWindowPosition).value_or(QPointF());
    settings.lastAccess = reader.value<QDateTime>(kLastAccess).value_or(QDateTime());
    settings.highlightFormFields = reader.boolean(kHighlightFormFields);
    settings.highlightLinks = reader.boolean(kHighlightLinks);
    if (const auto visible = reader.number(kEditingBarVisible))
        settings.editingBarVisible = *visible != 0 ? 1 : 0;
    if (const auto thumbnailZoom = reader.number(kThumbnailZoom))
        settings.thumbnailZoom = float(*thumbnailZoom);
    if (const auto cover = reader.number(kFacingCover))
        settings.facingCover = *cover != 0 ? 1 : 0;
    // Checked after the last read, so damage in an optional entry counts too. View state, zoom and
    // start page must also be present.
    if (reader.damaged() || !viewState || !zoom || !startPage)
        return std::nullopt;
    // The view's own rules apply to values out of range: another view state is single.
    settings.viewState = *viewState == 1 ? 1 : 0;
    // Clamping happens in double, before the narrowing, so a huge stored number never reaches the
    // float.
    settings.zoom = float(std::clamp(*zoom, double(ZoomModel::kMinimumZoom), double(ZoomModel::kMaximumZoom)));
    // 9e15 lies below 2^53, where a double still holds whole numbers exactly, and it fits a
    // qint64. A stored -3 becomes 0.
    settings.startPage = qint64(std::clamp(*startPage, 0.0, 9e15));
    return settings;
}

ViewSettings ViewSettings::capture(const PageLayout &layout, const ZoomModel &zoom)
{
    ViewSettings settings;
    settings.viewState = qint32(layout.viewState());
    settings.zoom = zoom.zoom();
    settings.viewingScale = qint32(zoom.viewingScale());
    settings.startPage = layout.startingPageInView();
    settings.zoomToFit = quint32(zoom.zoomToFit());
    // The stored flag is the inverse of the layout's: 1 means page 0 stands alone.
    settings.facingCover = layout.facingPageOne() ? 0 : 1;
    return settings;
}

qint64 ViewSettings::startPageWithin(qint64 pageCount) const
{
    // The inner max keeps the upper limit at 0 for an empty document. Page 12 of five becomes 4.
    return std::clamp<qint64>(startPage, 0, std::max<qint64>(pageCount - 1, 0));
}

void ViewSettings::applyTo(PageLayout &layout, ZoomModel &zoom) const
{
    layout.setViewState(viewState);
    // Without a stored value the layout keeps its current pairing.
    if (facingCover)
        layout.setFacingPageOne(*facingCover == 0);
    // The layout must already have its page count, or the start page is clamped to 0.
    layout.setStartingPageInView(startPageWithin(layout.pageCount()));
    // Taken from the layout rather than from the stored number, so both objects share the state
    // the layout settled on.
    zoom.setViewState(layout.viewState());
    zoom.setZoom(this->zoom);
    zoom.setZoomToFit(ZoomModel::Fit(zoomToFit));
}
