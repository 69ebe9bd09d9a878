/*
 * Turns a settings dictionary into typed values and works out from them which texts a page gets
 * and at what height they stand. fromJson only unpacks the object and passes it to fromMap, where
 * one Reader copies the known keys over a settings object that starts with its defaults. texts and
 * lineBottom then answer for one page at a time and do not test the page range or the margins.
 * That is the part of check, which must pass first and measures with the same lineHeight and
 * lineBottom.
 */
#include "model/commands/HeaderFooterSettings.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/pagenumbers/RZPageNumberingFormatter.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

namespace {

QString text(const char *source) { return QCoreApplication::translate("HeaderFooterSettings", source); }

// Reads the dictionary's values, remembering the first one of the wrong kind.
class Reader
{
public:
    explicit Reader(const QVariantMap &map) : m_map(map) { }

    void number(const QString &key, quint32 &value)
    {
        // A key that is absent gives an invalid QVariant, and the caller's default stays.
        const QVariant found = m_map.value(key);
        if (!found.isValid())
            return;
        bool read = false;
        const double number = found.toDouble(&read);
        // A string such as "12" would convert, so strings are refused by type. The upper limit is
        // the largest quint32 and is tested before the cast, since converting a double outside the
        // range is undefined.
        if (!read || number < 0 || number > 4294967295.0 || found.typeId() == QMetaType::QString)
            return fail(key);
        // The cast drops a fraction: 2.9 is read as 2.
        value = quint32(number);
    }
    void boolean(const QString &key, bool &value)
    {
        const QVariant found = m_map.value(key);
        if (!found.isValid())
            return;
        if (found.typeId() != QMetaType::Bool && !found.canConvert<double>())
            return fail(key);
        value = found.toBool();
    }
    void string(const QString &key, QString &value)
    {
        const QVariant found = m_map.value(key);
        if (!found.isValid())
            return;
        if (found.typeId() != QMetaType::QString)
            return fail(key);
        value = found.toString();
    }
    void font(QFont &value)
    {
        const QVariant found = m_map.value(HeaderFooterSettings::fontKey);
        if (!found.isValid())
            return;
        if (found.typeId() == QMetaType::QFont) {
            value = found.value<QFont>();
            return;
        }
        const QVariantMap record = found.toMap();
        const double size = record.value(QStringLiteral("size"), 12).toDouble();
        // toMap gives an empty map for a value that is not a record, so that case fails here too.
        // A record with only a name gets size 12; size 0 fails and 1000 passes.
        if (record.isEmpty() || size <= 0 || size > 1000)
            return fail(HeaderFooterSettings::fontKey);
        value = QFont(record.value(QStringLiteral("name"), QStringLiteral("Helvetica")).toString());
        value.setPointSizeF(size);
    }
    void color(QColor &value)
    {
        const QVariant found = m_map.value(HeaderFooterSettings::colorKey);
        if (!found.isValid())
            return;
        if (found.typeId() == QMetaType::QColor) {
            value = found.value<QColor>();
        } else if (found.typeId() == QMetaType::QString) {
            value = QColor::fromString(found.toString());
        } else {
            const QVariantList parts = found.toList();
            QList<float> channels;
            for (const QVariant &part : parts)
                channels.append(part.toFloat());
            // The length is tested before the channels are indexed. Any length but three or four
            // gives an invalid colour, which the test below reports; with three numbers the colour
            // is opaque.
            value = parts.size() == 3 || parts.size() == 4
                      ? QColor::fromRgbF(channels[0], channels[1], channels[2], parts.size() == 4 ? channels[3] : 1)
                      : QColor();
        }
        if (!value.isValid())
            fail(HeaderFooterSettings::colorKey);
    }
    const std::optional<QString> &error() const { return m_error; }

private:
    void fail(const QString &key)
    {
        // Reading goes on after a failure, so only the first one is kept for the message.
        if (!m_error)
            m_error = text("The value of \u201c%1\u201d is not of the right kind.").arg(key);
    }

    // Held by reference: the map must outlive the reader.
    const QVariantMap &m_map;
    std::optional<QString> m_error;
};

} // namespace

std::optional<HeaderFooterSettings> HeaderFooterSettings::fromMap(const QVariantMap &map, QString *error)
{
    HeaderFooterSettings settings;
    Reader reader(map);
    reader.number(positionKey, settings.position);
    reader.number(alignmentKey, settings.alignment);
    reader.number(formatKey, settings.format);
    reader.string(batesPrefixKey, settings.batesPrefix);
    reader.number(batesDigitsKey, settings.batesDigits);
    reader.boolean(showOnFirstPageKey, settings.showOnFirstPage);
    reader.number(startingPageKey, settings.startingPage);
    reader.string(templateStringKey, settings.templateString);
    reader.number(fromKey, settings.fromPage);
    reader.number(toKey, settings.toPage);
    reader.boolean(enabledKey, settings.pageNumberEnabled);
    reader.number(leftMarginKey, settings.leftMargin);
    reader.number(rightMarginKey, settings.rightMargin);
    reader.number(headerMarginKey, settings.headerMargin);
    reader.number(footerMarginKey, settings.footerMargin);
    reader.font(settings.font);
    reader.color(settings.color);
    reader.string(leftOtherTextKey, settings.leftOtherText);
    reader.string(centerTextKey, settings.centerText);
    reader.string(rightTextKey, settings.rightText);
    // One bad value discards the whole result, so a caller never gets half-read settings.
    if (reader.error()) {
        if (error)
            *error = *reader.error();
        return std::nullopt;
    }
    return settings;
}

