/*
 * Moves a link's target between the document and the values of the link sheet, and judges what was
 * typed. valuesFor fills the sheet from a link, refusal gives the message for values that cannot
 * be used, and apply asks refusal again before it writes. Page numbers count from 1 in the sheet
 * and from 0 in the document, so each crossing adds or subtracts one. File links keep a path
 * relative to the document's folder, made absolute again when applied.
 */
#include "model/links/LinkTargetRules.h"

#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A whole number as typed; none for anything else.
std::optional<qint64> numberIn(const QString &text)
{
    bool ok = false;
    // Blanks around the number are accepted; empty text, "12a" or a value too large for 64 bits
    // gives none.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("LinkTargetRules", text);
}

} // namespace

bool LinkTargetRules::isPageNumberValid(const QString &text, qsizetype pageCount)
{
    const auto number = numberIn(text);
    // For 10 pages "1" to "10" pass; a document without pages accepts nothing.
    return number && *number >= 1 && *number <= pageCount;
}

bool LinkTargetRules::runsScript(const QString &text)
{
    const QString scheme = QUrl(text.trimmed()).scheme().toLower();
    return scheme == u"javascript"_s || scheme == u"vbscript"_s || scheme == u"data"_s;
}

bool LinkTargetRules::isURLValid(const QString &text)
{
    // Strict mode turns down an address with a blank inside it instead of mending it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // An address that runs code when followed is no target, however it is written.
    if (!url.isValid() || url.scheme().isEmpty() || runsScript(text))
        return false;
    const QString scheme = url.scheme().toLower();
    // What follows the scheme and its colon: "mailto:a@b" leaves "a@b".
    const QString rest = text.trimmed().mid(url.scheme().size() + 1);
    // Any scheme still left passes here if it names a host; the forms without "//" are judged
    // below.
    if (rest.startsWith(u"//"_s) && !url.host().isEmpty())
        return true;
    return scheme == u"tel"_s || (scheme == u"mailto"_s && rest.contains(u'@'));
}

bool LinkTargetRules::isFilePageNumberValid(const QString &text)
{
    const auto number = numberIn(text);
    // There is no upper limit because the other file's page count is not known here.
    return number && *number >= 1;
}

// An empty result means the values can be applied; apply relies on that. Only the fields of the
// chosen tab are judged.
QString LinkTargetRules::refusal(const LinkSheetValues &values, const RZPDFDocument &document)
{
    switch (values.tab) {
    case LinkSheetValues::pageTab:
        return isPageNumberValid(values.pageNumber, document.pageCount())
            ? QString()
            : tr("Type a page number from 1 to %1.").arg(document.pageCount());
    case LinkSheetValues::urlTab:
        // Asked before isURLValid, which would also reject a script but lead to the general
        // message.
        if (runsScript(values.url))
            return tr("A link cannot run a script.");
        return isURLValid(values.url) ? QString() : tr("Type a full web address, mail address or phone number.");
    default:
        // Comes first because the chosen file's path is resolved from this document's folder.
        if (document.fileURL().isEmpty())
            return tr("Save this document first");
        if (values.relativePath.isEmpty())
            return tr("Choose a PDF file.");
        return isFilePageNumberValid(values.filePageNumber) ? QString() : tr("Type a page number from 1.");
    }
}

LinkSheetValues LinkTargetRules::valuesFor(const RZPDFAnnotationLink &link, const RZPDFDocument &document)
{
    LinkSheetValues values;
    const auto destination = link.destination();
    const QBPDFDestinationType type = destination ? destination->type() : QBPDFDestinationTypeUnknown;
    if (type == QBPDFDestinationTypeRemotePage) {
        values.tab = LinkSheetValues::fileTab;
        values.relativePath = destination->relativePath();
        values.filePageNumber = QString::number(destination->fileDestinationPageNumber() + 1);
    } else if (type == QBPDFDestinationTypeURL) {
        values.tab = LinkSheetValues::urlTab;
        values.url = destination->URL();
    } else {
        // Also reached by links with no destination or another type: the tab keeps its default,
        // and page 1 is offered when no target is found. Index 4 shows as "5".
        const auto onPage = link.page();
        const auto target = onPage ? onPage->linkTarget(link) : nullptr;
        const qint64 index = target ? document.indexOfPage(target) : -1;
        values.pageNumber = QString::number(index >= 0 ? index + 1 : 1);
    }
    return values;
}

// Returns the kind of link made, or 0 when nothing was changed. All checks come before the first
// write, so a refused sheet leaves the link as it was.
int LinkTargetRules::apply(const LinkSheetValues &values, RZPDFAnnotationLink &link, RZPDFDocument &document)
{
    const auto destination = link.destination();
    // A typed page outside the document is never applied, whatever the sheet showed.
    if (!destination || !refusal(values, document).isEmpty())
        return 0;
    int kind = RZPDFAnnotationLink::pageLink;
    if (values.tab == LinkSheetValues::pageTab) {
        // Whatever the link led to before, it now goes to the page.
        destination->setPage(document.pageAtIndex(*numberIn(values.pageNumber) - 1)->pdfPage());
    } else if (values.tab == LinkSheetValues::urlTab) {
        // Trimmed because the check looked at the trimmed text too.
        destination->setURL(values.url.trimmed());
        kind = RZPDFAnnotationLink::urlLink;
    } else {
        const QString path = absolutePathFor(values.relativePath, document.fileURL());
        // refusal has already accepted the number, so it can be read without another test; "1" is
        // stored as page 0.
        destination->setFileURL(QUrl::fromLocalFile(path), values.relativePath, *numberIn(values.filePageNumber) - 1);
        kind = RZPDFAnnotationLink::fileLink;
    }
    // The link has changed by now, so the document is marked edited even if the link has no page
    // to notify.
    document.setDocumentEdited(true);
    if (const auto page = link.page())
        page->pageChanged();
    return kind;
}

QString LinkTargetRules::relativePathFor(const QString &chosenPath, const QString &documentPath)
{
    // For /home/a/doc.pdf, choosing /home/b/x.pdf gives "../b/x.pdf"; absolutePathFor turns that
    // back into the full path.
    return QFileInfo(documentPath).absoluteDir().relativeFilePath(QFileInfo(chosenPath).absoluteFilePath());
}

QString LinkTargetRules::absolutePathFor(const QString &relativePath, const QString &documentPath)
{
    if (documentPath.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(documentPath).absoluteDir().absoluteFilePath(relativePath));
}
