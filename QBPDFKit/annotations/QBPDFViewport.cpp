/*
 * Holds the box and measuring rules of one viewport and turns distances into text with units.
 * viewportWithDictionary() reads the dictionaries once, and the queries then work on the stored
 * box and format lists. distanceStringFrom() measures a straight line and passes it to
 * unitsText(), which walks the formats in order, giving each one's whole count and passing the
 * remainder on to the next. The helpers append labels and fractions to the same string.
 */
#include <QBPDFKit/annotations/QBPDFViewport.h>

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "support/Log.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Below this remainder a unit is whole and no smaller unit follows.
constexpr double kWholeRemainder = 0.0001;

QString textFor(const QBPDFObjectPtr &format, const QString &key, const QString &fallback)
{
    const auto entries = format ? format->asDictionary() : nullptr;
    const QBPDFObjectPtr value = entries ? entries->object(key) : nullptr;
    const QString text = value ? QBPDFStringValueOf(value->resolvedObject()) : QString();
    // The fallback replaces a null string only; an empty one is kept, so a format can switch off a
    // default space.
    return text.isNull() ? fallback : text;
}

double numberFor(const QBPDFObjectPtr &format, const QString &key)
{
    const auto entries = format ? format->asDictionary() : nullptr;
    const QBPDFObjectPtr value = entries ? entries->object(key) : nullptr;
    // A missing or non-numeric entry counts as 0, so a format without "C" yields a count of 0.
    return value ? value->asNumber().value_or(0) : 0;
}

QBPDFArrayList arrayEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    const auto array = dictionary ? dictionary->arrayFor(key) : nullptr;
    return array ? array->arrayValue() : QBPDFArrayList();
}

QRectF boxOf(const QBPDFObjectPtr &array)
{
    QList<double> numbers;
    // Elements that are not numbers count as 0 and keep their place. Corners may come in either
    // order: 100 200 50 20 gives x 50, y 20, width 50 and height 180.
    for (const QBPDFObjectPtr &element : array ? array->arrayValue() : QBPDFArrayList())
        numbers.append(element ? element->asNumber().value_or(0) : 0);
    if (numbers.size() < 4)
        return QRectF();
    return QRectF(QPointF(numbers[0], numbers[1]), QPointF(numbers[2], numbers[3])).normalized();
}

// Decimal places of a precision: 2 for 100, 3 for 1000.
int placesOf(qint64 precision)
{
    int places = 0;
    for (qint64 step = precision; step >= 10; step /= 10)
        ++places;
    return places;
}

}

std::shared_ptr<QBPDFViewport> QBPDFViewport::viewportWithDictionary(const QBPDFObjectPtr &dictionary)
{
    const QBPDFObjectPtr resolved = dictionary ? dictionary->resolvedObject() : nullptr;
    const auto entries = resolved ? resolved->asDictionary() : nullptr;
    if (!entries)
        return nullptr;
    qbpdf::logLine(u"Initialized QBPDFViewport with %1"_s.arg(entries->description()));
    std::shared_ptr<QBPDFViewport> viewport(new QBPDFViewport);
    viewport->m_bbox = boxOf(entries->arrayFor(u"BBox"_s));
    // Without "Measure" the format lists stay empty, and distanceStringFrom() falls back to
    // scaleString().
    const auto measure = entries->dictionaryFor(u"Measure"_s);
    viewport->m_X = arrayEntry(measure, u"X"_s);
    viewport->m_Y = arrayEntry(measure, u"Y"_s);
    viewport->m_D = arrayEntry(measure, u"D"_s);
    const QBPDFObjectPtr ratio = measure ? measure->object(u"R"_s) : nullptr;
    viewport->m_R = ratio ? QBPDFStringValueOf(ratio->resolvedObject()) : QString();
    viewport->m_CYX = measure ? measure->numberFor(u"CYX"_s).value_or(0) : 0;
    return viewport;
}

