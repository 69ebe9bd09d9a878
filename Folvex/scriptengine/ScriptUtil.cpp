/*
 * Formats text, numbers and dates for scripts. printf collects its arguments as texts and hands
 * them to format, which finds the conversions by one expression, fills a NumberStyle for each
 * number and lets formatted write it. printd and scand share one translation of date pictures into
 * Qt formats, so a picture means the same in printing and reading.
 */
#include "scriptengine/ScriptUtil.h"

#include <QJSEngine>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// %d cuts towards zero and %f rounds halves up.
enum class Rounding { towardZero, halfUp, halfEven };

// How a number conversion writes its number.
struct NumberStyle
{
    QString groupSeparator; // none: no grouping
    QString decimalSeparator = u"."_s;
    QString positivePrefix;
    bool alwaysShowsDecimalSeparator = false;
    QChar padding = u' ';
    int width = 0;
    int fractionDigits = 6;
    Rounding rounding = Rounding::halfEven;
    bool hexadecimal = false;
};

// Decimal digits rounded to `digits` fraction digits; the number as written in the shortest
// form that reads back the same, so 2.345 rounds half up to 2.35.
std::pair<QString, QString> roundedDigits(double magnitude, int digits, Rounding rounding)
{
    // This notation has no exponent, and a whole number comes without a point.
    const QString shortest = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(u'.');
    QString whole = point < 0 ? shortest : shortest.left(point);
    QString fraction = point < 0 ? QString() : shortest.mid(point + 1);
    const QString rest = fraction.mid(digits);
    // Missing digits are filled with zeros: 1.5 with three digits keeps "500" and leaves no rest.
    fraction = fraction.left(digits).leftJustified(digits, u'0');
    bool up = false;
    if (!rest.isEmpty() && rounding != Rounding::towardZero) {
        const QChar first = rest.at(0);
        const bool beyondHalf = first > u'5' || (first == u'5' && rest.mid(1).contains(QRegularExpression(u"[1-9]"_s)));
        const QString kept = whole + fraction;
        const bool lastOdd = (kept.back().digitValue() % 2) == 1;
        // Half even moves an exact half to the even neighbour: with no fraction digits 2.5 gives 2
        // and 3.5 gives 4.
        up = rounding == Rounding::halfUp ? first >= u'5' : (beyondHalf || (first == u'5' && !beyondHalf && lastOdd));
    }
    if (up) {
        QString all = whole + fraction;
        qsizetype at = all.size() - 1;
        // The carry runs through whole and fraction as one row of digits: 9.996 to two digits
        // turns "999" into "000", then "1000", which splits into "10" and "00".
        for (; at >= 0 && all.at(at) == u'9'; --at)
            all[at] = u'0';
        if (at < 0)
            all.prepend(u'1');
        else
            all[at] = QChar(all.at(at).unicode() + 1);
        whole = all.left(all.size() - digits);
        fraction = all.right(digits);
    }
    return {whole, fraction};
}

QString grouped(const QString &whole, const QString &separator)
{
    if (separator.isEmpty())
        return whole;
    QString result;
    for (qsizetype index = 0; index < whole.size(); ++index) {
        // A separator goes in where the digits still to come are a multiple of three: 1234567 gets
        // one before the 2 and one before the 5.
        if (index > 0 && (whole.size() - index) % 3 == 0)
            result += separator;
        result += whole.at(index);
    }
    return result;
}

QString formatted(double number, const NumberStyle &style)
{
    // Negative zero counts as not negative and gets the positive prefix.
    const bool negative = std::signbit(number) && number != 0;
    QString body;
    if (style.hexadecimal) {
        body = QString::number(qulonglong(std::trunc(std::fabs(number))), 16);
    } else {
        const auto [whole, fraction] = roundedDigits(std::fabs(number), style.fractionDigits, style.rounding);
        body = grouped(whole, style.groupSeparator);
        if (!fraction.isEmpty() || style.alwaysShowsDecimalSeparator)
            body += style.decimalSeparator + fraction;
    }
    const QString sign = negative ? u"-"_s : style.positivePrefix;
    // The width counts the sign, and a longer number is not cut. With width 8, "+" and 3.14 there
    // are three places to fill: "+0003.14" with zeros, "   +3.14" with spaces.
    const qsizetype missing = std::max<qsizetype>(0, style.width - sign.size() - body.size());
    // Zeros go between the sign and the digits, spaces before the sign.
    if (style.padding == u'0')
        return sign + QString(missing, u'0') + body;
    return QString(missing, style.padding) + sign + body;
}

// Separator styles 0 to 3: grouping and decimal separators (none: no grouping); others change nothing.
void applyCommaStyle(NumberStyle &style, int commaStyle)
{
    // With two fraction digits 1234.5 reads, in order, 1,234.50 then 1234.50 then 1.234,50 then
    // 1234,50.
    static const std::pair<const char *, const char *> styles[] = {{",", "."}, {"", "."}, {".", ","}, {"", ","}};
    if (commaStyle < 0 || commaStyle >= int(std::size(styles)))
        return;
    style.groupSeparator = QString::fromLatin1(styles[commaStyle].first);
    style.decimalSeparator = QString::fromLatin1(styles[commaStyle].second);
}

