/*
 * Lists scanner devices, and scans a page into a document saved to disk. A scan moves through
 * three stages: the backend writes a file into a temporary folder, the importer turns that file
 * into a document and hands it over through a callback, and the document is then saved itself or
 * inserted into an existing one. The saved file is opened again, so the image line and page count
 * printed at the end describe what is on disk. Wrong arguments are thrown as DocUsageError, failed
 * work as DocFailure.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"
#include "services/scan/ScanImport.h"
#include "services/scan/ScannerBackend.h"

#include <QBPDFKit/images/QBPDFImage.h>

#include <QEventLoop>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

int runScanners(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 0);
    for (const ScannerDevice &device : SaneScanner::devices())
        writeLine(u"%1 %2"_s.arg(ScannerBackend::locationTitle(device), device.name));
    return 0;
}

// An empty name, as an absent --mode gives, counts as color. Names are compared exactly, so "Gray"
// is refused.
ScannerBackend::Mode modeNamed(const QString &name)
{
    if (name.isEmpty() || name == u"color")
        return ScannerBackend::Mode::color;
    if (name == u"gray")
        return ScannerBackend::Mode::gray;
    if (name == u"lineart")
        return ScannerBackend::Mode::lineart;
    throw DocUsageError{u"--mode is color, gray or lineart"_s};
}

// Takes the option out of the list and gives the fallback when it has no text. "300" returns 300
// and "0" is accepted, while "-1", "2.5" and "abc" throw.
int intOption(QStringList &arguments, const QString &name, int fallback)
{
    const QString text = DocArgs::takeOption(arguments, name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        throw DocUsageError{u"%1 needs a number"_s.arg(name)};
    return value;
}

// The first image of the page: its pixel size and bits per component.
void writeImageLine(RZPDFPage &page)
{
    page.processEmbeddedImages();
    for (const auto &imprint : *page.imprints()) {
        // Imprints of other kinds are passed over. A page without an image imprint prints no line
        // at all.
        if (const auto *proxy = dynamic_cast<const RZPDFProxyImageImprint *>(imprint.get())) {
            const auto image = proxy->pdfImage();
            writeLine(u"image %1 %2 %3"_s.arg(qint64(image->pixelWidth())).arg(qint64(image->pixelHeight())).arg(image->bitspercomponent()));
            return;
        }
    }
}

// Scans a page as Import from Scanner does: a new document, or a page inserted after the last
// page of --into FILE; saved as OUT.
int runScan(QStringList arguments, const OpenAnswers &answers)
{
    const QString device = DocArgs::takeOption(arguments, u"--device"_s);
    const ScannerBackend::Mode mode = modeNamed(DocArgs::takeOption(arguments, u"--mode"_s));
    const int resolution = intOption(arguments, u"--resolution"_s, 0);
    const int mrcLevel = intOption(arguments, u"--mrc"_s, 0);
    const QString into = DocArgs::takeOption(arguments, u"--into"_s);
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    DocArgs::expectPositional(arguments, 0);
    if (device.isEmpty() || out.isEmpty())
        throw DocUsageError{u"scan needs --device NAME and -o OUT"_s};
    // Opened before the scan, so that a file that cannot be opened ends the command before the
    // scanner is started.
    std::shared_ptr<RZPDFDocument> target = into.isEmpty() ? nullptr : openDocument(into, answers).document;
    // The folder is deleted with its contents when this object goes, so it has to live until the
    // import has read the scanned file.
    const QTemporaryDir folder;
    const std::atomic<bool> cancel = false;
    const ScannerBackend::Outcome outcome =
        ScannerBackend::scanToFile(device, {mode, resolution, {}}, false, folder.path(), {}, cancel);
    // An empty path is the sign of a failed scan; the reason is then in the outcome's error.
    if (outcome.file.isEmpty())
        throw DocFailure{outcome.error};
    std::shared_ptr<RZPDFDocument> scanned;
    QString error;
    QEventLoop loop;
    // The callback writes to locals by reference, which holds because the function waits below
    // until it has a document or a message.
    ScanImport::importScan(outcome.file, mode == ScannerBackend::Mode::lineart, mrcLevel,
                           [&](const std::shared_ptr<RZPDFDocument> &document, const QString &message) {
                               scanned = document;
                               error = message;
                               loop.quit();
                           });
    // The loop runs only if the callback has not reported yet. A quit() before exec() has no
    // effect, so entering the loop after an immediate answer would wait forever.
    if (!scanned && error.isEmpty())
        loop.exec();
    if (!scanned)
        throw DocFailure{error};
    if (target) {
        // The position is the index of the target's last page: with 3 pages it is 2, and the scan
        // becomes page 4.
        if (!ScanImport::insertLastPage(*target, *scanned, target->pageCount() - 1))
            throw DocFailure{u"The document's permissions do not allow changing its pages."_s};
        // From here on, the saving code is the same with and without --into.
        scanned = target;
    }
    saveDocument(*scanned, out);
    // The image as the saved file holds it: the scan's page is the last.
    const OpenedDocument saved = openDocument(out, {});
    writeImageLine(*saved.document->pageAtIndex(saved.document->pageCount() - 1));
    writeLine(u"pages %1"_s.arg(saved.document->pageCount()));
    return 0;
}

const DocCommand scannersCommand("scanners", "scanners", "lists the scanners: Devices|Shared NAME", runScanners);
const DocCommand scanCommand("scan",
                             "scan --device NAME [--mode color|gray|lineart] [--resolution R] [--mrc L] [--into FILE] -o OUT",
                             "scans a page into a new document or after the last page of FILE", runScan,
                             DocCommand::Needs::Gui);

} // namespace
