/*
 * Looks for the PDF/A identification namespace in a document's metadata. The document check finds
 * the catalog's stream and hands its decoded bytes to the packet check, which decodes them
 * strictly as UTF-8 and walks the XML to its end.
 */
#include "model/view/PDFArchiveCheck.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

bool isIdentificationNamespace(QStringView uri)
{
    // Dropping the 4 characters of "http" and prepending "https" derives the second accepted form
    // from the constant.
    static const QString secure = u"https"_s + PDFArchiveCheck::kIdentificationNamespace.mid(4).toString();
    return uri == PDFArchiveCheck::kIdentificationNamespace || uri == secure;
}

} // namespace

bool PDFArchiveCheck::declaresPDFArchive(const QByteArray &xmp)
{
    if (xmp.size() > kLargestMetadata)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(xmp);
    if (decoder.hasError())
        return false;
    QXmlStreamReader reader(text);
    bool declared = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
            // Declaring the namespace is enough, whether or not a name uses it. The loop goes on
            // after a match so that later errors still count.
            for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations())
                declared = declared || isIdentificationNamespace(declaration.namespaceUri());
            break;
        default:
            break;
        }
    }
    // The whole packet must parse, as a document does.
    return declared && !reader.hasError();
}

bool PDFArchiveCheck::documentDeclaresPDFArchive(const QBPDFDocument &document)
{
    const auto root = document.rootObject();
    const auto metadata = root ? std::dynamic_pointer_cast<QBPDFObjectStream>(root->object(u"Metadata"_s)) : nullptr;
    // Tested before decoding; the decoded size is tested again in declaresPDFArchive.
    if (!metadata || metadata->range().length > quint64(kLargestMetadata))
        return false;
    return declaresPDFArchive(metadata->decodedData()->data());
}