void applyFlags(NumberStyle &style, const QString &flags)
{
    if (flags.contains(u' '))
        style.positivePrefix = u" "_s;
    // Checked after the space, so the plus wins when both flags are given.
    if (flags.contains(u'+'))
        style.positivePrefix = u"+"_s;
    if (flags.contains(u'#'))
        style.alwaysShowsDecimalSeparator = true;
    if (flags.contains(u'0'))
        style.padding = u'0';
}

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    // The C locale keeps the point as decimal separator whatever the user's locale. Infinity and
    // NaN can be parsed, so they are ruled out separately.
    const double number = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(number) ? std::optional(number) : std::nullopt;
}

QStringList textsFrom(const QJSValue &arguments, quint32 first)
{
    QStringList texts;
    const quint32 count = arguments.property(u"length"_s).toUInt();
    for (quint32 index = first; index < count; ++index)
        texts.append(arguments.property(index).toString());
    return texts;
}

} // namespace

// The groups are separator style, flags, width, precision and conversion: "%,2+08.3f" gives ",2",
// "+0", "8", "3" and "f".
ScriptUtil::ScriptUtil() : m_printfExpression(u"(?<!%)%(,\\d)?([+0# ]+)?(\\d+)?(?:.(\\d+))?([dfsx])"_s) { }

QString ScriptUtil::format(const QString &format, const QStringList &values) const
{
    QList<QRegularExpressionMatch> matches;
    for (auto iterator = m_printfExpression.globalMatch(format); iterator.hasNext();)
        matches.append(iterator.next());
    QString result = format;
    qsizetype valueIndex = values.size() - 1;
    // Working from the end keeps the positions of the earlier matches valid while the text changes
    // length. With "%d %d" and the one value 5 the result is "%d 5"; with surplus values the first
    // ones are ignored.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match, --valueIndex) {
        if (valueIndex < 0)
            break;
        const QString value = values.at(valueIndex);
        const QChar conversion = match->captured(5).at(0);
        QString replacement;
        if (conversion == u's') {
            replacement = value;
        } else if (const auto number = numberOf(value)) {
            NumberStyle style;
            if (match->hasCaptured(1))
                applyCommaStyle(style, match->captured(1).mid(1).toInt());
            if (match->hasCaptured(2))
                applyFlags(style, match->captured(2));
            if (match->hasCaptured(3))
                style.width = match->captured(3).toInt();
            style.fractionDigits = match->hasCaptured(4) ? match->captured(4).toInt() : 6;
            if (conversion == u'd') {
                style.rounding = Rounding::towardZero;
                style.fractionDigits = 0;
            } else if (conversion == u'f') {
                style.rounding = Rounding::halfUp;
            } else {
                style.hexadecimal = true;
            }
            replacement = formatted(*number, style);
        } else {
            // The value is used up all the same: the loop still steps to the one before it.
            continue;
        }
        result.replace(match->capturedStart(), match->capturedLength(), replacement);
    }
    return result;
}

QString ScriptUtil::dateFormatFromPicture(const QString &picture)
{
    QString format = picture;
    // The marker @m keeps the two letters apart during the swap: "mm HH:MM" becomes "@m@m HH:MM",
    // then "@m@m HH:mm", then "MM HH:mm".
    format.replace(u"m"_s, u"@m"_s).replace(u"M"_s, u"m"_s).replace(u"@m"_s, u"M"_s);
    // Qt names weekdays with ddd and dddd as the pictures do; its AM/PM marker is AP.
    format.replace(u"tt"_s, u"AP"_s).replace(QRegularExpression(u"t(?!t)"_s), u"AP"_s);
    return format;
}

QString ScriptUtil::printDate(const QString &picture, const QDateTime &date)
{
    return QLocale().toString(date.toUTC(), dateFormatFromPicture(picture));
}

std::optional<QDateTime> ScriptUtil::scanDate(const QString &picture, const QString &text)
{
    const QDateTime read = QLocale().toDateTime(text, dateFormatFromPicture(picture));
    if (!read.isValid())
        return std::nullopt;
    // The date and time read are relabelled as UTC, not converted, so 10:00 in the text stays
    // 10:00 when printDate writes it.
    return QDateTime(read.date(), read.time(), Qt::UTC);
}

QString ScriptUtil::printf(const QJSValue &arguments) const
{
    return format(arguments.property(0).toString(), textsFrom(arguments, 1));
}

QJSValue ScriptUtil::printd(const QJSValue &arguments) const
{
    const QJSValue date = arguments.property(1);
    if (!date.isDate())
        return QJSValue(QJSValue::UndefinedValue);
    return printDate(arguments.property(0).toString(), date.toDateTime());
}

QJSValue ScriptUtil::scand(const QJSValue &arguments) const
{
    // The engine is needed to turn the date into a script Date; an object not wrapped by an engine
    // has none.
    auto *engine = qjsEngine(this);
    const auto date = scanDate(arguments.property(0).toString(), arguments.property(1).toString());
    if (!engine || !date)
        return QJSValue(QJSValue::UndefinedValue);
    return engine->toScriptValue(*date);
}

#include "moc_ScriptUtil.cpp"
