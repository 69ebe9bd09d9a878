#include "objects/QBPDFObjectReal.h"

#include "parser/QBPDFUtilities.h"
#include "platform/QBPDFLog.h"

#include <charconv>
#include <cmath>

namespace {

// Length of the shortest text that reads back as the value (exponent form when shorter).
quint64 defaultTextLength(double value)
{
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? quint64(ptr - buffer) : 0;
}

}

QBPDFObjectReal::QBPDFObjectReal(double value, const std::shared_ptr<QBPDFDocument> &document, quint32 objectNumber,
                                 quint32 generation)
    : QBPDFObject(QBPDFObjectTypeReal, document, objectNumber, generation), m_realValue(value)
{
    setRawLength(defaultTextLength(value));
    if (std::isinf(value)) {
        m_realValue = 0.0;
        QBPDFLog(QStringLiteral("fixing initializing real with infinite float value"));
    } else if (std::isnan(value)) {
        // NaN cannot be written into PDF either; treated like infinity.
        m_realValue = 0.0;
        QBPDFLog(QStringLiteral("fixing initializing real with NaN float value"));
    }
}

QBPDFObjectReal::QBPDFObjectReal(FromSource, double value, QByteArray source, const std::shared_ptr<QBPDFDocument> &document)
    : QBPDFObject(QBPDFObjectTypeReal, document), m_directDataFromSource(std::move(source)), m_realValue(value)
{
    setRawLength(quint64(m_directDataFromSource.size()));
}

std::shared_ptr<QBPDFObjectReal> QBPDFObjectReal::realWithPtr(QByteArrayView text, const std::shared_ptr<QBPDFDocument> &document)
{
    qsizetype end = 0;
    double value = QBPDFObjectStrToFloat(text, &end);
    if (std::isinf(value)) {
        QBPDFLog(QStringLiteral("fixing initializing real with infinite float string representation"));
        value = 0.0;
    } else if (std::isnan(value)) {
        QBPDFLog(QStringLiteral("fixing initializing real with NaN float string representation"));
        value = 0.0;
    }
    return std::make_shared<QBPDFObjectReal>(FromSource(), value, text.first(end).toByteArray(), document);
}

QString QBPDFObjectReal::stringValue() const
{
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
    if (!m_directDataFromSource.isEmpty())
        return m_directDataFromSource;
    return QBPDFTrimmedFloatConstrainedBytes(QBPDFObject::rawLength(), m_realValue);
}

QBPDFObjectPtr QBPDFObjectReal::copy() const
{
    auto duplicate = std::make_shared<QBPDFObjectReal>(m_realValue);
    copyBaseInto(*duplicate);
    duplicate->setRawLength(QBPDFObject::rawLength());
    return duplicate;
}

std::shared_ptr<QBPDFObjectReal> QBPDFMakeReal(double value)
{
    return std::make_shared<QBPDFObjectReal>(value);
}
