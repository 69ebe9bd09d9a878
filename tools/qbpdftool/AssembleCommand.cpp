#include "PageRange.h"
#include "ToolCommand.h"
#include "ToolDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QRegularExpression>
#include <map>
#include <set>

namespace {

// FILE or FILE:RANGE; the range is what follows the last colon when it reads as one.
struct PageSpec
{
    QString path;
    QString range;
};

PageSpec parseSpec(const QString &text)
{
    static const QRegularExpression range(QStringLiteral("^(.*):([0-9z]+(-[0-9z]+)?(,[0-9z]+(-[0-9z]+)?)*)$"));
    const QRegularExpressionMatch match = range.match(text);
    return match.hasMatch() ? PageSpec{match.captured(1), match.captured(2)} : PageSpec{text, QString()};
}

// Open documents per file; a page taken again comes from another opening of its file, since
// one page object can stand only once in a document.
class Sources
{
public:
    std::shared_ptr<QBPDFPage> take(const QString &path, quint64 number)
    {
        auto &openings = m_openings[path];
        for (auto &[document, taken] : openings) {
            if (taken.insert(number).second)
                return document->pageAtIndex(number - 1);
        }
        openings.push_back({openedDocument(path), {number}});
        return openings.back().first->pageAtIndex(number - 1);
    }
    quint64 pageCount(const QString &path)
    {
        auto &openings = m_openings[path];
        if (openings.empty())
            openings.push_back({openedDocument(path), {}});
        return openings.front().first->pageCount();
    }

private:
    std::map<QString, std::vector<std::pair<std::shared_ptr<QBPDFDocument>, std::set<quint64>>>> m_openings;
};

// The outline entries that lead to `page` in its own document, copied, travel with the page:
// the new document's page list puts them into its outline in page order.
void takeOutlineEntriesAlong(const std::shared_ptr<QBPDFPage> &page)
{
    const auto source = page ? page->pageDocument() : nullptr;
    if (!source)
        return;
    page->saveOutlineItemsPointingToThePageFromOutline(source->outlineRoot());
    page->setPageDeletedTOCEntries(page->savedPointingOutlines());
    page->clearSavedPointingOutlines();
}

// A new document of the given pages in order, with their annotations, the links between them
// and the outline entries that lead to them.
int runAssemble(const QStringList &arguments)
{
    ToolArgs::rejectUnknownOptions(arguments);
    if (arguments.size() < 2)
        throw ToolUsageError{QStringLiteral("assemble needs OUT and at least one SPEC")};
    Sources sources;
    QList<std::shared_ptr<QBPDFPage>> pages;
    for (const QString &text : arguments.mid(1)) {
        const PageSpec spec = parseSpec(text);
        for (const quint64 number : ToolArgs::pageNumbers(spec.range, sources.pageCount(spec.path)))
            pages.append(sources.take(spec.path, number));
    }
    for (const auto &page : pages)
        takeOutlineEntriesAlong(page);
    const auto assembled = QBPDFDocument::blankDocument();
    const auto blankPages = assembled->pages();
    // The copies are made while the blank page still holds its numbers, so that none of them
    // takes a number the blank page's objects leave behind.
    assembled->addObjectsForPages(pages);
    assembled->setPagesFromArray(pages);
    assembled->removeObjectsForPages(blankPages);
    writeToolFile(arguments.first(), assembled->dataRepresentationForUpdatedDocument());
    return 0;
}

const ToolCommand assembleCommand("assemble", "assemble OUT SPEC...", runAssemble, ToolCommand::Needs::PdfOnly);

}
