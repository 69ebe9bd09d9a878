/*
 * Moves the import panel's values between the user defaults, the panel's own unit and the objects
 * that loading and printing need. read() turns stored points into the user's unit and save() turns
 * them back, so a change of unit does not alter what is stored. options() hands the crawl its
 * limits, and pageLayout() builds the paper with its margins. addressIn() and indexFileAddress()
 * turn typed text or a chosen path into an address.
 */
#include "model/webimport/WebImportSettings.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString levelKey = u"HTMLImportLevel"_s;
const QString followKey = u"HTMLImportFollow"_s;
const QString maxPagesKey = u"HTMLImportMaxPages"_s;
const QString urlKey = u"HTMLImportURL"_s;
const QString extensionsKey = u"HTMLImportDiscludeExtensions"_s;
const QString includeURLsKey = u"HTMLImportIncludeURLs"_s;
const QString paperKeyName = u"HTMLImportPaper"_s;
const QString orientationKey = u"HTMLImportOrientation"_s;
// In the order of the Margin enum, since read() and save() use one index for both the key and the
// margin.
const std::array<QString, 4> marginKeys{u"HTMLImportTopMargin"_s, u"HTMLImportLeftMargin"_s,
                                        u"HTMLImportBottomMargin"_s, u"HTMLImportRightMargin"_s};

// Points in one unit.
double pointsPer(qint64 unit)
{
    switch (unit) {
    case WebImportSettings::inches:
        return 72;
    case WebImportSettings::millimetres:
        // An inch is 25.4 mm or 72 points, so 10 mm is about 28.35 points.
        return 72 / 25.4;
    default:
        return 1;
    }
}

QPageSize pageSizeOf(const QString &key)
{
    // Qt offers no lookup by key, so each standard size is compared in turn. A key that matches
    // none gives Letter.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        if (QPageSize::key(QPageSize::PageSizeId(id)) == key)
            return QPageSize(QPageSize::PageSizeId(id));
    }
    return QPageSize(QPageSize::Letter);
}

} // namespace

void WebImportSettings::registerDefaults(UserDefaults &defaults)
{
    defaults.registerDefaults({{levelKey, 2}, {followKey, 0}, {maxPagesKey, 200}});
}

WebImportSettings WebImportSettings::read(const UserDefaults &defaults, qint64 measure)
{
    WebImportSettings settings;
    settings.levels = defaults.objectForKey(levelKey).isValid() ? defaults.integerForKey(levelKey) : 2;
    settings.urlString = defaults.stringForKey(urlKey);
    if (defaults.objectForKey(followKey).isValid())
        settings.followOption = qint32(defaults.integerForKey(followKey));
    if (defaults.objectForKey(maxPagesKey).isValid())
        settings.maximumPages = defaults.integerForKey(maxPagesKey);
    // The list is stored as one string with single spaces, as save() joins it: "gif png" gives two
    // entries. With nothing stored the built-in list stays.
    if (defaults.hasStoredValue(extensionsKey))
        settings.excludeExtensions = defaults.stringForKey(extensionsKey).split(u' ');
    if (const auto include = defaults.storedBool(includeURLsKey))
        settings.includeURLs = *include;
    settings.measure = measure;
    for (size_t index = 0; index < marginKeys.size(); ++index) {
        // Margins are stored in points and default to 36, which the panel shows as 0.5 in inches
        // or 12.7 in millimetres.
        const double stored = defaults.hasStoredValue(marginKeys[index]) ? defaults.floatForKey(marginKeys[index]) : 36;
        settings.marginsConverted[index] = convert(stored, points, measure);
    }
    settings.paperKey = defaults.stringForKey(paperKeyName);
    if (const auto landscape = defaults.storedBool(orientationKey))
        settings.landscape = *landscape;
    return settings;
}

