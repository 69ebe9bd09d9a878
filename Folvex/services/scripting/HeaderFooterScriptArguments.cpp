/*
 * Turns a script's record of header or footer properties into the settings map for stamping. The
 * outer record and its two nested records each get a SettingsReader, which takes a key out of its
 * copy when it is read, so whatever remains at the end is unknown. Reading does not stop at a
 * fault: the reader notes the first one and carries on with a substitute value. The faults are
 * looked at once all reads are done, and the map is handed out only if there are none.
 */
#include "services/scripting/HeaderFooterScriptArguments.h"

#include "platform/VariantNumbers.h"

#include "model/document/RZPDFDocument.h"

#include <QColor>
#include <QFontDatabase>
#include <cmath>

namespace {

// The value a script gave: kept when it has the kind and range the key asks for.
class SettingsReader
{
public:
    SettingsReader(const QVariantMap &record, QString recordName)
        : m_record(record)
        , m_recordName(std::move(recordName))
    {
    }

    // Accepts a number of another type if it is whole: 3.0 gives 3. For 3.5 the fault is noted and
    // 3 is still returned, which does no harm because the caller drops all settings when a reader
    // has a fault.
    QVariant integer(const QString &key, qint64 minimum, qint64 maximum, qint64 fallback)
    {
        const auto number = numberValue(key, double(minimum), double(maximum));
        if (number && *number != std::floor(*number))
            fail(key, u"a whole number"_s);
        return number ? QVariant(qint64(*number)) : QVariant(fallback);
    }
    QVariant real(const QString &key, double minimum, double maximum, double fallback)
    {
        return numberValue(key, minimum, maximum).value_or(fallback);
    }
    QVariant boolean(const QString &key, bool fallback)
    {
        const QVariant value = take(key);
        // The type must match exactly, so 1 or the text "true" is refused rather than converted.
        if (value.isValid() && value.typeId() != QMetaType::Bool)
            fail(key, u"true or false"_s);
        return value.isValid() ? value : QVariant(fallback);
    }
    QVariant text(const QString &key, qsizetype maximumLength, const QString &fallback)
    {
        const QVariant value = take(key);
        // The length is counted in UTF-16 units, so a character outside the basic plane, such as
        // an emoji, counts as two.
        if (value.isValid() && (value.typeId() != QMetaType::QString || value.toString().size() > maximumLength))
            fail(key, u"a text of at most %1 characters"_s.arg(maximumLength));
        return value.isValid() ? value : QVariant(fallback);
    }
    // An absent record gives no value, but an empty one gives an empty map. The caller relies on
    // the difference: the mere presence of the numbering record turns numbering on.
    std::optional<QVariantMap> record(const QString &key)
    {
        const QVariant value = take(key);
        if (!value.isValid())
            return std::nullopt;
        if (value.typeId() != QMetaType::QVariantMap)
            fail(key, u"a record"_s);
        return value.toMap();
    }
    QColor color(const QString &key)
    {
        const QVariant value = take(key);
        if (!value.isValid())
            return Qt::black;
        const QVariantList parts = value.toList();
        bool valid = value.typeId() == QMetaType::QVariantList && (parts.size() == 3 || parts.size() == 4);
        QList<double> channels;
        for (const QVariant &part : parts) {
            const double channel = part.toDouble();
            // One bad part spoils the whole colour. NaN fails both comparisons and is refused as
            // well.
            valid = valid && VariantNumbers::isNumber(part) && channel >= 0 && channel <= 1;
            channels.append(channel);
        }
        // Must return before the channels are read below, since at() needs at least three of them.
        if (!valid) {
            fail(key, u"three or four numbers from 0 to 1 (red, green, blue, alpha)"_s);
            return Qt::black;
        }
        // The fourth number is optional and defaults to opaque: 1, 0, 0 gives solid red, while 1,
        // 0, 0, 0.5 gives red at half opacity.
        return QColor::fromRgbF(float(channels.at(0)), float(channels.at(1)), float(channels.at(2)),
                                float(channels.value(3, 1.0)));
    }
    // The first fault met, including any key the record should not have.
    std::optional<ScriptingError> error() const
    {
        // Only meaningful after all known keys have been read, as an unread one would be reported
        // as unknown. A faulty value is reported ahead of an unknown key, and of several unknown
        // keys the first in sorted order is named.
        if (!m_error && !m_record.isEmpty())
            return ScriptingError::parameterError(
                u"Unknown setting \u201c%1\u201d in %2."_s.arg(m_record.firstKey(), m_recordName));
        return m_error;
    }

private:
    // Removes the key as it reads it, which is what lets error() find leftovers. A missing key
    // gives an invalid QVariant, so a second read of the same key would look as if the script had
    // not set it.
    QVariant take(const QString &key) { return m_record.take(key); }
    std::optional<double> numberValue(const QString &key, double minimum, double maximum)
    {
        const QVariant value = take(key);
        if (!value.isValid())
            return std::nullopt;
        const double number = value.toDouble();
        if (!VariantNumbers::isNumber(value) || !(number >= minimum && number <= maximum)) {
            fail(key, u"a number from %1 to %2"_s.arg(minimum).arg(maximum));
            return std::nullopt;
        }
        return number;
    }
    void fail(const QString &key, const QString &expected)
    {
        // Later faults are dropped, so the script is told about the first one met in this record.
        if (!m_error)
            m_error = ScriptingError::parameterError(
                u"\u201c%1\u201d in %2 must be %3."_s.arg(key, m_recordName, expected));
    }

