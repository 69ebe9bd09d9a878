/*
 * Carries a scan file into a document: the file is opened through the general opening pipeline,
 * its gray images are made one-bit when asked, and its last page is marked for OCR. importScan
 * chooses whether the file is read directly or goes through compression first, which answers by
 * callback; both ways end in the same closing step, the one place where files are deleted. Putting
 * a scanned page into another document is a separate step on a document already read.
 */
#include "services/scan/ScanImport.h"

#include "model/commands/StationeryPage.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/optimise/ImageReplacement.h"
#include "model/optimise/ImprintImage.h"
#include "model/optimise/QBResampler.h"
#include "model/page/RZPDFPage.h"
#include "services/ocr/RZPDFTavrelWrapper.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/images/QBPDFImage.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ScanImport {

namespace {

QString unreadable(const QString &path)
{
    return u"The scan \u201c%1\u201d cannot be read."_s.arg(QFileInfo(path).fileName());
}

bool makeOneBit(RZPDFProxyImageImprint &proxy)
{
    const auto image = proxy.pdfImage();
    // Colour images and images already of one bit are left alone, so a second pass finds nothing
    // more to do.
    if (!image || !image->isGrayScale() || image->bitspercomponent() <= 1)
        return false;
    const qint64 dpi = ImprintImage::dpi(proxy);
    if (dpi <= 0)
        return false;
    const QImage bitmap = QBResampler::resampleImprint(proxy, dpi, dpi, QBResampler::blackAndWhite);
    if (bitmap.isNull())
        return false;
    // Encoding comes before installing, so the image stays as it was when no replacement can be
    // made.
    const auto replacement = ImageReplacement::encoded(*image, {bitmap, false}, std::nullopt);
    return replacement && ImageReplacement::install(*image, *replacement);
}

} // namespace

std::shared_ptr<RZPDFDocument> documentFromFile(const QString &path, bool blackAndWhite, QString *error)
{
    auto document = RZPDFDocument::create();
    OpenPipeline pipeline(document);
    OpenResult result = OpenPipeline::typeOfFile(path) == DocumentType::word ? OpenResult{} : pipeline.readFromURL(path);
    // A compressed scan the engine had to mend is still the scan.
    if (result.needsRepairConsent)
        result = pipeline.answerRepair(true);
    // A document without pages is refused too: the index of the last page below would be -1.
    if (!result.opened || document->pageCount() == 0) {
        if (error)
            *error = unreadable(path);
        return nullptr;
    }
    // A new document: no file of its own until it is saved.
    document->setFileURL({});
    if (blackAndWhite)
        makeGrayImagesOneBit(*document);
    document->pageAtIndex(document->pageCount() - 1)->setOcrCandidateStatus(1);
    return document;
}

int makeGrayImagesOneBit(RZPDFDocument &document)
{
    int changed = 0;
    for (const auto &page : document.pages()) {
        page->processEmbeddedImages();
        for (const auto &imprint : *page->imprints()) {
            auto *proxy = dynamic_cast<RZPDFProxyImageImprint *>(imprint.get());
            if (!proxy)
                continue;
            if (makeOneBit(*proxy)) {
                ++changed;
                page->clearPageCache();
            }
        }
    }
    // The document is told once, after the loop, and not at all when no image changed.
    if (changed > 0) {
        if (const auto pdfDocument = document.pdfDocument())
            pdfDocument->updateDocDataLater();
        document.somePagesChanged();
    }
    return changed;
}

void importScan(const QString &path, bool blackAndWhite, int mrcLevel, Done done)
{
    // The file read and the scan are passed apart because they differ after compression: then both
    // are removed on success, otherwise the one removal is enough. An error names the scan, the
    // file the user knows, even when the compressed one failed to open.
    const auto finish = [done](const QString &file, bool oneBit, const QString &scan) {
        QString error;
        const auto document = documentFromFile(file, oneBit, &error);
        if (document) {
            QFile::remove(scan);
            if (file != scan)
                QFile::remove(file);
        }
        done(document, document ? QString() : unreadable(scan));
    };
    // Line art skips compression whatever the level, and so does a level of 0. On this way `done`
    // has been called before importScan returns.
    if (blackAndWhite || mrcLevel < 1) {
        finish(path, blackAndWhite, path);
        return;
    }
    RZPDFTavrelWrapper::shared().convertToMRCWithURL(QUrl::fromLocalFile(path), mrcLevel, [finish, path](const QUrl &mrc) {
        // Without a compressed file the scan goes in as it is.
        finish(mrc.isEmpty() ? path : mrc.toLocalFile(), false, path);
    });
}

bool insertLastPage(RZPDFDocument &target, RZPDFDocument &scanned, qint64 after)
{
    const auto pdfDocument = scanned.pdfDocument();
    if (!pdfDocument || scanned.pageCount() == 0)
        return false;
    // The target must be owned by a shared_ptr, or shared_from_this throws.
    const auto page = RZPDFPage::pageWith(pdfDocument->pageAtIndex(quint64(scanned.pageCount() - 1)), target.shared_from_this());
    target.addExtraDocument(pdfDocument);
    if (!StationeryPage::insertPagesAfter(target, {page}, after, u"Import from Scanner"_s))
        return false;
    page->setOcrCandidateStatus(1);
    return true;
}

} // namespace ScanImport