void WebImportSettings::save(UserDefaults &defaults) const
{
    defaults.setObject(levelKey, levels);
    defaults.setObject(urlKey, urlString);
    defaults.setObject(extensionsKey, excludeExtensions.join(u' '));
    for (size_t index = 0; index < marginKeys.size(); ++index)
        defaults.setObject(marginKeys[index], toPoints(marginsConverted[index], measure));
    defaults.setObject(followKey, followOption);
    // Taken from the built layout, not from paperKey, so an unmatched key is stored as that of
    // Letter.
    defaults.setObject(paperKeyName, pageLayout().pageSize().key());
    defaults.setObject(orientationKey, landscape);
    defaults.setObject(includeURLsKey, includeURLs);
}

double WebImportSettings::convert(double value, qint64 from, qint64 to)
{
    // Equal units return the value untouched, which spares it the rounding of a multiplication and
    // a division.
    return from == to ? value : value * pointsPer(from) / pointsPer(to);
}

double WebImportSettings::toPoints(double value, qint64 measure)
{
    return value * pointsPer(measure);
}

QString WebImportSettings::unitsText(qint64 measure)
{
    switch (measure) {
    case points:
        return QCoreApplication::translate("WebImportSettings", "pts");
    case inches:
        return QCoreApplication::translate("WebImportSettings", "in");
    default:
        return QCoreApplication::translate("WebImportSettings", "mm");
    }
}

std::optional<QUrl> WebImportSettings::addressIn(const QString &text)
{
    std::optional<QUrl> last;
    static const QRegularExpression spaces(u"\\s+"_s);
    for (const QString &word : text.split(spaces, Qt::SkipEmptyParts)) {
        // Plain words must be skipped here, because fromUserInput() would turn "hello" into a web
        // address with the host hello.
        const bool looksLikeAddress = word.contains(u"://"_s) || word.startsWith(u'/') || word.startsWith(u"www."_s)
                                      || word.contains(u'.');
        if (!looksLikeAddress)
            continue;
        const QUrl url = QUrl::fromUserInput(word);
        // A host is required except for local files, so a mailto address is passed over. A later
        // match replaces an earlier one.
        if (url.isValid() && !url.scheme().isEmpty() && (url.isLocalFile() || !url.host().isEmpty()))
            last = url;
    }
    return last;
}

QString WebImportSettings::indexFileAddress(const QString &path)
{
    QString address = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    if (address.startsWith(u"file://localhost/"_s))
        address.replace(0, int(qstrlen("file://localhost/")), u"file:///"_s);
    return address;
}

QPageLayout WebImportSettings::pageLayout() const
{
    // QMarginsF takes left, top, right, bottom, while the array is kept as top, left, bottom,
    // right.
    const QMarginsF margins(toPoints(marginsConverted[left], measure), toPoints(marginsConverted[top], measure),
                            toPoints(marginsConverted[right], measure), toPoints(marginsConverted[bottom], measure));
    QPageLayout layout(pageSizeOf(paperKey), landscape ? QPageLayout::Landscape : QPageLayout::Portrait, {},
                       QPageLayout::Point);
    layout.setMinimumMargins({});
    // setMargins() refuses margins outside the layout's bounds, for example wider than the paper.
    // The layout then keeps the zero margins it was built with.
    layout.setMargins(margins);
    return layout;
}

void WebImportSettings::setPageLayout(const QPageLayout &layout)
{
    // The margins of the given layout are not taken over; marginsConverted stays as it is.
    paperKey = layout.pageSize().key();
    landscape = layout.orientation() == QPageLayout::Landscape;
}

WebImportOptions WebImportSettings::options() const
{
    // The order is that of the fields in WebImportOptions. The levels and the page limit share a
    // type, so swapping them would still compile.
    return {levels, followOption, maximumPages, excludeExtensions};
}

QString WebImportSettings::pageSetupText() const
{
    const QString orientation = landscape ? QCoreApplication::translate("WebImportSettings", "Landscape")
                                          : QCoreApplication::translate("WebImportSettings", "Portrait");
    return u"%1, %2"_s.arg(pageLayout().pageSize().name(), orientation);
}
