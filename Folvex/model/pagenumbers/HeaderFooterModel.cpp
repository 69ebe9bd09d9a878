/*
 * Keeps one header or footer line's settings consistent while they are edited, between the user
 * defaults they load from and the map handed to the stamping. After the constructor has loaded
 * them, edits stay in the members: the number settings reach the defaults only through
 * writeDefaults, the header and footer margins as soon as they change. settings reads the members,
 * so it also carries edits not yet remembered. The page count starts at 0, so setPageCount has to
 * run before a range beyond page 1 can be set.
 */
#include "model/pagenumbers/HeaderFooterModel.h"

#include "model/pagenumbers/HeaderFooterKeys.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

namespace K = HeaderFooterKeys;

QString text(const char *source) { return QCoreApplication::translate("HeaderFooterModel", source); }

// Negative stored numbers read as none.
quint64 unsignedFor(const UserDefaults &defaults, const QString &key)
{
    // Without the floor at 0, a stored -1 would turn into 18446744073709551615 in the cast.
    return quint64(std::max<qint64>(defaults.integerForKey(key), 0));
}

} // namespace

HeaderFooterModel::HeaderFooterModel(UserDefaults &defaults) : m_defaults(defaults)
{
    defaults.registerDefaults({{K::position, 1},
                               {K::alignment, 0},
                               {K::enabled, true},
                               {K::format, 0},
                               {K::batesPrefix, QString()},
                               {K::batesDigits, 6},
                               {K::startingPage, 1},
                               {K::showOnFirstPage, true},
                               {K::templateString, QStringLiteral("&[Page]")},
                               {K::leftMargin, 36},
                               {K::rightMargin, 36},
                               {K::headerMargin, 18},
                               {K::footerMargin, 18}});
    m_position = qint32(defaults.integerForKey(K::position));
    m_alignment = qint32(defaults.integerForKey(K::alignment));
    m_pageNumberingEnabled = defaults.boolForKey(K::enabled);
    m_format = qint32(defaults.integerForKey(K::format));
    m_prefix = defaults.stringForKey(K::batesPrefix);
    m_digits = unsignedFor(defaults, K::batesDigits);
    m_startingPage = unsignedFor(defaults, K::startingPage);
    m_showOnFirstPage = defaults.boolForKey(K::showOnFirstPage);
    m_templateString = defaults.stringForKey(K::templateString);
    m_leftMargin = unsignedFor(defaults, K::leftMargin);
    m_rightMargin = unsignedFor(defaults, K::rightMargin);
    m_headerMargin = unsignedFor(defaults, K::headerMargin);
    m_footerMargin = unsignedFor(defaults, K::footerMargin);
    // The stored starting page is loaded unchecked and this runs last because it needs both that
    // page and the style: a stored 5000 with style 1 becomes 999.
    updateStartingPageLimits();
}

// A switch of style can change the starting page for good: 5000 in style 0 becomes 999 in style 1
// and stays 999 after switching back.
void HeaderFooterModel::setFormat(qint32 format)
{
    m_format = format;
    updateStartingPageLimits();
}

void HeaderFooterModel::setDigits(quint64 digits)
{
    m_digits = digits;
    updateStartingPageLimits();
}

void HeaderFooterModel::setStartingPage(quint64 startingPage)
{
    m_startingPage = std::clamp(startingPage, m_startingPageMin, m_startingPageMax);
}

void HeaderFooterModel::updateStartingPageLimits()
{
    struct Limits
    {
        quint64 minimum, maximum;
    };
    // Indexed by format. Letters and roman numerals start at 1 because the formatter has no text
    // for 0, and 9999 is the last number it can write in roman numerals.
    static constexpr Limits limits[6] = {{0, 99999999}, {1, 999}, {1, 999}, {1, 9999}, {1, 9999}, {0, 99999999}};
    if (m_format >= 0 && m_format <= 5) {
        m_startingPageMin = limits[m_format].minimum;
        m_startingPageMax = limits[m_format].maximum;
    }
    setStartingPage(m_startingPage);
}

qsizetype HeaderFooterModel::insertField(const QString &field, qsizetype selectionStart, qsizetype selectionLength)
{
    const qsizetype start = std::clamp<qsizetype>(selectionStart, 0, m_templateString.size());
    const qsizetype length = std::clamp<qsizetype>(selectionLength, 0, m_templateString.size() - start);
    // A caret at the very start also arrives as (0, 0) and cannot be told from no selection, so
    // the field is appended. With "&[Page]", (0, 0) inserts at 7 and (0, 7) replaces the whole
    // template; an 8-unit field then returns 15 or 8.
    const bool editing = selectionStart != 0 || selectionLength != 0;
    const qsizetype point = !editing && !m_templateString.isEmpty() ? m_templateString.size() : start;
    m_templateString.replace(point, length, field);
    return point + field.size();
}

void HeaderFooterModel::setFromPageNumber(quint64 page)
{
    // std::clamp needs an upper bound no lower than its lower one, hence at least 1 in a document
    // without pages.
    m_from = std::clamp<quint64>(page, fromPageNumberMin(), std::max<quint64>(fromPageNumberMax(), 1));
    m_to = std::max(m_to, m_from);
}

