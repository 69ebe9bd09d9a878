/*
 * Creates, retargets and follows link annotations. runLink finds or makes a link, fills the values
 * of its target sheet from the options, lets LinkTargetRules check and apply them, prints the
 * outcome and saves. runFollow hands an existing link to LinkFollower with an opener that prints
 * each destination instead of going there, and saves nothing. Both find existing links through
 * linkAt.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/document/RZPDFDocument.h"
#include "model/links/LinkFollower.h"
#include "model/links/LinkOpener.h"
#include "model/links/LinkTargetRules.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>

#include <QDir>

namespace {

// Serves both as the registered usage text and as the message of the usage errors below, so the
// two cannot drift apart.
constexpr const char *linkUsage =
    "link FILE -o OUT --page N (--new page|url|file --rect X0 Y0 X1 Y1 | --index I) "
    "(--target-page P | --url U | --file PATH --file-page P | --cancel)";

// The cast gives null for an object of another kind, which turns a wrong index into a failure
// message instead of a null link for the callers to use.
std::shared_ptr<RZPDFAnnotationLink> linkAt(RZPDFPage &page, qsizetype index)
{
    const auto link = std::dynamic_pointer_cast<RZPDFAnnotationLink>(ImprintArgs::imprint(page, index));
    if (!link)
        throw DocFailure{QStringLiteral("Object %1 is not a link.").arg(index)};
    return link;
}

QRectF takeRect(QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--rect"));
    // at + 4 is the position of the last number, so it must lie inside the list: with --rect at 1,
    // at least six arguments are needed.
    if (at < 0 || at + 4 >= arguments.size())
        throw DocUsageError{QString::fromUtf8(linkUsage)};
    QList<double> values;
    for (int i = 1; i <= 4; ++i) {
        bool ok = false;
        values.append(arguments.value(at + i).toDouble(&ok));
        if (!ok)
            throw DocUsageError{QStringLiteral("--rect needs four numbers")};
    }
    // The option goes together with its four numbers; left behind, they would count as positional
    // arguments in runLink.
    arguments.remove(at, 5);
    // The corners may come in any order: 100 200 50 80 becomes x 50, y 80, width 50, height 120.
    return QRectF(QPointF(values[0], values[1]), QPointF(values[2], values[3])).normalized();
}

// The new link, made by the link tool of the kind named.
std::shared_ptr<RZPDFAnnotationLink> newLink(const QString &kindName, QStringList &arguments,
                                             const std::shared_ptr<RZPDFPage> &page, qsizetype *index)
{
    // The order fixes the type number passed on: page is 1, url 2, file 3. An unknown name gives
    // -1 from indexOf and so 0.
    const QStringList kinds{QStringLiteral("page"), QStringLiteral("url"), QStringLiteral("file")};
    const qsizetype kind = kinds.indexOf(kindName) + 1;
    if (kind == 0)
        throw DocUsageError{QStringLiteral("--new takes page, url or file")};
    const QRectF rect = takeRect(arguments);
    // The page's objects are read before the new one joins them.
    page->imprints();
    const auto link = RZPDFAnnotationLink::linkWithType(int(kind), rect, page);
    // The index handed back counts from 1 as --index does, so a link found at position 4 is
    // reported as 5.
    page->insertImprint(link);
    *index = page->imprints()->indexOf(link) + 1;
    return link;
}

// Reads the target back from the link, so the printed line shows what the link holds after the
// sheet was applied or cancelled, not what the options asked for.
QString kindAndTarget(const RZPDFAnnotationLink &link, const RZPDFDocument &document)
{
    const LinkSheetValues shown = LinkTargetRules::valuesFor(link, document);
    if (shown.tab == LinkSheetValues::urlTab)
        return QStringLiteral("url ") + shown.url;
    if (shown.tab == LinkSheetValues::fileTab)
        return QStringLiteral("file %1#%2").arg(shown.relativePath, shown.filePageNumber);
    return QStringLiteral("page ") + shown.pageNumber;
}

// The sheet's fields as the options fill them; none for --cancel.
std::optional<LinkSheetValues> sheetFrom(QStringList &arguments, LinkSheetValues values, const RZPDFDocument &document)
{
    // All target options are taken before --cancel is looked at, so that none is left over for the
    // positional count.
    const QString targetPage = DocArgs::takeOption(arguments, QStringLiteral("--target-page"));
    const QString url = DocArgs::takeOption(arguments, QStringLiteral("--url"));
    const QString file = DocArgs::takeOption(arguments, QStringLiteral("--file"));
    const QString filePage = DocArgs::takeOption(arguments, QStringLiteral("--file-page"));
    if (DocArgs::takeFlag(arguments, QStringLiteral("--cancel")))
        return std::nullopt;
    // The first target given wins, in the order page, url, file. Only the fields of the chosen tab
    // change; the others keep the link's present values.
    if (!targetPage.isEmpty()) {
        values.tab = LinkSheetValues::pageTab;
        values.pageNumber = targetPage;
    } else if (!url.isEmpty()) {
        values.tab = LinkSheetValues::urlTab;
        values.url = url;
    } else if (!file.isEmpty()) {
        values.tab = LinkSheetValues::fileTab;
        // The path is resolved against the current directory first, then expressed relative to the
        // document's own location.
        values.relativePath = LinkTargetRules::relativePathFor(QDir::current().absoluteFilePath(file), document.fileURL());
        values.filePageNumber = filePage.isEmpty() ? QStringLiteral("1") : filePage;
    } else {
        throw DocUsageError{QString::fromUtf8(linkUsage)};
    }
    return values;
}

// Places a link or picks one, then ends its target sheet with OK (or cancels it), and saves.
int runLink(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const QString kindName = DocArgs::takeOption(arguments, QStringLiteral("--new"));
    const QString indexText = DocArgs::takeOption(arguments, QStringLiteral("--index"));
    // Exactly one of --new and --index must be given: the comparison is true when both are missing
    // and when both are present.
    if (pageNumber == 0 || out.isEmpty() || kindName.isEmpty() == indexText.isEmpty() || arguments.isEmpty())
        throw DocUsageError{QString::fromUtf8(linkUsage)};
    qsizetype index = indexText.toLongLong();
    // The file is read before --rect and the target options are taken out, so FILE has to stand
    // ahead of them on the command line.
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    const auto page = ImprintArgs::page(document, pageNumber);
    // newLink overwrites the index, which is 0 until then, and takes --rect out of the arguments,
    // so it has to run before the positional count.
    const auto link = kindName.isEmpty() ? linkAt(*page, index) : newLink(kindName, arguments, page, &index);
    const std::optional<LinkSheetValues> sheet = sheetFrom(arguments, LinkTargetRules::valuesFor(*link, document), document);
    DocArgs::expectPositional(arguments, 1);
    // On cancel nothing is applied, yet the document is still saved, with a newly placed link in
    // it.
    if (sheet) {
        const QString refusal = LinkTargetRules::refusal(*sheet, document);
        // A refused target returns 1 before the save, so no output is written.
        if (!refusal.isEmpty()) {
            writeLine(QStringLiteral("refused ") + refusal);
            return 1;
        }
        writeLine(QStringLiteral("default-link-type %1").arg(LinkTargetRules::apply(*sheet, *link, document)));
    }
    writeLine(QStringLiteral("link %1 %2 %3").arg(pageNumber).arg(index).arg(kindAndTarget(*link, document)));
    saveDocument(document, out);
    return 0;
}

// Records where a followed link would go.
class PrintingOpener : public LinkOpener
{
public:
    // Set by the first printed line; runFollow uses it to tell a link that led nowhere.
    bool said = false;
    // Indexes count from 0 and are printed from 1, so index 2 gives "goto 3". The optional
    // position is not printed.
    void goToPage(qsizetype index, std::optional<double>) override { say(QStringLiteral("goto %1").arg(index + 1)); }
    void showPageInSplit(qsizetype index) override { say(QStringLiteral("split %1").arg(index + 1)); }
    void openPDF(const QString &path, const std::shared_ptr<QBPDFDestination> &destination) override
    {
        // Without a destination the other file is reported as opening at page 1.
        say(QStringLiteral("open-pdf %1 %2").arg(path).arg(destination ? destination->fileDestinationPageNumber() + 1 : 1));
    }
    void askToOpen(const QUrl &url) override { say(QStringLiteral("ask ") + url.toString()); }
    void refuse(const QString &reason) override { say(QStringLiteral("refused ") + reason); }

private:
    void say(const QString &line)
    {
        said = true;
        writeLine(line);
    }
};

// Follows a link as a click with the selection tool does (Alt with --alt).
int runFollow(QStringList arguments, const OpenAnswers &answers)
{
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString index = DocArgs::takeOption(arguments, QStringLiteral("--index"));
    const bool alternate = DocArgs::takeFlag(arguments, QStringLiteral("--alt"));
    DocArgs::expectPositional(arguments, 1);
    if (pageNumber == 0 || index.isEmpty())
        throw DocUsageError{QStringLiteral("follow needs --page N and --index I")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    PrintingOpener opener;
    LinkFollower::follow(*linkAt(*page, index.toLongLong()), *opened.document, alternate, opener);
    // Tested right after follow returns, so it covers only what the opener was told during that
    // call. A refusal counts as said and also returns 0.
    if (!opener.said)
        writeLine(QStringLiteral("nothing"));
    return 0;
}

const DocCommand linkCommand("link", linkUsage,
                             "places a link or picks one and ends its target sheet with OK or Cancel, then saves",
                             runLink, DocCommand::Needs::Gui);
const DocCommand followCommand("follow", "follow FILE --page N --index I [--alt]",
                               "where following a link goes: goto, split, open-pdf, ask, refused or nothing",
                               runFollow);

} // namespace
