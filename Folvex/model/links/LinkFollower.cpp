/*
 * Sorts a link by the type of its destination and reports the outcome through LinkOpener, or only
 * in the log when there is nothing to follow. Page links are resolved through the page that holds
 * the link. URL and remote destinations are first tried as a local file and only then as an
 * address, so file URLs never reach the scheme check.
 */
#include "model/links/LinkFollower.h"

#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/document/RZPDFDocument.h"
#include "model/links/DestinationPlace.h"
#include "model/links/LinkOpener.h"
#include "model/page/RZPDFPage.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<QBPDFDestination> destinationOf(const RZPDFImprint &link)
{
    // Null for an imprint that is not a link annotation, which follow then handles like an unknown
    // destination.
    const auto engine = std::dynamic_pointer_cast<QBPDFAnnotationLink>(link.pdfImprint());
    return engine ? engine->destination() : nullptr;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("LinkFollower", text);
}

void followToPage(const RZPDFImprint &link, const RZPDFDocument &document, bool alternate, LinkOpener &opener)
{
    const auto onPage = link.page();
    // A link without a page, a page without a target and a target outside the document all end as
    // -1, so one check covers them.
    const auto target = onPage ? onPage->linkTarget(link) : nullptr;
    const qint64 index = target ? document.indexOfPage(target) : -1;
    if (index < 0) {
        QBLogging::write(u"Link target page is not in the document"_s);
        return;
    }
    const auto destination = destinationOf(link);
    if (alternate)
        opener.showPageInSplit(index);
    else
        opener.goToPage(index, destination ? DestinationPlace::top(*destination, *target) : std::nullopt);
}

void followAddress(const RZPDFImprint &link, const QBPDFDestination &destination, const RZPDFDocument &document,
                   LinkOpener &opener)
{
    if (const auto path = LinkFollower::linkedFilePath(link, document.fileURL())) {
        if (path->endsWith(u"pdf"_s, Qt::CaseInsensitive))
            opener.openPDF(*path, destinationOf(link));
        else
            opener.refuse(tr("The link leads to \u201c%1\u201d, which is not a PDF document. Links open PDF documents only.")
                              .arg(QFileInfo(*path).fileName()));
        return;
    }
    const QUrl url(destination.URL());
    const QString scheme = url.scheme().toLower();
    // A remote destination that yielded no file path fails the type test and is refused, whatever
    // its scheme.
    if (destination.type() == QBPDFDestinationTypeURL && url.isValid()
        && (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s))
        opener.askToOpen(url);
    else
        opener.refuse(tr("Links of the kind \"%1\" are not opened.").arg(url.scheme()));
}

} // namespace

void LinkFollower::follow(const RZPDFImprint &link, const RZPDFDocument &document, bool alternate, LinkOpener &opener)
{
    const auto destination = destinationOf(link);
    switch (destination ? destination->type() : QBPDFDestinationTypeUnknown) {
    case QBPDFDestinationTypePage:
        followToPage(link, document, alternate, opener);
        return;
    case QBPDFDestinationTypeURL:
    case QBPDFDestinationTypeRemotePage:
        followAddress(link, *destination, document, opener);
        return;
    case QBPDFDestinationTypeLaunch:
        // A document never starts programs, whatever its link names.
        opener.refuse(tr("Links that launch programs are not followed."));
        return;
    default:
        // The user is shown nothing here; a link without a destination ends here too.
        QBLogging::write(u"Unknown destination type"_s);
        return;
    }
}

std::optional<QString> LinkFollower::linkedFilePath(const RZPDFImprint &link, const QString &documentPath)
{
    const auto destination = destinationOf(link);
    if (!destination)
        return std::nullopt;
    // The full URL decides whether this is a local file at all, even when the relative name is
    // used below.
    const QUrl url(destination->URL());
    if (!url.isLocalFile())
        return std::nullopt;
    const QString named = destination->relativePath();
    // The name counts as relative only if it is not empty, not a file URL and not absolute. A URL
    // destination always uses its full URL.
    const bool relative = destination->type() != QBPDFDestinationTypeURL && !named.isEmpty()
        && !named.startsWith(u"file:"_s, Qt::CaseInsensitive) && QDir::isRelativePath(named);
    if (!relative)
        return QDir::cleanPath(url.toLocalFile());
    // Tested only now because an absolute path needs no folder and still resolves for a document
    // without a file.
    if (documentPath.isEmpty())
        return std::nullopt;
    // With the document at /home/a/b.pdf, "../c/d.pdf" becomes /home/c/d.pdf.
    return QDir::cleanPath(QFileInfo(documentPath).absoluteDir().absoluteFilePath(named));
}
