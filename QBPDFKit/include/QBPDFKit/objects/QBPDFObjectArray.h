#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/ObjectContainer.h>

// A PDF array (type code 1). Its value is an immutable list, replaced as a whole by edits;
// elements point back to the array weakly. A top-level array read from a file parses on
// first use.
class QBPDFKIT_EXPORT QBPDFObjectArray : public qbpdf::ObjectContainer
{
public:
    static const char *staticClassName() { return "QBPDFObjectArray"; }
    // Use QBPDFMakeArray...; objects live in std::shared_ptr.
    explicit QBPDFObjectArray(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr, quint32 objectNumber = 0,
                              quint32 generation = 0);
    // The lexer's entry: the array whose "[" is at `offset`. Throws FolvexParseFailure.
    static std::shared_ptr<QBPDFObjectArray> arrayAtOffset(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                           quint32 objectNumber, quint32 generation,
                                                           const QBPDFSharedBytes &data, QBPDFParseOptions options);

    QBPDFArrayList arrayValue() const override;
    // Stores a new value (an indirect array registers itself again when it changed).
    void setArrayValue(const QBPDFArrayList &value);
    qsizetype count() const { return arrayValue().size(); }
    // The element, resolved; out of range logs and yields nothing.
    QBPDFObjectPtr object(qsizetype index) const override;
    using QBPDFObject::object;
    void setObject(qsizetype index, const QBPDFObjectPtr &value) override;
    using QBPDFObject::setObject;

    void setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) override;
    void setContainer(const std::shared_ptr<QBPDFObject> &container) override;
    // The array itself; the first call resolves every element once.
    QBPDFObjectPtr resolvedObject() const override;
    QByteArray directObject() const override;
    void appendDirectObject(QByteArray &output) const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override;
    void parseValue(QByteArrayView data, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) const override;
    quint64 measureRawLength(QByteArrayView data) const override;
    QBPDFArrayList elementsLocked() const override;

private:
    friend std::shared_ptr<QBPDFObjectArray> QBPDFMakeArrayWithID(const QBPDFArrayList &,
                                                                  const std::shared_ptr<qbpdf::IndirectObjectHolder> &, quint32, quint32);
    void adoptElements(const QBPDFArrayList &elements);

    mutable QBPDFArrayList m_value;
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectArray> QBPDFMakeArray(const QBPDFArrayList &elements);
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectArray> QBPDFMakeArrayWithDocument(const QBPDFArrayList &elements,
                                                             const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);
// An array with that identity; the caller registers it in the store.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectArray> QBPDFMakeArrayWithID(const QBPDFArrayList &elements,
                                                       const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                       quint32 objectNumber, quint32 generation);
