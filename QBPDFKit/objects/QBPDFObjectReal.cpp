/*
 * Represents PDF reals, keeping the exact source text of parsed numbers beside the value.
 * directObject() writes that text back when there is one, and otherwise formats the value within
 * the recorded raw length. Infinite and NaN values are logged and replaced by 0.0 on every path
 * that builds a real here, since PDF has no way to write them.
 */
#include <QBPDFKit/objects/QBPDFObjectReal.h>

#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"
#include "support/ParseArena.h"

#include <charconv>
#include <cmath>

namespace {

// Length of the shortest text that reads back as the value (exponent form when shorter).
quint64 defaultTextLength(double value)
{
    // Ample room: the shortest form of a double takes at most 24 characters. 0.5 gives 3, and
    // 100000 gives 5 because "1e+05" is shorter.
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? quint64(ptr - buffer) : 0;
}

}

QBPDFObjectReal::QBPDFObjectReal(double value, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                 quint32 generation)
    : QBPDFObject(QBPDFObjectTypeReal, document, objectNumber, generation), m_realValue(value)
{
    setRawLength(defaultTextLength(value));
    if (std::isinf(value)) {
        m_realValue = 0.0;
        qbpdf::logLine(QStringLiteral("fixing initializing real with infinite float value"));
    } else if (std::isnan(value)) {
        // NaN cannot be written into PDF either; treated like infinity.
        m_realValue = 0.0;
        qbpdf::logLine(QStringLiteral("fixing initializing real with NaN float value"));
    }
}

// Does not check for infinity or NaN itself; the factories below pass a value already filtered by
// valueOfText().
QBPDFObjectReal::QBPDFObjectReal(FromSource, double value, QByteArrayView source, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
    : QBPDFObject(QBPDFObjectTypeReal, document), m_realValue(value)
{
    // Short texts sit inside the object and save an allocation. Just one of the two stores is
    // filled, which sourceBytes() relies on.
    if (source.size() <= shortSourceCapacity) {
        std::copy(source.begin(), source.end(), m_shortSource.begin());
        m_shortSourceLength = quint8(source.size());
    } else {
        m_longSource = std::make_unique<const QByteArray>(source.toByteArray());
    }
    setRawLength(quint64(source.size()));
}

// The view points into this object's storage and must not outlive it. It is empty for reals made
// from a value.
QByteArrayView QBPDFObjectReal::sourceBytes() const
{
    if (m_shortSourceLength > 0)
        return QByteArrayView(m_shortSource.data(), m_shortSourceLength);
    return m_longSource ? QByteArrayView(*m_longSource) : QByteArrayView();
}

std::shared_ptr<QBPDFObjectReal> QBPDFObjectReal::realWithPtr(QByteArrayView text, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    qsizetype end = 0;
    const double value = valueOfText(text, &end);
    // Keeps just the bytes the number used, not the rest of the text.
    return std::make_shared<QBPDFObjectReal>(FromSource(), value, text.first(end), document);
}

// Reads as realWithPtr does; the difference is allocation through qbpdf::makeShared.
std::shared_ptr<QBPDFObjectReal> QBPDFObjectReal::contentRealWithPtr(QByteArrayView text,
                                                                   const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    qsizetype end = 0;
    const double value = valueOfText(text, &end);
    return qbpdf::makeShared<QBPDFObjectReal>(FromSource(), value, text.first(end), document);
}

double QBPDFObjectReal::valueOfText(QByteArrayView text, qsizetype *end)
{
    double value = QBPDFObjectStrToFloat(text, end);
    if (std::isinf(value)) {
        qbpdf::logLine(QStringLiteral("fixing initializing real with infinite float string representation"));
        value = 0.0;
    } else if (std::isnan(value)) {
        qbpdf::logLine(QStringLiteral("fixing initializing real with NaN float string representation"));
        value = 0.0;
    }
    return value;
}

QString QBPDFObjectReal::stringValue() const
{
    // Calls the base rawLength() on purpose: the override calls stringValue() when the length is
    // 0, and the two would recurse without end.
    return QBPDFTrimmedFloatConstrained(QBPDFObject::rawLength(), m_realValue);
}

quint64 QBPDFObjectReal::rawLength() const
{
    if (const quint64 length = QBPDFObject::rawLength())
        return length;
    return quint64(stringValue().size());
}

QByteArray QBPDFObjectReal::directObject() const
{
    if (const QByteArrayView source = sourceBytes(); !source.isEmpty())
        return source.toByteArray();
    return qbpdf::trimmedFloatConstrainedBytes(QBPDFObject::rawLength(), m_realValue);
}

QBPDFObjectPtr QBPDFObjectReal::copy() const
{
    // The copy does not take the source text, so its directObject() formats the value.
    auto duplicate = std::make_shared<QBPDFObjectReal>(m_realValue);
    copyBaseInto(*duplicate);
    // Replaces the default length set by the constructor, so the copy is formatted under the same
    // limit as this object's stringValue().
    duplicate->setRawLength(QBPDFObject::rawLength());
    return duplicate;
}

std::shared_ptr<QBPDFObjectReal> QBPDFMakeReal(double value)
{
    return std::make_shared<QBPDFObjectReal>(value);
}
