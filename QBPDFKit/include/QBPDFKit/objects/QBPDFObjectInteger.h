#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObject.h>

// A full PDF integer object (type code 4): top-level integers, indirect integers and those
// built in memory. Integers inside containers are QBPDFObjectDirectInteger instead.
class QBPDFKIT_EXPORT QBPDFObjectInteger : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectInteger"; }
    // Use QBPDFMakeInteger / QBPDFMakeIntegerWithID; objects live in std::shared_ptr.
    explicit QBPDFObjectInteger(qint64 value, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr,
                                quint32 objectNumber = 0, quint32 generation = 0);
    // Reads a decimal integer at the start of `text`; the raw length is the bytes consumed.
    static std::shared_ptr<QBPDFObjectInteger> integerWithPtr(QByteArrayView text,
                                                              const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);

    qint64 longLongValue() const override { return m_value; }
    // Replaces the value; the raw length stays.
    void setLongLongValue(qint64 value) { m_value = value; }
    double realValue() const override { return double(m_value); }
    quint64 rawLength() const override;
    QByteArray directObject() const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override { return QString::number(m_value); }

private:
    qint64 m_value;
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectInteger> QBPDFMakeInteger(qint64 value);
// An integer with that identity; the caller registers it in the store when it should be there.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectInteger> QBPDFMakeIntegerWithID(qint64 value, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                           quint32 objectNumber, quint32 generation);
