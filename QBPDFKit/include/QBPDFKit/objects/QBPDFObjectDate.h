#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QDateTime>

// A string whose text is a PDF date, D:YYYYMMDDHHmmSSOHH'mm' (type code 10, like strings).
class QBPDFKIT_EXPORT QBPDFObjectDate : public QBPDFObjectString
{
public:
    static const char *staticClassName() { return "QBPDFObjectDate"; }
    // Use QBPDFMakeDate; objects live in std::shared_ptr.
    QBPDFObjectDate(const QByteArray &bytes, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr);

    // The point in time written by any object that answers stringValue (names, reals,
    // strings); an invalid QDateTime when the text is no date. Fields missing from the end
    // take their defaults; the offset is read with or without its closing apostrophes.
    static QDateTime dateFromPDFString(const QBPDFObjectPtr &object);
    static QDateTime dateFromPDFString(const QString &text);
    // The PDF date text of the point in time, in the time zone `date` carries (local time for
    // QDateTime::currentDateTime()).
    static QString pdfStringFromDate(const QDateTime &date);

    QDateTime dateValue() const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectDate> QBPDFMakeDate(const QDateTime &date);
