/*
 * Turns a signature dictionary into an object that can supply the signed bytes, run the validation
 * and describe the outcome. The factory reads the dictionary into members; validation then loads
 * the file's bytes and hands them, with this object, to SignatureValidator. The description is
 * built from the result members and is one fixed sentence until m_validated is set, so validation
 * has to come first.
 */
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include "signatures/CmsSigner.h"
#include "signatures/SignatureValidator.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/Log.h"

#include <QFile>

std::shared_ptr<QBPDFDigitalSignature> QBPDFDigitalSignature::signatureWithPDFDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFDocument> &document)
{
    std::shared_ptr<QBPDFDigitalSignature> signature(new QBPDFDigitalSignature);
    signature->m_pdfDocument = document;
    signature->configureWithPDFDictionary(dictionary);
    return signature;
}

QBPDFDigitalSignature::~QBPDFDigitalSignature() = default;

// Entries are read independently, so a missing or malformed one leaves just its own members unset.
// Without a Contents string m_contents stays empty, and validateWithCallback then refuses to run.
void QBPDFDigitalSignature::configureWithPDFDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    m_pdfDictionary = dictionary;
    if (!dictionary)
        return;
    const QBPDFObjectPtr contents = dictionary->object(QStringLiteral("Contents"));
    if (const auto string = contents ? contents->asString() : nullptr)
        m_contents = string->stringData();
    else
        qbpdf::logLine(QStringLiteral("WARNING: Digital signature object has no value data"));
    const QBPDFObjectPtr subfilter = dictionary->object(QStringLiteral("SubFilter"));
    m_subfilter = subfilter ? QBPDFStringValueOf(subfilter) : QString();
    const QBPDFObjectPtr byteRange = dictionary->object(QStringLiteral("ByteRange"));
    const auto range = byteRange ? byteRange->asArray() : nullptr;
    // The array is two pairs of offset and length. [0 840 960 240] gives 840 bytes from offset 0
    // and 240 bytes from offset 960, leaving out the 120 bytes between them, where the signature
    // value belongs.
    if (range && range->count() == 4) {
        const QBPDFArrayList numbers = range->arrayValue();
        std::optional<qint64> values[4];
        for (int index = 0; index < 4; ++index)
            values[index] = numbers[index] ? numbers[index]->asInteger() : std::nullopt;
        // Each number must be an integer and not negative, because the casts below would turn -1
        // into a huge unsigned offset. If one fails, m_hasByteRange isn't set and
        // dataForSignatureValidation returns nothing.
        const bool usable = std::all_of(std::begin(values), std::end(values), [](const auto &v) { return v && *v >= 0; });
        if (usable) {
            m_firstRange = {quint64(*values[0]), quint64(*values[1])};
            m_secondRange = {quint64(*values[2]), quint64(*values[3])};
            m_hasByteRange = true;
        }
    }
    const QBPDFObjectPtr date = dictionary->object(QStringLiteral("M"));
    if (date && date->asString()) {
        const QDateTime parsed = QBPDFObjectDate::dateFromPDFString(date);
        // An unreadable date is dropped, so m_dateFromDict isn't overwritten with an invalid
        // value.
        if (parsed.isValid())
            m_dateFromDict = parsed;
    }
}

std::optional<QByteArray> QBPDFDigitalSignature::fileBytes() const
{
    const auto document = pdfDocument();
    if (!document)
        return std::nullopt;
    // The file as stored is what was signed; the document's bytes may have been repaired.
    QFile file(document->fileURL());
    // A document without a file, or whose file can't be opened, falls through to its bytes in
    // memory.
    if (!document->fileURL().isEmpty() && file.open(QIODevice::ReadOnly))
        return file.readAll();
    const QBPDFSharedBytes bytes = document->dataRepresentation();
    return bytes ? std::optional<QByteArray>(*bytes) : std::nullopt;
}

std::optional<QByteArray> QBPDFDigitalSignature::dataForSignatureValidation() const
{
    const std::optional<QByteArray> bytes = fileBytes();
    if (!bytes || !m_hasByteRange)
        return std::nullopt;
    return qbpdf::CmsSigner::dataFromData(*bytes, m_firstRange.location, m_firstRange.length, m_secondRange.location,
                                          m_secondRange.length);
}

bool QBPDFDigitalSignature::validateWithCallback(const std::function<void(QBPDFDigitalSignature &)> &callback,
                                                 const qbpdf::SignatureValidationSettings &settings)
{
    const std::optional<QByteArray> bytes = fileBytes();
    // Returning here skips the callback, so a caller that waits for it must also look at the
    // result.
    if (!bytes || m_contents.isEmpty())
        return false;
    qbpdf::SignatureValidator validator(*this, *bytes, settings);
    const bool finished = validator.run();
    // Called whether or not run() finished, so the callback may see a signature whose results are
    // incomplete.
    if (callback)
        callback(*this);
    return finished;
}

QString QBPDFDigitalSignature::description() const
{
    if (!m_validated)
        return QStringLiteral("Signature validation wasn't run or didn't complete");
    QStringList lines;
    if (!m_signerEmail.isEmpty())
        lines.append(QStringLiteral("Signed by %1").arg(m_signerEmail));
    lines.append(QStringLiteral("Signing time: %1").arg(m_signingTime.toUTC().toString(Qt::ISODate)));
    if (m_isLTV)
        lines.append(QStringLiteral("Signature is LTV enabled"));
    // The cases exclude one another: a signature that is itself a time stamp isn't also said to
    // include one.
    if (m_isOnlyTimeStamp)
        lines.append(QStringLiteral("Signature is an embedded time stamp"));
    else if (m_hasEmbeddedTimeStamp)
        lines.append(QStringLiteral("Includes an embedded time stamp"));
    else
        lines.append(QStringLiteral("Signing time is from a local computer"));
    lines.append(m_signatureValid ? QStringLiteral("Signed document was not modified")
                                  : QStringLiteral("Document was modified after signing!"));
    // Coverage is mentioned only for a sound byte range, as it means nothing for a range that
    // doesn't hold.
    if (m_byteRangeSound && !m_coversWholeDocument)
        lines.append(QStringLiteral("Signature does not cover the whole document"));
    lines.append(m_trusted ? QStringLiteral("Signer's identity is trusted") : QStringLiteral("Signer's identity is not trusted!"));
    QString text = lines.join(u'\n');
    if (!m_errorStrings.isEmpty())
        text += QStringLiteral("\nErrors:\n") + m_errorStrings.join(u'\n');
    return text;
}
