/*
 * Turns a document into files or text: one TIFF, a folder of PNG images, the plain or rich text,
 * or a verdict per page on text recognition. Each runner takes its options out first, checks that
 * just FILE remains, opens the document and hands it to PageImaging or DocumentText. The two image
 * commands share one way of reporting errors: a page number set by the imaging call names the page
 * that failed, and 0 stands for trouble with writing.
 */
#include "DocCommand.h"
#include "ExportArgs.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/DocumentText.h"
#include "model/export/ReplacingFile.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "render/export/PageImaging.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>

namespace {

// The two usage texts serve twice, in the registration at the end and in the message of takeOutput
// when -o is missing.
constexpr const char *tiffUsage = "tiff FILE --ppi 72|200|300 -o OUT.tiff";
constexpr const char *bitmapsUsage = "bitmaps FILE --dpi D --bpp 1|8|24|32 -o DIR";

// The page number counts from 1, which leaves 0 free to mean that no page was at fault.
DocFailure pageFailure(qsizetype page)
{
    return DocFailure{QStringLiteral("Page %1 could not be drawn.").arg(page)};
}

// A multi-page TIFF (LZW) of the pages with their objects; prints "pages N". Nothing is left at
// OUT when a page cannot be drawn.
int runTiff(QStringList arguments, const OpenAnswers &answers)
{
    // With --ppi absent the resolution is 300; a value outside the three listed is a usage error.
    const int pixelsPerInch = ExportArgs::takeChoice(arguments, QStringLiteral("--ppi"), {72, 200, 300}, 300);
    const QString output = ExportArgs::takeOutput(arguments, tiffUsage);
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    ReplacingFile file(output);
    if (!file.open())
        throw DocFailure{QStringLiteral("Cannot write %1.").arg(output)};
    qsizetype failedPage = 0;
    RZPDFBackgroundPageRenderer renderer(1, 0);
    // On failure the page number decides the message: 3 gives "Page 3 could not be drawn.", while
    // an untouched 0 gives the message about writing.
    if (!PageImaging::writeTIFF(renderer, *opened.document, file.device(), pixelsPerInch, &failedPage))
        throw failedPage ? pageFailure(failedPage) : DocFailure{QStringLiteral("Cannot write %1.").arg(output)};
    // The commit comes last, so the throws above leave the replacing file uncommitted. It can fail
    // itself and is checked for that reason.
    if (!file.commit())
        throw DocFailure{QStringLiteral("Cannot write %1.").arg(output)};
    writeLine(QStringLiteral("pages %1").arg(opened.document->pageCount()));
    return 0;
}

// One PNG per page (page-1.png …) at the resolution and depth asked; prints "pages N". When a
// page cannot be drawn, the files written so far are removed.
int runBitmaps(QStringList arguments, const OpenAnswers &answers)
{
    const int bitsPerPixel = ExportArgs::takeChoice(arguments, QStringLiteral("--bpp"), {1, 8, 24, 32}, 32);
    const QString dotsText = DocArgs::takeOption(arguments, QStringLiteral("--dpi"));
    const QString output = ExportArgs::takeOutput(arguments, bitmapsUsage);
    DocArgs::expectPositional(arguments, 1);
    bool read = false;
    // Without --dpi the value is 72 and "read" stays false, so the test below looks at "read" only
    // when a text was given.
    const float dotsPerInch = dotsText.isEmpty() ? 72 : dotsText.toFloat(&read);
    // The comparison is written as "not above 0" so that "nan" is rejected too, since any
    // comparison with it is false. "inf" is caught by the upper limit.
    if ((!dotsText.isEmpty() && !read) || !(dotsPerInch > 0) || dotsPerInch > 1200)
        throw DocUsageError{QStringLiteral("--dpi takes a number above 0 and up to 1200")};
    if (!QDir().mkpath(output))
        throw DocFailure{QStringLiteral("Cannot make %1.").arg(output)};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    QStringList written;
    // Writes one image through a QSaveFile, which puts the file in place only on commit. The path
    // is noted after that, so the list holds finished files only. A false result tells the
    // iteration that writing failed.
    const auto writePage = [&](const QImage &image, qsizetype number) {
        const QString path = QDir(output).filePath(QStringLiteral("page-%1.png").arg(number));
        QSaveFile file(path);
        QImageWriter writer(&file, "png");
        // The order matters: the file has to be open before the image is written, and a failed
        // write skips the commit.
        if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit())
            return false;
        written.append(path);
        return true;
    };
    qsizetype failedPage = 0;
    RZPDFBackgroundPageRenderer renderer(1, 0);
    if (!PageImaging::iteratePageBitmaps(renderer, *opened.document, dotsPerInch, bitsPerPixel, writePage,
                                         &failedPage)) {
        // Only the files this run has finished are removed; the folder itself and other files in
        // it stay.
        for (const QString &path : written)
            QFile::remove(path);
        throw failedPage ? pageFailure(failedPage) : DocFailure{QStringLiteral("Cannot write into %1.").arg(output)};
    }
    // The count is of the files written, not of the pages the document reports.
    writeLine(QStringLiteral("pages %1").arg(written.size()));
    return 0;
}

// The text of all pages, UTF-8 (or RTF with --rich), on standard output.
int runText(QStringList arguments, const OpenAnswers &answers)
{
    const bool rich = DocArgs::takeFlag(arguments, QStringLiteral("--rich"));
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const QByteArray data = rich ? DocumentText::richTextData(*opened.document)
                                 : DocumentText::plainTextData(*opened.document);
    // The bytes go out unchanged and with an explicit length, so no line end is added and a zero
    // byte inside would not cut the text short.
    std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    return 0;
}

// Whether each page is worth recognising: "N yes|no|undecided".
int runOCRCandidates(QStringList arguments, const OpenAnswers &answers)
{
    DocArgs::expectPositional(arguments, 1);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto pages = opened.document->pages();
    RZPDFBackgroundPageRenderer renderer(1, 0);
    for (qsizetype index = 0; index < pages.size(); ++index) {
        // The pages are judged one by one and each line is written at once, with the index raised
        // by 1 for display. A verdict other than yes or no prints as "undecided".
        const auto verdict = PageImaging::ocrCandidate(renderer, *pages.at(index));
        const QString word = verdict == OCRImaging::Candidate::yes ? QStringLiteral("yes")
            : verdict == OCRImaging::Candidate::no                 ? QStringLiteral("no")
                                                                    : QStringLiteral("undecided");
        writeLine(QStringLiteral("%1 %2").arg(index + 1).arg(word));
    }
    return 0;
}

const DocCommand tiffCommand("tiff", tiffUsage, "the pages with their objects as one multi-page TIFF (LZW)", runTiff,
                             DocCommand::Needs::Gui);
const DocCommand bitmapsCommand("bitmaps", bitmapsUsage, "one PNG per page, numbered from 1, at the depth asked",
                                runBitmaps, DocCommand::Needs::Gui);
const DocCommand textCommand("text", "text FILE [--rich]", "the text of all pages (UTF-8, or RTF)", runText,
                             DocCommand::Needs::Gui);
const DocCommand ocrCandidatesCommand("ocr-candidates", "ocr-candidates FILE",
                                      "N yes|no|undecided: whether each page is worth recognising", runOCRCandidates,
                                      DocCommand::Needs::Gui);

} // namespace