std::optional<HeaderFooterSettings> HeaderFooterSettings::fromJson(const QByteArray &json, QString *error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    // Text that does not parse gives a null document, so it ends here as well, like an array.
    if (!document.isObject()) {
        if (error)
            *error = text("The settings are not a JSON object.");
        return std::nullopt;
    }
    return fromMap(document.object().toVariantMap(), error);
}

int HeaderFooterSettings::lineHeight(double pointSize)
{
    // The fraction is dropped first, then a third is added, at most 12: 12 gives 12 + 4 = 16, and
    // 60 gives 60 + 12 = 72. A font sized in pixels has a point size of -1, which abs turns into
    // 1.
    const int n = int(pointSize);
    return std::abs(n + std::min(n / 3, 12));
}

HeaderFooterSettings::Slot HeaderFooterSettings::numberSlot(quint32 alignment, qsizetype index)
{
    // The index counts from 0, so an odd index is an even page number. Alignment 3 puts the number
    // right on page 1 and left on page 2; 4 does the reverse. Values without a case go left.
    const bool odd = index % 2 != 0;
    switch (alignment) {
    case 1:
        return centre;
    case 2:
        return right;
    case 3:
        return odd ? left : right;
    case 4:
        return odd ? right : left;
    default:
        return left;
    }
}

QString HeaderFooterSettings::numberText(quint64 n) const
{
    return RZPageNumberingFormatter::formatterWithFormat(qint32(format), batesPrefix, batesDigits)
        .stringForUnsignedInteger(n)
        .value_or(QString());
}

HeaderFooterSettings::Texts HeaderFooterSettings::texts(qsizetype index, qsizetype pageCount) const
{
    // The order follows Slot, with right before centre.
    Texts texts{{leftOtherText, rightText, centerText}};
    if (!pageNumberEnabled || (!showOnFirstPage && index == 0))
        return texts;
    QString number = templateString;
    // Counted from the start of the document, not from fromPage: index 4 with startingPage 10
    // gives 14. The closing bracket is part of the token, so "&[Pages]" is not touched here.
    number.replace(QStringLiteral("&[Page]"), numberText(quint64(index) + startingPage));
    number.replace(QStringLiteral("&[Pages]"), QString::number(pageCount));
    const Slot slot = numberSlot(alignment, index);
    // Outside and inside put the left text on the side the number leaves free.
    if (slot == left && (alignment == 3 || alignment == 4))
        texts.parts[right] = leftOtherText;
    // The number replaces whatever text the slot held.
    texts.parts[slot] = number;
    return texts;
}

double HeaderFooterSettings::lineBottom(const QRectF &cropBox) const
{
    // Font size 12 gives a height of 16. On a crop box from 0 to 792 with margins of 18, a header
    // line then stands at 792 - (18 + 16) = 758 and a footer line at 18.
    const int height = lineHeight(font.pointSizeF());
    // Both measured from the crop box's own edges, so pages whose box does not start at the
    // origin get their lines where the others do.
    return isHeader() ? std::trunc(cropBox.top() + cropBox.height() - (headerMargin + height))
                      : std::trunc(cropBox.top() + footerMargin);
}

std::optional<QString> HeaderFooterSettings::check(const RZPDFDocument &document) const
{
    if (fromPage < 1 || toPage < fromPage || toPage > document.pageCount())
        return text("The pages %1 to %2 are not a range of this document.").arg(fromPage).arg(toPage);
    const int height = lineHeight(font.pointSizeF());
    // The range counts from 1 and includes its end, the index counts from 0: pages 2 to 4 are the
    // indexes 1, 2 and 3.
    for (qsizetype index = fromPage - 1; index < toPage; ++index) {
        const auto pdfPage = document.pageAtIndex(index)->pdfPage();
        // A page without a QBPDFPage gets an empty box. Its width of 0 fails the side margin test
        // below, so the run is refused.
        const QRectF box = pdfPage ? pdfPage->cropBox() : QRectF();
        const double bottom = lineBottom(box);
        // The line must fit the box in full height, and the side margins must leave some width: 36
        // + 36 on a box 72 wide is refused.
        if (bottom < box.top() || bottom + height > box.top() + box.height() || leftMargin + rightMargin >= box.width())
            return text("The margins put the text off page %1.").arg(index + 1);
    }
    return std::nullopt;
}
