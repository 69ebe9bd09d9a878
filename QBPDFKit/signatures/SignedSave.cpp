/*
 * Signs a document as part of writing it out whole. A signature dictionary with dummy numbers and
 * zero bytes is set on the armed widget, the document is written into memory, and the signature is
 * computed and filled in at the offsets the writer recorded. signDocument drives at most two such
 * writes, the second with a larger reservation when the first reports the size it needed. Each
 * write changes the live document's widget value and signed flag, and puts both back when signing
 * fails.
 */
#include "signatures/SignedSave.h"
#include "document/QBPDFDocumentDetail.h"

#include "signatures/CmsSigner.h"
#include "writer/DocumentSave.h"
#include "writer/QBPDFMutableDataWriter.h"
#include "writer/SaveSigner.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetSignature.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Stands for each number of the byte range until it is filled in: 11 characters wide.
constexpr qint64 kByteRangeNumber = 10000000000;

// The comma expression calls install during static initialization and then yields true; the
// constant exists only to trigger that call, which makes signDocument reachable from the save
// code.
[[maybe_unused]] const bool g_installed = (SaveSigner::install(&SignedSave::signDocument), true);

// The reservation the writer recorded, when it holds exactly what was reserved.
std::optional<SignaturePlaceholder> recordedPlaceholder(const DocumentSave &save, qsizetype contentLength)
{
    const auto contents = save.placement();
    const auto byteRange = save.entryPlacement();
    // Contents is expected as hexadecimal between two delimiters, so n reserved bytes take 2n + 2
    // characters: 4 bytes take 10. With another length, filling in the signature would overwrite
    // neighbouring bytes or leave a gap.
    if (!contents || !byteRange || contents->length != quint64(2 * contentLength + 2)
        || byteRange->length != quint64(SignaturePlaceholder::kByteRangeTemplate.size()))
        return std::nullopt;
    SignaturePlaceholder placeholder;
    placeholder.byteRangeOffset = qsizetype(byteRange->offset);
    placeholder.contentsOffset = qsizetype(contents->offset);
    placeholder.contentLength = contentLength;
    return placeholder;
}

// One write and signing with `contentLength` bytes reserved. The document is finished either
// way: on failure with the widget's value and signed state restored first.
QByteArray signedWrite(const std::shared_ptr<QBPDFDocument> &document, QBPDFAnnotationWidget &widget,
                       const SigningIdentity &identity, qsizetype contentLength, QString *error, qsizetype *neededLength)
{
    // Both values are read before anything changes, because a failed signing puts them back.
    const QBPDFObjectPtr previousValue = widget.value();
    const bool previouslySigned = document->digitallySigned();
    const auto signature = SignedSave::signatureDictionary(document, contentLength);
    document->setDigitallySigned(true);
    widget.setValue(QBPDFMakeReference(signature));

    DocumentSave save(document);
    // The two entries must be named before the write starts, since their positions are recorded
    // while it runs.
    save.recordStringPlacement(signature, u"Contents"_s, u"ByteRange"_s);
    QBPDFMutableDataWriter sink;
    save.writeFullRewrite(sink);
    QByteArray bytes = sink.data();
    const auto placeholder = recordedPlaceholder(save, contentLength);
    if (!placeholder)
        *error = u"the writer did not record where the signature goes"_s;
    // Without a placeholder signData is not called and `neededLength` keeps the caller's 0, so
    // signDocument does not try again.
    if (placeholder && CmsSigner::signData(bytes, *placeholder, identity, error, neededLength)) {
        save.finish(bytes);
        return bytes;
    }
    widget.setValue(previousValue);
    document->setDigitallySigned(previouslySigned);
    // The objects were prepared for the output: the document is rebuilt from them.
    save.finish({});
    return {};
}

}

std::shared_ptr<QBPDFObjectDictionary> SignedSave::signatureDictionary(const std::shared_ptr<QBPDFDocument> &document,
                                                                       qsizetype contentLength)
{
    // One 11-digit number stands in three places, so that any shorter offset or length can later
    // replace it without moving the bytes behind it.
    const auto pending = QBPDFMakeInteger(kByteRangeNumber);
    return QBPDFMakeDictionaryWithDocument(
        {{u"Type"_s, QBPDFMakeName(u"Sig"_s)},
         {u"Filter"_s, QBPDFMakeName(u"Adobe.PPKLite"_s)},
         {u"SubFilter"_s, QBPDFMakeName(u"adbe.pkcs7.detached"_s)},
         {u"M"_s, QBPDFMakeDate(QDateTime::currentDateTimeUtc())},
         {u"ByteRange"_s, QBPDFMakeArray({QBPDFMakeInteger(0), pending, pending, pending})},
         {u"Contents"_s, QBPDFMakeStringUsingData(QByteArray(contentLength, '\0'))}},
        qbpdf::objectHolder(document));
}

QByteArray SignedSave::signDocument(const std::shared_ptr<QBPDFDocument> &document, QString *error)
{
    // The identity is cast without a check, so the document must hold nothing but a
    // SigningIdentity there. The widget is checked at run time, and one of another kind gives null
    // just as a missing one does.
    const auto identity = std::static_pointer_cast<SigningIdentity>(document->signingIdentity());
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidgetSignature>(document->signatureWidgetToSignDigitally());
    if (!identity || !widget) {
        *error = !identity ? u"no signing identity is armed"_s : u"the field to sign is no signature field"_s;
        return {};
    }
    qsizetype contentLength = SignaturePlaceholder::kDefaultContentLength;
    for (int attempt = 0; attempt < 2; ++attempt) {
        qsizetype needed = 0;
        const QByteArray bytes = signedWrite(document, *widget, *identity, contentLength, error, &needed);
        if (!bytes.isEmpty()) {
            document->clearAfterSigningDigitally();
            return bytes;
        }
        // Only a signature that was too large reports a size; after another failure a second write
        // would not help.
        if (needed == 0)
            break;
        contentLength = needed + SignaturePlaceholder::kContentSlack;
    }
    return {};
}

}
