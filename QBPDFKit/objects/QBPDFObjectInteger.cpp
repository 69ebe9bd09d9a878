/*
 * Holds integers that, unlike direct ones, can carry a document, object number and generation.
 * Each parse or make call builds its own object, with no cache. Parsing records how many bytes the
 * number took, and rawLength() falls back to the size of the generated text when none is recorded.
 */
#include <QBPDFKit/objects/QBPDFObjectInteger.h>

#include <QBPDFKit/syntax/QBPDFUtilities.h>

QBPDFObjectInteger::QBPDFObjectInteger(qint64 value, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                       quint32 objectNumber, quint32 generation)
    : QBPDFObject(QBPDFObjectTypeInteger, document, objectNumber, generation), m_value(value)
{
}

std::shared_ptr<QBPDFObjectInteger> QBPDFObjectInteger::integerWithPtr(QByteArrayView text,
                                                                       const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    qsizetype consumed = 0;
    auto integer = std::make_shared<QBPDFObjectInteger>(qbpdf::readSignedDecimal(text, &consumed), document);
    integer->setRawLength(quint64(consumed));
    return integer;
}

quint64 QBPDFObjectInteger::rawLength() const
{
    // The base's 0 stands for no recorded length; then -120 reports 4, the size of its written
    // form.
    if (const quint64 length = QBPDFObject::rawLength())
        return length;
    return quint64(qbpdf::integerBytes(m_value).size());
}

QByteArray QBPDFObjectInteger::directObject() const
{
    return qbpdf::integerBytes(m_value);
}

QBPDFObjectPtr QBPDFObjectInteger::copy() const
{
    // The constructor takes just the value; copyBaseInto then carries over what the base class
    // keeps.
    auto duplicate = std::make_shared<QBPDFObjectInteger>(m_value);
    copyBaseInto(*duplicate);
    return duplicate;
}

std::shared_ptr<QBPDFObjectInteger> QBPDFMakeInteger(qint64 value)
{
    return std::make_shared<QBPDFObjectInteger>(value);
}

std::shared_ptr<QBPDFObjectInteger> QBPDFMakeIntegerWithID(qint64 value, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                           quint32 objectNumber, quint32 generation)
{
    return std::make_shared<QBPDFObjectInteger>(value, document, objectNumber, generation);
}
