/*
 * Wraps one mutable bool as a PDF object, set at construction, read through the accessor that all
 * PDF values share.
 */
#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObject.h>

// A PDF boolean (type code 2).
class QBPDFKIT_EXPORT QBPDFObjectBoolean : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectBoolean"; }
    // Use QBPDFMakeBoolean; objects live in std::shared_ptr.
    QBPDFObjectBoolean(bool value, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr, quint32 objectNumber = 0,
                       quint32 generation = 0);

    bool boolValue() const override { return m_value; }
    // Changes this instance in place, with no lock and no registration in the document, so
    // everyone holding the same shared pointer reads the new value.
    void setBoolValue(bool value) { m_value = value; }
    QByteArray directObject() const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override;

private:
    bool m_value;
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectBoolean> QBPDFMakeBoolean(bool value);
