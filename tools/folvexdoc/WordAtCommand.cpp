/*
 * Looks up the word at one point of one page and prints it, or "word none". The options are taken
 * out of the arguments and checked before the document is opened, so a usage error costs no file
 * access.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "services/pageview/PageTextQueries.h"

#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

// The word the look-up would show for a point of a page (page space).
int runWordAt(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const qsizetype at = arguments.indexOf(u"--at"_s);
    bool xRead = false;
    bool yRead = false;
    // With fewer than two values after --at, both read flags stay false and the usage error below
    // follows.
    const QPointF point = at >= 0 && at + 2 < arguments.size()
                              ? QPointF(arguments.at(at + 1).toDouble(&xRead), arguments.at(at + 2).toDouble(&yRead))
                              : QPointF();
    // An incomplete --at at the end of the list has fewer than three entries to remove, hence the
    // min: "--at 10" removes two.
    if (at >= 0)
        arguments.remove(at, std::min<qsizetype>(3, arguments.size() - at));
    DocArgs::expectPositional(arguments, 1);
    if (pageNumber < 1 || !xRead || !yRead)
        throw DocUsageError{u"usage: folvexdoc word-at FILE --page N --at X Y"_s};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = chosenPages(*opened.document, pageNumber).front().second;
    const auto pdfPage = page->pdfPage();
    const auto word = pdfPage ? PageTextQueries::wordRangeAt(*pdfPage, point) : std::nullopt;
    // The found range is an offset and length into pageString(), so the word must be cut from that
    // same page's text.
    writeLine(word ? u"word "_s + pdfPage->pageString().mid(word->location, word->length) : u"word none"_s);
    return 0;
}

const DocCommand wordAtCommand("word-at", "word-at FILE --page N --at X Y", "the word a look-up finds at a point",
                               runWordAt);

} // namespace
