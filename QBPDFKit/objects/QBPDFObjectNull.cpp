/*
 * Implements the PDF null object, which has no value of its own: its text is fixed, and copies
 * differ only in what the base class holds.
 */
#include <QBPDFKit/objects/QBPDFObjectNull.h>

QBPDFObjectNull::QBPDFObjectNull(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber, quint32 generation)
    : QBPDFObject(QBPDFObjectTypeNull, document, objectNumber, generation)
{
    // The four bytes of "null", set whether the object was parsed or made.
    setRawLength(4);
}

QByteArray QBPDFObjectNull::directObject() const
{
    // Built once; returned arrays share its data until one is modified.
    static const QByteArray s_directObject = QByteArrayLiteral("null");
    return s_directObject;
}

QBPDFObjectPtr QBPDFObjectNull::copy() const
{
    auto duplicate = std::make_shared<QBPDFObjectNull>();
    copyBaseInto(*duplicate);
    return duplicate;
}

std::shared_ptr<QBPDFObjectNull> QBPDFMakeNull()
{
    return std::make_shared<QBPDFObjectNull>();
}

std::shared_ptr<QBPDFObjectNull> QBPDFMakeNullWithID(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                                     quint32 generation)
{
    return std::make_shared<QBPDFObjectNull>(document, objectNumber, generation);
}