void HeaderFooterModel::setToPageNumber(quint64 page)
{
    m_to = std::clamp(page, toPageNumberMin(), std::max(toPageNumberMax(), m_from));
}

void HeaderFooterModel::setPageCount(quint64 count)
{
    if (count == m_pageCount)
        return;
    // The old count tells whether the range reached the end. With 3 to 10 of 10, 12 pages give 3
    // to 12 and 2 pages give 2 to 2; with 3 to 5 of 10, 4 pages give 3 to 4. Any range reaches the
    // initial count of 0, so the first call extends it to the last page.
    const quint64 oldCount = m_pageCount;
    m_pageCount = count;
    setFromPageNumber(m_from < 2 ? 1 : std::min(m_from, count));
    m_to = std::max(m_to >= oldCount ? count : std::min(m_to, count), m_from);
}

void HeaderFooterModel::setHeaderMargin(quint64 margin)
{
    m_headerMargin = margin;
    m_defaults.setObject(K::headerMargin, qint64(margin));
}

void HeaderFooterModel::setFooterMargin(quint64 margin)
{
    m_footerMargin = margin;
    m_defaults.setObject(K::footerMargin, qint64(margin));
}

void HeaderFooterModel::setVerticalMargin(quint64 margin)
{
    if (m_position)
        setFooterMargin(margin);
    else
        setHeaderMargin(margin);
}

// The field's own text is kept while hidden, so it comes back when the alignment changes or the
// number is switched off.
QString HeaderFooterModel::rightText() const
{
    return m_pageNumberingEnabled && (m_alignment == 3 || m_alignment == 4) ? QString() : m_rightField;
}

HeaderFooterModel::FieldStatus HeaderFooterModel::fieldStatus() const
{
    FieldStatus status;
    status.leftLabel = text("Left Text:");
    if (!m_pageNumberingEnabled)
        return status;
    switch (m_alignment) {
    case 0:
    case 1:
    case 2:
        status.enabled[m_alignment] = false;
        break;
    case 3:
    case 4:
        status.enabled[2] = false;
        // The number takes one side of facing pages, so the left field supplies the text for the
        // opposite one.
        status.leftLabel = m_alignment == 3 ? text("Outside Text:") : text("Inside Text:");
        break;
    default:
        break;
    }
    return status;
}

QString HeaderFooterModel::lineLabel() const
{
    return m_position ? text("Footer Text") : text("Header Text");
}

bool HeaderFooterModel::insertEnabled() const
{
    return m_pageNumberingEnabled || !leftOtherText().isEmpty() || !centerText().isEmpty() || !rightText().isEmpty();
}

void HeaderFooterModel::writeDefaults() const
{
    m_defaults.setObject(K::position, quint32(m_position));
    m_defaults.setObject(K::alignment, m_alignment);
    m_defaults.setObject(K::enabled, m_pageNumberingEnabled);
    m_defaults.setObject(K::format, m_format);
    m_defaults.setObject(K::batesPrefix, m_prefix);
    m_defaults.setObject(K::batesDigits, m_digits);
    m_defaults.setObject(K::startingPage, m_startingPage);
    m_defaults.setObject(K::showOnFirstPage, m_showOnFirstPage);
    m_defaults.setObject(K::templateString, m_templateString);
}

QVariantMap HeaderFooterModel::settings(const QFont &font, const QColor &color) const
{
    // The stamping reads 32-bit numbers; larger margins and widths are kept off pages by it anyway.
    const auto number = [](quint64 value) { return QVariant(qint64(std::min<quint64>(value, 0xffffffffu))); };
    return {{K::position, number(quint32(m_position))},
            {K::alignment, number(quint32(m_alignment))},
            {K::format, number(quint32(m_format))},
            {K::batesPrefix, m_prefix},
            {K::batesDigits, number(m_digits)},
            {K::showOnFirstPage, m_showOnFirstPage},
            {K::startingPage, number(m_startingPage)},
            {K::templateString, m_templateString},
            {K::from, number(m_from)},
            {K::to, number(m_to)},
            {K::enabled, m_pageNumberingEnabled},
            {K::leftMargin, number(m_leftMargin)},
            {K::rightMargin, number(m_rightMargin)},
            {K::headerMargin, number(m_headerMargin)},
            {K::footerMargin, number(m_footerMargin)},
            {K::font, font},
            {K::color, color},
            {K::leftOtherText, this->leftOtherText()},
            {K::centerText, this->centerText()},
            {K::rightText, this->rightText()}};
}

qreal HeaderFooterModel::fontSampleSize(qreal pointSize, qreal fieldWidth,
                                        const std::function<QSizeF(qreal)> &measure)
{
    constexpr qreal padding = 6;
    constexpr qreal maximumHeight = 70;
    qreal size = pointSize;
    // At 1 point the loop ends whether the sample fits or not. For a sample 1.25 times as high as
    // its point size and narrow enough, 72 comes down to 51: 52 points need 65 + 6, over 70, while
    // 51 need 63.75 + 6.
    for (QSizeF sample = measure(size); size > 1; sample = measure(size)) {
        if (sample.height() + padding <= maximumHeight && sample.width() + padding <= fieldWidth)
            break;
        size = std::max<qreal>(size - 1, 1);
    }
    return size;
}
