/*
 * Scans each page's text for addresses and lays link annotations over them. For each page
 * addressesOf pairs character ranges with addresses, linksOfPage turns these into boxes through
 * the text's baselines and drops known ones, and createLinks wraps the rest as page objects and
 * adds them. Links are only added to a page once all of that page's links are made, so duplicates
 * are looked for both on the page and among those just made.
 */
#include "model/commands/LinksFromText.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/PageObjectEdits.h"
#include "platform/PhoneNumberFinder.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/text/QBPDFBaseline.h>

using namespace Qt::StringLiterals;

namespace {

// What the page text links to: the engine's web and mail addresses, and the phone numbers the
// platform finds ("tel:" once).
QList<std::pair<qbpdf::Range, QString>> addressesOf(QBPDFPage &pdfPage)
{
    QList<std::pair<qbpdf::Range, QString>> addresses;
    for (const qbpdf::DetectedLink &match : pdfPage.clickableURLs()) {
        // Other kinds of match the engine reports are passed over.
        if (match.kind == qbpdf::DetectedLink::Kind::Link)
            addresses.append({match.range, match.url.toString(QUrl::FullyEncoded)});
    }
    for (const PhoneNumberFinder::Match &match : PhoneNumberFinder::find(pdfPage.pageString())) {
        // A tel: address keeps the digits and the separators it allows; spaces go.
        QString number = match.number.startsWith(u"tel:"_s) ? match.number : u"tel:"_s + match.number;
        // For example "555 0123" becomes "tel:5550123", while a number that came with the prefix
        // does not get a second one.
        number.removeIf([](QChar c) { return c.isSpace(); });
        addresses.append({{match.location, match.length}, number});
    }
    return addresses;
}

// Edges are compared one by one with a tolerance, since boxes worked out from text may differ by
// rounding: left edges at 100 and 100.004 agree, 100 and 100.02 do not.
bool sameBox(const QRectF &a, const QRectF &b)
{
    constexpr double tolerance = 0.01;
    return std::abs(a.left() - b.left()) < tolerance && std::abs(a.top() - b.top()) < tolerance
        && std::abs(a.right() - b.right()) < tolerance && std::abs(a.bottom() - b.bottom()) < tolerance;
}

// The box is compared loosely but the address exactly, so the same box with another address counts
// as a new link.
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
    for (const auto &[range, uri] : addressesOf(pdfPage)) {
        // The last position is inclusive, hence the minus one: a match at 10 of length 5 asks for
        // characters 10 to 14. A match broken over two lines gives two baselines and so two links.
        const auto lines = pdfPage.baselinesFromCharPosition(range.location, range.end() - 1);
        for (const auto &line : lines.value_or(QList<std::shared_ptr<QBPDFBaseline>>())) {
            // Only the part of the match on this line is boxed; a line that yields no box, or an
            // empty address, makes no link.
            const QRectF rect = line->rectForRangeInPageString(range);
            if (rect.isNull() || uri.isEmpty())
                continue;
            const auto link = QBPDFAnnotationLink::annotationWithRectDestinationURL(rect, uri, pdfPage.shared_from_this());
            if (link->contents().isEmpty())
                continue; // an address that cannot be written as one
            // The page does not hold the links in `made` yet, so asking it alone would let two
            // equal matches of this run both through.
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

// Permission is checked before any page is touched. A null result means refused, an empty list
// means nothing new was found; `refusal` may be null when the caller wants no message.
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
        // The group is opened at the first page that has new links, so a run that finds none
        // leaves no empty undo step, and later pages join the same group.
        if (!std::exchange(grouped, true))
            undo.beginUndoGrouping();
        PageObjectEdits::Items items;
        page->imprints();
        for (const auto &link : links) {
            items.append(RZPDFImprint::imprintWith(link, page));
            // Reports the address as the link holds it, which is also the text the duplicate check
            // compares.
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
