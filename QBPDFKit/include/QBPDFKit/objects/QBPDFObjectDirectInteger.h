#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectProtocol.h>

// The lightweight integer that arrays, dictionaries and content operands hold (type code 4).
// Integers read inside containers are interned process-wide, one object per value and
// written form ("7" and "007" differ), and shared between documents: they carry no document,
// container, number or flags. Immutable; any thread.
class QBPDFKIT_EXPORT QBPDFObjectDirectInteger : public QBPDFObjectProtocol
{
public:
    // Use integerWithPtr (interned) or QBPDFMakeDirectInteger; objects live in std::shared_ptr.
    QBPDFObjectDirectInteger(qint64 value, quint64 rawLength);

    // The interned integer written at the start of `text` ("-(" reads as 0 over two bytes);
    // `consumed` receives the length of its written form.
    static std::shared_ptr<QBPDFObjectDirectInteger> integerWithPtr(QByteArrayView text, qsizetype *consumed = nullptr);
    // A new, not interned instance.
    static std::shared_ptr<QBPDFObjectDirectInteger> integerWithLongLong(qint64 value);

    std::shared_ptr<QBPDFDocument> document() const override { return nullptr; }
    std::shared_ptr<qbpdf::IndirectObjectHolder> holder() const override { return nullptr; }
    void setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &) override {}
    std::shared_ptr<QBPDFObject> container() const override { return nullptr; }
    void setContainer(const std::shared_ptr<QBPDFObject> &) override {}
    quint32 objectNumber() const override { return 0; }
    quint32 generation() const override { return 0; }
    quint8 flags() const override { return 0; }
    void setFlags(quint8) override {}
    bool isDirect() const override { return true; }
    QBPDFObjectType objectType() const override { return QBPDFObjectTypeInteger; }
    quint64 rawLength() const override;
    QString objectID() const override;
    QString description() const override;

    qint64 longLongValue() const override { return m_value; }
    double realValue() const override { return double(m_value); }
    QByteArray directObject() const override;
    void appendDirectObject(QByteArray &output) const override;
    QByteArray indirectObject() const override;
    QBPDFObjectPtr resolvedObject() const override { return self(); }
    QBPDFObjectPtr copy() const override;
    QBPDFObjectPtr copyWithDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                    quint32 generation) const override;
    void logUnexpectedCall(const char *method, const char *typeName) const override;

private:
    const quint64 m_rawLength;
    const qint64 m_value;
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectDirectInteger> QBPDFMakeDirectInteger(qint64 value);
