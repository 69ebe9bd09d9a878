/*
 * Holds a PDF boolean as a plain bool and writes it as its keyword; there is no text to parse
 * later, so the value is complete once constructed.
 */
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>

QBPDFObjectBoolean::QBPDFObjectBoolean(bool value, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                       quint32 generation)
    : QBPDFObject(QBPDFObjectTypeBoolean, document, objectNumber, generation), m_value(value)
{
    // The length of the keyword as written: 4 for "true", 5 for "false".
    setRawLength(value ? 4 : 5);
}

QByteArray QBPDFObjectBoolean::directObject() const
{
    static const QByteArray s_trueDirectObject = QByteArrayLiteral("true");
    static const QByteArray s_falseDirectObject = QByteArrayLiteral("false");
    return m_value ? s_trueDirectObject : s_falseDirectObject;
}

QBPDFObjectPtr QBPDFObjectBoolean::copy() const
{
    // The value goes through the constructor, which also sets the raw length; copyBaseInto() then
    // adds the shared base state.
    auto duplicate = std::make_shared<QBPDFObjectBoolean>(m_value);
    copyBaseInto(*duplicate);
    return duplicate;
}

QString QBPDFObjectBoolean::valueDescription() const
{
    return m_value ? QStringLiteral("true") : QStringLiteral("false");
}

std::shared_ptr<QBPDFObjectBoolean> QBPDFMakeBoolean(bool value)
{
    return std::make_shared<QBPDFObjectBoolean>(value);
}
