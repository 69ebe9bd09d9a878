/*
 * Turns a PDF into one list of text lines per page and hands those lists to an office writer. A
 * page's shown text is split into lines first; when none are left, the page is rendered to an
 * image and its recognised words take their place. The rendering copy is made at the first page
 * that needs one and reused for later pages. Progress is reported after each page, and a cancel
 * there ends the work before a file is written.
 */
#include "DocumentConversion.h"

#include "OfficeDocument.h"
#include "PageAnalysis.h"
#include "model/forms/FieldAppearance.h"

#include <QBPDFKit/annotations/ShownText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/document/QBPDFRenderingCopy.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

constexpr double recognitionDotsPerInch = 300;

// Blank lines are dropped and the others trimmed: "Total\r\n\n 12 " gives "Total" and "12". A page
// of nothing but white space therefore gives an empty list, which is what sends it to recognition.
QStringList linesOf(const QString &text)
{
    static const QRegularExpression breaks(u"[\r\n\u2028\u2029]+"_s);
    QStringList lines;
    for (const QString &line : text.split(breaks)) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

// The recognised lines of the zone XML: the words of each line joined by spaces.
QStringList recognisedLines(const QByteArray &zoneXml)
{
    QStringList lines;
    QStringList words;
    QXmlStreamReader xml(zoneXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == "wd"_L1) {
            // Reading the text also consumes the word's end tag, so the loop goes on with what
            // follows the word.
            words.append(xml.readElementText());
        } else if (xml.isEndElement() && xml.name() == "ln"_L1 && !words.isEmpty()) {
            lines.append(words.join(u' '));
            words.clear();
        }
    }
    return lines;
}

// The page's text with what its form fields show, as the window's text export takes it.
QString shownText(QBPDFPage &page)
{
    QString text;
    for (const QBPDFTextRun &run : qbpdf::shownTextRuns(page, FieldAppearance::choiceLinesOfPage(page)))
        text += run.text;
    return text;
}

// A page that gives no image or no XML yields an empty list, so it stays blank and the conversion
// goes on.
QStringList recognisedPage(QBPDFRenderingCopy &rendering, quint32 number, const QString &languages)
{
    const QImage image = rendering.pageImage(number, recognitionDotsPerInch);
    if (image.isNull())
        return {};
    // The scale is in points per pixel: 72 / 300 = 0.24.
    const PageAnalysis page(image, 72.0 / recognitionDotsPerInch);
    const std::optional<QByteArray> xml = page.textXml(languages, [](int) { return false; });
    return xml ? recognisedLines(*xml) : QStringList();
}

} // namespace

std::optional<QString> DocumentConversion::convert(const QString &pdfPath, const QString &converter,
                                                   const QString &languages, const PagesDone &pagesDone)
{
    const bool docx = converter == "Converters.Text.DOCX"_L1;
    if (!docx && converter != "Converters.Text.XLSX"_L1)
        return std::nullopt;
    const auto document = QBPDFDocument::initWithURL(pdfPath);
    if (!document || document->isLocked())
        return std::nullopt;
    std::shared_ptr<QBPDFRenderingCopy> rendering;
    OfficeDocument::Pages pages;
    const auto all = document->pages();
    for (qsizetype index = 0; index < all.size(); ++index) {
        QStringList lines = linesOf(shownText(*all.at(index)));
        if (lines.isEmpty()) {
            if (!rendering)
                rendering = document->newRenderingCopy();
            if (rendering)
                lines = recognisedPage(*rendering, quint32(index + 1), languages);
        }
        // Appended even when empty, so that a blank page keeps its place among the pages.
        pages.append(lines);
        if (pagesDone(int(index + 1)))
            return std::nullopt;
    }
    const QFileInfo source(pdfPath);
    // Only the last suffix is replaced: "report.v2.pdf" becomes "report.v2.docx" in the same
    // directory.
    const QString path = source.dir().filePath(source.completeBaseName() + (docx ? u".docx"_s : u".xlsx"_s));
    const bool written = docx ? OfficeDocument::writeDocx(pages, path) : OfficeDocument::writeXlsx(pages, path);
    return written ? std::optional(path) : std::nullopt;
}
