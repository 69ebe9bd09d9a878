#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kPagesPerRelease = 128;

// A page number from 1, or `absent` when the option is not given.
qsizetype pageArgument(const QString &text, const char *what, qsizetype absent)
{
    if (text.isEmpty())
        return absent;
    bool ok = false;
    const qsizetype value = text.toLongLong(&ok);
    if (!ok || value < 1)
        throw ToolUsageError{u"%1 must be a page number from 1"_s.arg(QLatin1StringView(what))};
    return value;
}

// The page text of each chosen page in reading order, pages separated by a form feed. The text
// is the one selection and copy see: prepared for selection, so lines outside the crop box are
// gone and the column analysis has set the reading order. Content that cannot be decoded makes
// the run fail after the text that could be read.
int runText(const QStringList &given)
{
    QStringList arguments = given;
    const qsizetype page = pageArgument(ToolArgs::takeOption(arguments, u"--page"_s), "--page", 0);
    qsizetype first = pageArgument(ToolArgs::takeOption(arguments, u"--first"_s), "--first", 1);
    qsizetype last = pageArgument(ToolArgs::takeOption(arguments, u"--last"_s), "--last", -1);
    ToolArgs::expectPositional(arguments, 1);
    if (page > 0)
        first = last = page;
    const auto document = openedDocument(arguments.first());
    const auto &pages = document->pages();
    if (last < 0 || last > pages.size())
        last = pages.size();
    if (first > pages.size())
        throw ToolFailure{u"the document has no page %1"_s.arg(first)};
    QStringList undecodable;
    for (qsizetype number = first; number <= last; ++number) {
        const auto &current = pages[number - 1];
        current->prepareForSearch();
        if (number > first)
            writeStdout("\f");
        writeStdout(current->pageString().toUtf8());
        if (current->hasUndecodableContent())
            undecodable << QString::number(number);
        // A page's text model, content tree and decoded content go once it is written: a
        // whole-document run reads each page once, so keeping trees for later would only
        // hold memory.
        current->resetContent();
        current->releaseContentModel();
        // So do the objects those pages alone used, a batch of pages at a time: looking over
        // the document's objects after every page would cost more than it frees.
        if ((number - first) % kPagesPerRelease == kPagesPerRelease - 1)
            document->releaseUnheldObjects();
    }
    if (!undecodable.isEmpty())
        throw ToolFailure{u"content of %1 %2 cannot be decoded; the text is incomplete"_s
                              .arg(undecodable.size() == 1 ? u"page"_s : u"pages"_s, undecodable.join(u", "_s))};
    return 0;
}

const ToolCommand textCommand("text", "text FILE [--first N] [--last M] [--page N]", runText);

}
