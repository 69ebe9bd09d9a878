#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObject.h>

// The PDF null object (type code 6); also what a missing or damaged object reads as.
class QBPDFKIT_EXPORT QBPDFObjectNull : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectNull"; }
    // Use QBPDFMakeNull / QBPDFMakeNullWithID; objects live in std::shared_ptr.
    explicit QBPDFObjectNull(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr, quint32 objectNumber = 0,
                             quint32 generation = 0);

    qint64 longLongValue() const override { return 0; }
    double realValue() const override { return 0.0; }
    QByteArray directObject() const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override { return QStringLiteral("null"); }
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectNull> QBPDFMakeNull();
// A null with that identity; the caller registers it in the store when it should be there.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectNull> QBPDFMakeNullWithID(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                                     quint32 generation);
