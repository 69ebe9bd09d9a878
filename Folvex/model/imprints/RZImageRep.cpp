/*
 * Every way in ends at fromPDFDocument, which takes the size from the first page. File bytes are
 * first checked for refused formats, then read as a PDF, and otherwise converted to one by picture
 * import. Failures come back as a null pointer, with the message set where the caller can receive
 * one.
 */
#include "model/imprints/RZImageRep.h"

#include "model/import/ImageImport.h"
#include "model/import/ImagePDFWriter.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kUnsupported = u"PICT and EPS pictures cannot be placed."_s;

bool isPostScriptOrPict(const QByteArray &data, const QString &fileName)
{
    // The suffix alone is enough to refuse, whatever the bytes hold.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"pict" || suffix == u"pct" || suffix == u"eps" || suffix == u"epsf")
        return true;
    return data.startsWith("%!PS") || data.startsWith("\xC5\xD0\xD3\xC6");
}

std::shared_ptr<const RZImageRep> refused(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return nullptr;
}

} // namespace

std::shared_ptr<const RZImageRep> RZImageRep::fromData(const QByteArray &data, QString *error, const QString &fileName)
{
    if (isPostScriptOrPict(data, fileName))
        return refused(error, kUnsupported);
    // The marker may follow leading bytes, so it is looked for in the first 1024 and not just at
    // the start.
    if (data.left(1024).contains("%PDF-")) {
        auto rep = fromPDFDocument(QBPDFDocument::initWithData(data));
        return rep ? rep : refused(error, ImageImport::unreadableImageMessage);
    }
    const ImportResult imported = ImageImport::makePDFDataFromImage(data);
    if (!imported.ok())
        return refused(error, imported.errorMessage);
    auto rep = fromPDFDocument(QBPDFDocument::initWithData(imported.pdfData));
    return rep ? rep : refused(error, ImageImport::unreadableImageMessage);
}

std::shared_ptr<const RZImageRep> RZImageRep::fromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(error, ImageImport::unreadableImageMessage);
    // The path goes along so that the suffix check works for files too.
    return fromData(file.readAll(), error, path);
}

std::shared_ptr<const RZImageRep> RZImageRep::fromImage(const QImage &image)
{
    ImagePDFWriter writer;
    writer.addPage(image, QSizeF(image.size()));
    return fromPDFDocument(QBPDFDocument::initWithData(writer.finish()));
}

std::shared_ptr<const RZImageRep> RZImageRep::fromPDFDocument(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document || document->pageCount() == 0)
        return nullptr;
    const auto page = document->pageAtIndex(0);
    auto rep = std::make_shared<RZImageRep>();
    rep->m_document = document;
    // The crop box is the visible part of the page, and without one the media box counts.
    rep->m_size = (page->hasCropBox() ? page->cropBox() : page->mediaBox()).size();
    return rep;
}
