#pragma once

#include "objects/QBPDFObject.h"

// A PDF real number (type code 7). A real read from bytes keeps them and is written back
// unchanged; others are written with QBPDFTrimmedFloatConstrained within their raw length.
class QBPDFObjectReal : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectReal"; }
    // Use QBPDFMakeReal; objects live in std::shared_ptr. Infinity becomes 0 (logged).
    explicit QBPDFObjectReal(double value, const std::shared_ptr<QBPDFDocument> &document = nullptr,
                             quint32 objectNumber = 0, quint32 generation = 0);
    // Reads the number at the start of `text` (QBPDFObjectStrToFloat); inf and NaN become 0.
    static std::shared_ptr<QBPDFObjectReal> realWithPtr(QByteArrayView text, const std::shared_ptr<QBPDFDocument> &document);

    double realValue() const override { return m_realValue; }
    QString stringValue() const override;
    quint64 rawLength() const override;
    QByteArray directObject() const override;
    // The bytes the number was read from; empty for a real built in memory.
    QByteArray directDataFromSource() const { return m_directDataFromSource; }
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override { return stringValue(); }

private:
    // Only realWithPtr can name it, yet make_shared can reach the constructor that takes it.
    struct FromSource
    {
        explicit FromSource() = default;
    };

public:
    QBPDFObjectReal(FromSource, double value, QByteArray source, const std::shared_ptr<QBPDFDocument> &document);

private:
    QByteArray m_directDataFromSource;
    double m_realValue;
};

std::shared_ptr<QBPDFObjectReal> QBPDFMakeReal(double value);
