#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObject.h>

#include <array>
#include <memory>

// A PDF real number (type code 7). A real read from bytes keeps them and is written back
// unchanged; others are written with QBPDFTrimmedFloatConstrained within their raw length.
class QBPDFKIT_EXPORT QBPDFObjectReal : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectReal"; }
    // Use QBPDFMakeReal; objects live in std::shared_ptr. Infinity becomes 0 (logged).
    explicit QBPDFObjectReal(double value, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document = nullptr,
                             quint32 objectNumber = 0, quint32 generation = 0);
    // Reads the number at the start of `text` (QBPDFObjectStrToFloat); inf and NaN become 0.
    static std::shared_ptr<QBPDFObjectReal> realWithPtr(QByteArrayView text, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);
    // The same for a content operand, made in the memory the running content parse holds.
    static std::shared_ptr<QBPDFObjectReal> contentRealWithPtr(QByteArrayView text,
                                                               const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);

    double realValue() const override { return m_realValue; }
    QString stringValue() const override;
    quint64 rawLength() const override;
    QByteArray directObject() const override;
    // The bytes the number was read from; empty for a real built in memory.
    QByteArray directDataFromSource() const { return sourceBytes().toByteArray(); }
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
    QBPDFObjectReal(FromSource, double value, QByteArrayView source, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);

private:
    static double valueOfText(QByteArrayView text, qsizetype *end);
    QByteArrayView sourceBytes() const;

    // Content streams hold numbers by the thousand and their texts are short: a text that fits
    // is kept in place, saving an allocation per number; a longer one goes to m_longSource.
    static constexpr qsizetype shortSourceCapacity = 23;
    std::array<char, shortSourceCapacity> m_shortSource{};
    quint8 m_shortSourceLength = 0;
    std::unique_ptr<const QByteArray> m_longSource; // rare: a pointer keeps every number smaller
    double m_realValue;
};

QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectReal> QBPDFMakeReal(double value);