bool QBPDFViewport::containsPoint(QPointF point) const
{
    // The low edges belong to the box and the high ones do not, so two boxes that share an edge do
    // not both claim a point on it. An empty box contains no point.
    return point.x() >= m_bbox.x() && point.x() < m_bbox.x() + m_bbox.width() && point.y() >= m_bbox.y()
           && point.y() < m_bbox.y() + m_bbox.height();
}

QString QBPDFViewport::scaleString() const
{
    return m_R.isNull() ? u""_s : m_R;
}

QString QBPDFViewport::distanceStringFrom(QPointF start, QPointF end) const
{
    if (m_X.isEmpty() || !m_X.first())
        return scaleString();
    const double distance = std::hypot(end.x() - start.x(), end.y() - start.y());
    // With "D" the first factor of X converts page units before D's formats apply; without
    // it, X's formats are applied to the page distance, so its first factor counts once.
    if (m_D.isEmpty())
        return unitsText(distance, m_X);
    return unitsText(distance * numberFor(m_X.first(), u"C"_s), m_D);
}

// With formats of C 0.5 "ft" and C 12 "in", a value of 5 converts to 2.5: the text gets "2 ft "
// and the remainder 0.5 goes on as 0.5 * 12 = 6, giving "2 ft 6 in " with the default spaces.
QString QBPDFViewport::unitsText(double value, const QBPDFArrayList &formats)
{
    QString text;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const QBPDFObjectPtr &format = formats[i];
        const double converted = numberFor(format, u"C"_s) * value;
        double whole = std::floor(converted);
        double remainder = converted - whole;
        const bool last = i == formats.size() - 1;
        const QString fractionKind = textFor(format, u"F"_s, QString());
        const qint64 precision = qint64(numberFor(format, u"D"_s));
        qint64 decimals = 0;
        // Decimals are worked out before the whole part is written because rounding can change it.
        // With precision 100, 3.256 gives 26 and "3.26", while 3.999 gives 100, which carries to
        // "4.00".
        if (last && fractionKind == "D"_L1 && precision > 0) {
            decimals = std::llround(remainder * double(precision));
            // A remainder that rounds up to a whole unit carries into the whole part.
            if (decimals >= precision) {
                whole += 1;
                decimals = 0;
            }
        }
        text += QString::number(qint64(whole));
        // This tests the remainder from before rounding. An exact 3 is written as "3" even with
        // precision 100, and the smaller units are left out.
        if (remainder < kWholeRemainder) {
            addUnitsFrom(format, text);
            break;
        }
        // Padding keeps the leading zeros, so 5 of 100 is written as "05". Without a usable "D" or
        // "F" kind the last remainder is dropped, and 6.7 shows as 6.
        if (last && fractionKind == "D"_L1 && precision > 0)
            text += u'.' + QString::number(decimals).rightJustified(placesOf(precision), u'0');
        else if (last && fractionKind == "F"_L1)
            addFraction(remainder, text, quint64(std::max<qint64>(precision, 0)), true);
        addUnitsFrom(format, text);
        // The next format's "C" says how many of its units make one of this one, so it applies to
        // the remainder in this unit.
        value = remainder;
    }
    return text;
}

void QBPDFViewport::addUnitsFrom(const QBPDFObjectPtr &format, QString &text)
{
    text += textFor(format, u"PS"_s, u" "_s);
    text += textFor(format, u"U"_s, u""_s);
    text += textFor(format, u"SS"_s, u" "_s);
}

void QBPDFViewport::addFraction(double remainder, QString &text, quint64 denominator, bool simplify)
{
    // Rounds down: with denominator 8, a remainder of 0.8 gives 6/8, shortened to " 3/4", while
    // 0.1 gives 0 and adds nothing. Only factors of two are taken out, so 3/9 stays as it is.
    quint64 numerator = quint64(std::floor(double(denominator) * remainder));
    if (numerator == 0)
        return;
    while (simplify && numerator % 2 == 0 && denominator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    text += u" %1/%2"_s.arg(numerator).arg(denominator);
}
