/*
 * Runs text recognition from the command line in several forms: one page through the OCR helper, a
 * single request to the OCR service, a whole run over a document, and a listing of languages. The
 * two single-page commands share chosenPage(), which opens the document, checks the page number
 * and draws the bitmap that is then sent off. Compressing a scan takes its own path, since it
 * starts from an image file and not from a document. Settings are handed over before recognition
 * starts, and results are read after it has ended.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "ExportArgs.h"

#include "model/document/RZPDFDocument.h"
#include "model/ocr/OcrRun.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "services/ocr/OCRZone.h"
#include "services/ocr/OcrHelperConnection.h"
#include "services/ocr/OcrLanguageCodes.h"
#include "services/ocr/OcrLanguages.h"
#include "services/ocr/OcrPageBitmap.h"
#include "services/ocr/RZPDFTavrelWrapper.h"

#include <QEventLoop>
#include <QFile>
#include <QSaveFile>

#include <QBPDFKit/page/QBPDFImprint.h>

using namespace Qt::StringLiterals;

namespace {

// One drawn page together with the document it came from. Holding the opened document here keeps
// it alive for as long as a caller uses the index to reach the page again.
struct ChosenPage
{
    OpenedDocument opened;
    qsizetype index = 0;
    QImage bitmap;
};

// Takes --page and FILE out of the arguments, so a caller can afterwards expect no positional
// argument to be left. The usage text is the caller's, because two commands with different syntax
// come through here.
ChosenPage chosenPage(QStringList &arguments, const OpenAnswers &answers, const char *usage)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    // Page number 0 means the whole document in chosenPages(), but here exactly one page is
    // needed, so 0 is a usage error.
    if (pageNumber == 0 || arguments.isEmpty())
        throw DocUsageError{QString::fromUtf8(usage)};
    // From here on the page is counted from 0: --page 5 is kept as index 4, while the check below
    // still compares the typed number with the page count.
    ChosenPage chosen{openDocument(arguments.takeFirst(), answers), pageNumber - 1, {}};
    if (pageNumber > chosen.opened.document->pageCount())
        throw DocFailure{u"The document has no page %1."_s.arg(pageNumber)};
    chosen.bitmap = OcrPageBitmap::ofPage(chosen.opened.document->pdfDocument(), chosen.index);
    if (chosen.bitmap.isNull())
        throw DocFailure{u"The page cannot be drawn."_s};
    return chosen;
}

// Gives position and size, not the two corners that the objects command prints: a rectangle from
// (10, 20) to (40, 60) comes out as 10, 20, 30 and 40.
QString box(const QRectF &rect)
{
    return QStringList{twoDecimals(rect.x()), twoDecimals(rect.y()), twoDecimals(rect.width()), twoDecimals(rect.height())}.join(u' ');
}

// Recognises one page with the OCR helper and prints what the page would get.
int runOcrPage(QStringList arguments, const OpenAnswers &answers)
{
    const bool fields = DocArgs::takeFlag(arguments, u"--fields"_s);
    const QString languages = DocArgs::takeOption(arguments, u"--languages"_s);
    const QString helper = DocArgs::takeOption(arguments, u"--helper"_s);
    ChosenPage chosen = chosenPage(arguments, answers, "ocr-page needs FILE and --page N");
    DocArgs::expectPositional(arguments, 0);
    OcrHelperConnection connection(helper.isEmpty() ? OcrHelperConnection::defaultHelperProgram() : helper);
    // The connection is filled in completely before recognize() is called; the result getters
    // further down are read after it has replied.
    connection.setBitmap(chosen.bitmap);
    connection.setFrame(chosen.opened.document->pageAtIndex(chosen.index)->bounds());
    connection.setDetectFormFields(fields);
    // The index counted from 0 is passed, so --page 5 sends 4.
    connection.setPageNumberInDocument(quint32(chosen.index));
    connection.setLogEnabled(UserDefaults::standard().boolForKey(u"OCRLog"_s));
    // Without --languages the list comes from the stored user defaults; "eng,deu" is split at the
    // comma into two Tesseract codes and leaves the defaults out of it.
    connection.setLanguagePreferences(languages.isEmpty() ? OcrLanguages::sentList(UserDefaults::standard())
                                                          : OcrLanguages::entriesForTesseractCodes(languages.split(u',')));
    if (connection.recognize() != OcrHelperConnection::kReplied)
        throw DocFailure{u"The OCR helper gave no usable reply."_s};
    writeLine(u"result %1"_s.arg(connection.ocrResult()));
    writeLine(u"rotation %1"_s.arg(connection.autoRotation()));
    writeLine(u"slope %1"_s.arg(twoDecimals(connection.autoDeskewRotation())));
    for (const OcrTextLine &line : connection.collectStringsAndRects())
        writeLine(u"line %1 %2"_s.arg(box(line.rect), line.text));
    // Any field type other than a check box is printed as inputLine.
    for (const OcrFormField &field : connection.collectFormFields())
        writeLine(u"%1 %2"_s.arg(field.type == OcrFormField::Type::checkBox ? u"checkBox"_s : u"inputLine"_s, box(field.rect)));
    return 0;
}

// Compresses a scan with the OCR service's MRC and prints the sizes of the scan and the PDF.
int runMrc(QStringList arguments)
{
    const QString level = DocArgs::takeOption(arguments, u"--level"_s);
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    DocArgs::expectPositional(arguments, 1);
    // toInt() gives 0 for text that is no number and for a missing option, so the single
    // comparison with 1 also refuses those.
    if (level.toInt() < 1 || out.isEmpty())
        throw DocUsageError{u"ocr-service mrc needs IMAGE --level L (1 or more) -o OUT.pdf"_s};
    QFile image(arguments.first());
    if (!image.open(QIODevice::ReadOnly))
        throw DocFailure{u"The image %1 cannot be read."_s.arg(image.fileName())};
    const std::optional<QByteArray> pdf = RZPDFTavrelWrapper::mrcPdf(RZPDFTavrelWrapper::serviceCommand(), std::chrono::seconds(120),
                                                                     QImage::fromData(image.readAll()), level.toInt());
    if (!pdf)
        throw DocFailure{u"The OCR service gave no compressed scan."_s};
    // QSaveFile writes to a temporary file and puts it in place of OUT on commit(). After a short
    // write commit() is not reached, and a file already at OUT keeps its content.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(*pdf) != pdf->size() || !file.commit())
        throw DocFailure{u"%1 cannot be written."_s.arg(out)};
    // The first number is the size of the image file as stored, not of its decoded pixels, so the
    // two numbers compare file with file.
    writeLine(u"bytes %1 %2"_s.arg(image.size()).arg(pdf->size()));
    return 0;
}

// Asks the OCR service for a page's zones, or its rotation and skew, or compresses a scan.
int runOcrService(QStringList arguments, const OpenAnswers &answers)
{
    // value(0) gives an empty string for an empty list, so a call without arguments gets past this
    // test and ends in the usage error below. For mrc the word itself is dropped, and runMrc()
    // sees only its own arguments.
    if (arguments.value(0) == u"mrc")
        return runMrc(arguments.mid(1));
    // The request is the last argument, so it has to stand after the options: with "zones --page
    // 2" the "2" would be taken for the request and refused.
    const QString request = arguments.isEmpty() ? QString() : arguments.takeLast();
    if (request != u"zones" && request != u"rotation")
        throw DocUsageError{u"ocr-service needs FILE --page N zones|rotation"_s};
    ChosenPage chosen = chosenPage(arguments, answers, "ocr-service needs FILE --page N zones|rotation");
    DocArgs::expectPositional(arguments, 0);
    const std::optional<QVariant> reply = RZPDFTavrelWrapper::exchange(
        RZPDFTavrelWrapper::serviceCommand(), std::chrono::seconds(120),
        request == u"zones" ? u"processZonesForImage"_s : u"detectRotationAndSkewForImage"_s, chosen.bitmap);
    if (!reply)
        throw DocFailure{u"The OCR service gave no reply."_s};
    // Past the check above the request is either rotation or zones, so whatever gets beyond this
    // block is a zones reply.
    if (request == u"rotation") {
        const OCRRotationAndSkew found = OCRRotationAndSkew::fromReply(reply->toMap());
        // Rotation and skew are optional independently of each other, and a missing one is printed
        // as "-", which keeps it apart from a found value of 0.
        writeLine(u"rotation %1 skew %2"_s.arg(found.rotation ? QString::number(*found.rotation) : u"-"_s,
                                                found.skew ? twoDecimals(*found.skew) : u"-"_s));
        return 0;
    }
    for (const OCRZone &zone : OCRZone::zonesFromReply(*reply))
        writeLine(u"zone %1 %2 %3"_s.arg(OCRZone::typeName(zone.type), box(zone.rect)).arg(zone.tableCells.size()));
    return 0;
}

// The OCR languages as the preferences show them, and the codes the helper is sent.
int runOcrLanguages(QStringList arguments, const OpenAnswers &)
{
    const QString locale = DocArgs::takeOption(arguments, u"--locale"_s);
    DocArgs::expectPositional(arguments, 0);
    // The locale affects the language in which the names are shown and sorted; the codes on the
    // "sent" line are worked out from the defaults alone.
    const QString language = locale.isEmpty() ? OcrLanguages::interfaceLanguage() : OcrLanguages::interfaceLanguage(QLocale(locale));
    const UserDefaults &defaults = UserDefaults::standard();
    const QList<OcrLanguageEntry> shown =
        OcrLanguages::sortedByName(OcrLanguages::displayList(defaults.objectForKey(u"ocrLanguages"_s), language));
    for (const OcrLanguageEntry &entry : shown)
        writeLine(u"%1 %2 %3"_s.arg(entry.languageEnum).arg(entry.languageName, entry.languageEnabled ? u"on"_s : u"off"_s));
    // An empty list prints "-", so the line has a second column in either case.
    const QStringList sent = ocrTesseractCodes(OcrLanguages::sentList(defaults));
    writeLine(u"sent %1"_s.arg(sent.isEmpty() ? u"-"_s : sent.join(u',')));
    return 0;
}


// Recognises pages with OcrRun as the window does, prints each page's result and the outcome,
// and saves OUT when a page changed.
int runOcr(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString range = DocArgs::takeOption(arguments, u"--pages"_s);
    const QString workersText = DocArgs::takeOption(arguments, u"--workers"_s);
    const QString helper = DocArgs::takeOption(arguments, u"--helper"_s);
    const QString cancelText = DocArgs::takeOption(arguments, u"--cancel-after"_s);
    const bool fields = DocArgs::takeFlag(arguments, u"--fields"_s);
    DocArgs::expectPositional(arguments, 1);
    // Starts as true when the option is missing, since toInt() is then not called. A text such as
    // "two" sets it to false and ends in the usage error instead of passing as 0.
    bool workersRead = workersText.isEmpty();
    const int workers = workersText.isEmpty() ? 0 : workersText.toInt(&workersRead);
    bool cancelRead = cancelText.isEmpty();
    // A missing option gives -1, which is raised to 0 where the run is set up; a negative number
    // typed by the user ends up as 0 in the same way.
    const qsizetype cancelAfter = cancelText.isEmpty() ? -1 : cancelText.toLongLong(&cancelRead);
    if (out.isEmpty() || !workersRead || workers < 0 || workers > OcrRun::kMaximumWorkers || !cancelRead)
        throw DocUsageError{u"ocr needs FILE -o OUT; --workers takes 1 to 8"_s};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    // Checked before the run is set up, so that a document which must not be changed costs no
    // recognition time.
    if (!document.permissions().canModify())
        throw DocFailure{u"the document's permissions do not allow changing it"_s};
    OcrRun run(opened.document, ExportArgs::pageIndexesOrAll(range, document));
    if (!helper.isEmpty())
        run.setHelperProgram(helper);
    run.setWorkers(workers);
    run.setDetectFormFields(fields);
    run.setStraightenPages(QBPreferencesManager::sharedManager().ocrDeskewAutomatically());
    run.setCancelAfter(std::max<qsizetype>(cancelAfter, 0));
    run.setLanguages(OcrLanguages::sentList(UserDefaults::standard()));
    QEventLoop loop;
    // Connected before start(), because the run may already finish inside that call.
    QObject::connect(&run, &OcrRun::finished, &loop, &QEventLoop::quit);
    run.start();
    // quit() has no effect on a loop that is not running yet. If the run ended within start(),
    // entering exec() would wait for a signal that has already been sent.
    if (!run.hasEnded())
        loop.exec();
    bool changed = false;
    for (const OcrRun::Page &page : run.pages()) {
        writeLine(u"page %1 result %2 runs %3"_s.arg(page.index + 1).arg(page.result).arg(page.runs));
        // Once true it stays true for the later pages. Without --fields a page with result 0
        // counts as changed; with --fields a page counts only if fields were created, so result 0
        // with no field found does not cause a save.
        changed = changed || (page.result == 0 && !fields) || !page.createdFields.isEmpty();
        for (const auto &field : page.createdFields) {
            const QRectF rect = field->pdfImprint()->rect();
            writeLine(u"field %1 %2 %3"_s.arg(field->fieldName().value_or(QString()),
                                              field->kind() == ImprintKind::buttonField ? u"checkBox"_s : u"text"_s,
                                              box(rect)));
        }
    }
    writeLine(u"outcome %1 %2"_s.arg(run.succeeded() ? u"completed"_s : u"failed"_s).arg(run.messageType()));
    // Does not depend on the outcome: a run that failed after changing some pages still writes
    // them to OUT, and the exit code 1 then reports the failure. With no page changed OUT is not
    // written.
    if (changed)
        saveDocument(document, out);
    return run.succeeded() ? 0 : 1;
}

const DocCommand ocrPageCommand("ocr-page", "ocr-page FILE --page N [--fields] [--languages eng,...] [--helper PROGRAM]",
                                "recognises a page with the OCR helper: its text lines or form fields", runOcrPage,
                                DocCommand::Needs::Gui);
const DocCommand ocrServiceCommand("ocr-service", "ocr-service FILE --page N zones|rotation | ocr-service mrc IMAGE --level L -o OUT",
                                   "asks the OCR service for a page's zones, its rotation and skew, or a scan's MRC", runOcrService,
                                   DocCommand::Needs::Gui);
const DocCommand ocrLanguagesCommand("ocr-languages", "ocr-languages [--locale LL]",
                                     "lists the OCR languages and the codes the helper is sent", runOcrLanguages);
const DocCommand ocrCommand("ocr", "ocr FILE -o OUT [--pages A-B] [--workers N] [--helper PROGRAM] [--cancel-after K] [--fields]",
                            "recognises pages as the window does: each page's result and runs, then the outcome", runOcr,
                            DocCommand::Needs::Gui);

} // namespace
