#include "model/commands/LinksFromText.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/text/QBPDFBaseline.h>

using namespace Qt::StringLiterals;

namespace {

QString destination(const qbpdf::DetectedLink &match)
{
    if (match.kind == qbpdf::DetectedLink::Kind::Link)
        return match.url.toString(QUrl::FullyEncoded);
    return match.phoneNumber.startsWith(u"tel:"_s) ? match.phoneNumber : u"tel:"_s + match.phoneNumber;
}

bool sameBox(const QRectF &a, const QRectF &b)
{
    constexpr double tolerance = 0.01;
    return std::abs(a.left() - b.left()) < tolerance && std::abs(a.top() - b.top()) < tolerance
        && std::abs(a.right() - b.right()) < tolerance && std::abs(a.bottom() - b.bottom()) < tolerance;
}

bool hasLink(QBPDFPage &pdfPage, const QBPDFAnnotationLink &link)
{
    for (const auto &existing : pdfPage.links()) {
        if (sameBox(existing->rect(), link.rect()) && existing->contents() == link.contents())
            return true;
    }
    return false;
}

// The new links of one page, one per line each match covers.
QList<std::shared_ptr<QBPDFAnnotationLink>> linksOfPage(QBPDFPage &pdfPage)
{
    pdfPage.prepareForSelection();
    QList<std::shared_ptr<QBPDFAnnotationLink>> made;
    for (const qbpdf::DetectedLink &match : pdfPage.clickableURLs()) {
        const QString uri = destination(match);
        const auto lines = pdfPage.baselinesFromCharPosition(match.range.location, match.range.end() - 1);
        for (const auto &line : lines.value_or(QList<std::shared_ptr<QBPDFBaseline>>())) {
            const QRectF rect = line->rectForRangeInPageString(match.range);
            if (rect.isNull() || uri.isEmpty())
                continue;
            const auto link = QBPDFAnnotationLink::annotationWithRectDestinationURL(rect, uri, pdfPage.shared_from_this());
            const bool duplicate = hasLink(pdfPage, *link)
                || std::any_of(made.cbegin(), made.cend(), [&](const auto &other) {
                       return sameBox(other->rect(), link->rect()) && other->contents() == link->contents();
                   });
            if (duplicate)
                QBLogging::write(u"Skip new link because it is a duplicate of an existing link."_s);
            else
                made.append(link);
        }
    }
    return made;
}

} // namespace

QString LinksFromText::actionName()
{
    return tr("Create Links from URLs");
}

std::optional<QList<LinksFromText::MadeLink>> LinksFromText::createLinks(RZPDFDocument &document, QString *refusal)
{
    if (!document.permissions().canModifyAnnotations()) {
        if (refusal)
            *refusal = tr("This document does not allow changing its annotations.");
        return std::nullopt;
    }
    QList<MadeLink> made;
    qbpdf::UndoManager &undo = document.undoManager();
    bool grouped = false;
    for (qint64 index = 0; index < document.pageCount(); ++index) {
        const auto page = document.pageAtIndex(index);
        const auto pdfPage = page ? page->pdfPage() : nullptr;
        const auto links = pdfPage ? linksOfPage(*pdfPage) : QList<std::shared_ptr<QBPDFAnnotationLink>>();
        if (links.isEmpty())
            continue;
        if (!std::exchange(grouped, true))
            undo.beginUndoGrouping();
        PageObjectEdits::Items items;
        page->imprints();
        for (const auto &link : links) {
            items.append(RZPDFImprint::imprintWith(link, page));
            made.append({index, link->contents()});
        }
        PageObjectEdits::addItems(undo, page, items, nullptr);
    }
    if (grouped) {
        undo.setActionName(actionName());
        undo.endUndoGrouping();
    }
    return made;
}
