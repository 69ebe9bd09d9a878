/*
 * Runs the two commands that make a PDF out of web content: one from an address and the pages it
 * links to, one from a local HTML file. Both strip their options from the argument list first, so
 * that a single positional argument is left, then hand a request to WebImport::run and pass the
 * result to write(), which turns an import error into a DocFailure. The report lines about the
 * finished PDF come after that, so they are printed only once the output is saved.
 */
#include "DocCommand.h"
#include "OneLineText.h"

#include "model/sidebar/OutlineModel.h"
#include "model/webimport/WebImportAssembly.h"
#include "services/webimport/WebImport.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>

#include <QDir>
#include <QPageSize>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// Takes the paper, orientation and margin options out of the list, so it has to run before the
// positional arguments are counted. Without options the layout is portrait Letter with margins of
// 36 points.
QPageLayout layoutFrom(QStringList &arguments)
{
    const QString paper = DocArgs::takeOption(arguments, u"--paper"_s).toLower();
    if (!paper.isEmpty() && paper != u"letter" && paper != u"a4")
        throw DocUsageError{u"--paper is letter or a4"_s};
    const bool landscape = DocArgs::takeFlag(arguments, u"--landscape"_s);
    QMarginsF margins(36, 36, 36, 36);
    if (const qsizetype at = arguments.indexOf(u"--margins"_s); at >= 0) {
        // Four values must follow the option: with --margins at index 0 the list needs at least 5
        // entries.
        if (at + 4 >= arguments.size())
            throw DocUsageError{u"--margins needs T L B R"_s};
        const auto margin = [&](qsizetype offset) { return double(DocArgs::indexFromZero(arguments.at(at + offset))); };
        // The command line gives top, left, bottom, right, but QMarginsF takes left, top, right,
        // bottom. So "--margins 10 20 30 40" becomes QMarginsF(20, 10, 40, 30).
        margins = QMarginsF(margin(2), margin(1), margin(4), margin(3));
        arguments.remove(at, 5);
    }
    return QPageLayout(QPageSize(paper == u"a4" ? QPageSize::A4 : QPageSize::Letter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Point);
}

// The address as typed: a path that names a file is that file.
QUrl addressFrom(const QString &text)
{
    return QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
}

// Saves the PDF of a successful import. The error is checked before the output is opened, so a
// failed import leaves an existing file as it was.
void write(const WebImportResult &result, const QString &out)
{
    if (!result.errorMessage.isEmpty())
        throw DocFailure{result.errorMessage};
    // QSaveFile replaces the target only at commit(), so a short or failed write does not leave a
    // half-written PDF under the output name.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.pdf) != result.pdf.size() || !file.commit())
        throw DocFailure{u"The file “%1” could not be written: %2"_s.arg(out, file.errorString())};
}

int runWebImport(QStringList arguments, const OpenAnswers &)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    WebImportRequest request;
    // An option that is absent leaves the request's own default in place; the same holds for the
    // scope and the page limit.
    if (const QString levels = DocArgs::takeOption(arguments, u"--levels"_s); !levels.isEmpty())
        request.options.levels = DocArgs::indexFromZero(levels);
    if (const QString scope = DocArgs::takeOption(arguments, u"--scope"_s); !scope.isEmpty())
        request.options.followOption = qint32(DocArgs::indexFromZero(scope));
    if (const QString pages = DocArgs::takeOption(arguments, u"--max-pages"_s); !pages.isEmpty())
        request.options.maximumPages = DocArgs::indexFromZero(pages);
    request.includeURLs = !DocArgs::takeFlag(arguments, u"--no-urls"_s);
    request.layout = layoutFrom(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{u"web-import needs -o OUT"_s};
    request.first = addressFrom(arguments.first());
    const WebImportResult result = WebImport::run(request);
    // Printed before write() can throw, so the ignored links are reported even when the import
    // itself failed.
    for (const QUrl &link : result.ignored)
        writeLine(u"ignored "_s + link.toString(QUrl::FullyEncoded));
    write(result, out);
    for (qsizetype index = 0; index < result.parts.size(); ++index) {
        const WebImportPart &part = result.parts.at(index);
        writeLine(u"part %1 %2 %3"_s.arg(index + 1).arg(part.url.toString(QUrl::FullyEncoded)).arg(part.pageCount));
    }
    // The outline is read back from the PDF bytes that were just saved, not from the import's own
    // records, so these lines show what the file holds.
    const auto document = WebImportAssembly::untitledDocument(result.pdf);
    const OutlineModel outline(document);
    for (const auto &[level, item] : outline.itemsInTreeOrder())
        writeLine(u"outline %1 %2 %3"_s.arg(level).arg(oneLineText(item->displayTitle())).arg(outline.pageIndexOf(*item) + 1));
    return 0;
}

int runHtmlToPdf(QStringList arguments, const OpenAnswers &)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{u"html-to-pdf needs -o OUT.pdf"_s};
    // The empty braces are zero margins: the page is portrait Letter and any spacing has to come
    // from the HTML.
    const WebImportResult result =
        WebImport::run(WebImport::htmlFileRequest(arguments.first(), QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, {})));
    write(result, out);
    writeLine(u"pages %1"_s.arg(QBPDFDocument::initWithData(result.pdf)->pageCount()));
    return 0;
}

// Needs::Gui makes main() create a QGuiApplication instead of a QCoreApplication before the
// command runs.
const DocCommand webImportCommand(
    "web-import",
    "web-import URL-or-FILE -o OUT [--levels N] [--scope 0|1|2] [--max-pages M] [--no-urls] [--margins T L B R] [--paper letter|a4] [--landscape]",
    "imports a web page and the pages it links to as one PDF, as File > New from Web Page does", runWebImport,
    DocCommand::Needs::Gui);
const DocCommand htmlToPdfCommand("html-to-pdf", "html-to-pdf FILE.html -o OUT.pdf",
                                  "converts a local HTML file to PDF through the web engine", runHtmlToPdf,
                                  DocCommand::Needs::Gui);

} // namespace