    QVariantMap m_record;
    QString m_recordName;
    std::optional<ScriptingError> m_error;
};

constexpr qsizetype kMaximumSettingText = 4096;
constexpr double kMaximumMargin = 1000;

} // namespace

std::optional<QVariantMap> HeaderFooterScriptArguments::headerFooterSettingsFromScriptArguments(const RZPDFDocument &document,
                                                                                         const QVariantMap &properties,
                                                                                         bool header,
                                                                                         ScriptingError *error)
{
    SettingsReader reader(properties, u"Properties"_s);
    const std::optional<QVariantMap> numbering = reader.record(u"PageNumberingSettings"_s);
    SettingsReader numberReader(numbering.value_or(QVariantMap()), u"PageNumberingSettings"_s);
    SettingsReader marginReader(reader.record(u"PageSetupMargins"_s).value_or(QVariantMap()), u"PageSetupMargins"_s);
    // At least 1, so that the page ranges below, which start at 1, are not upside down for a
    // document without pages.
    const qint64 pageCount = std::max<qint64>(document.pageCount(), 1);

    QVariantMap settings;
    settings[u"PageNumberPosition"_s] = header ? 0 : 1;
    settings[u"PageNumberAlignement"_s] = numberReader.integer(u"PageNumberAlignement"_s, 0, 2, 0);
    settings[u"PageNumberFormat"_s] = numberReader.integer(u"PageNumberFormat"_s, 0, 5, 0);
    settings[u"PageNumberBatesPrefix"_s] = numberReader.text(u"PageNumberBatesPrefix"_s, 64, QString());
    settings[u"PageNumberBatesDigits"_s] = numberReader.integer(u"PageNumberBatesDigits"_s, 1, 12, 6);
    settings[u"PageNumberShowOnFirstPage"_s] = numberReader.boolean(u"PageNumberShowOnFirstPage"_s, true);
    settings[u"PageNumberStartingPage"_s] = numberReader.integer(u"PageNumberStartingPage"_s, 0, 1000000, 1);
    settings[u"PageNumberTemplateString"_s] = numberReader.text(u"PageNumberTemplateString"_s, 256, u"&[Page]"_s);
    const QVariant fromPage = reader.integer(u"FromPage"_s, 1, pageCount, 1);
    settings[u"FromPage"_s] = fromPage;
    // The first page is the lower bound of the last one. With 10 pages and FromPage 4, ToPage may
    // be 4 to 10 and defaults to 10, and 3 is refused. If FromPage was itself refused, its
    // fallback of 1 is used here.
    settings[u"ToPage"_s] = reader.integer(u"ToPage"_s, fromPage.toLongLong(), pageCount, pageCount);
    settings[u"PageNumberEnabled"_s] = numbering ? 1 : 0;
    // Margins are read as integers, so 36.5 is refused and not rounded.
    settings[u"PageSetupLeftMargin"_s] = marginReader.integer(u"PageSetupLeftMargin"_s, 0, kMaximumMargin, 36);
    settings[u"PageSetupRightMargin"_s] = marginReader.integer(u"PageSetupRightMargin"_s, 0, kMaximumMargin, 36);
    settings[u"PageSetupHeaderMargin"_s] = marginReader.integer(u"PageSetupHeaderMargin"_s, 0, kMaximumMargin, 18);
    settings[u"PageSetupFooterMargin"_s] = marginReader.integer(u"PageSetupFooterMargin"_s, 0, kMaximumMargin, 18);
    QString fontName = reader.text(u"FontName"_s, 128, u"Helvetica"_s).toString();
    const double fontSize = reader.real(u"FontSize"_s, 1, 288, 12).toDouble();
    // A font that is not installed is replaced without an error, so a script written for another
    // machine still works.
    if (!QFontDatabase::hasFamily(fontName))
        fontName = u"Helvetica"_s;
    settings[u"Font"_s] = QVariantMap{{u"name"_s, fontName}, {u"size"_s, fontSize}};
    settings[u"Color"_s] = reader.color(u"Color"_s);
    for (const QString &key : {u"LeftOtherText"_s, u"CenterText"_s, u"RightText"_s})
        settings[key] = reader.text(key, kMaximumSettingText, QString());

    // Runs after the last read, as error() requires. Faults in the nested records are reported
    // before those of the outer one, and a caller that passes no error still gets the empty
    // answer.
    for (const SettingsReader *part : {&numberReader, &marginReader, &reader}) {
        if (const auto fault = part->error()) {
            if (error)
                *error = *fault;
            return std::nullopt;
        }
    }
    return settings;
}
