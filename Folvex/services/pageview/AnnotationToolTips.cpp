/*
 * Collects the tool tips of the visible pages' annotations in view coordinates and keeps them
 * until the set of pages changes or a rebuild is forced.
 */
#include "services/pageview/AnnotationToolTips.h"

#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <QHash>

bool AnnotationToolTips::sameAsLast(const QList<std::shared_ptr<RZPDFPage>> &pages) const
{
    if (pages.size() != m_lastPages.size())
        return false;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        // Order counts, and a page that has since been destroyed locks to null and so differs.
        if (m_lastPages.at(index).lock() != pages.at(index))
            return false;
    }
    return true;
}

bool AnnotationToolTips::setupToolTips(const QList<std::shared_ptr<RZPDFPage>> &visiblePages,
                                       const PageViewRect &pageViewRect, bool force)
{
    // Pages are compared by identity alone, so new tip texts or moved pages need force.
    if (!force && sameAsLast(visiblePages))
        return false;
    m_toolTips.clear();
    for (const auto &page : visiblePages) {
        const auto objects = page->imprints();
        // An annotation's note indicator, when it has one, carries its tip.
        QHash<const RZPDFImprint *, QRectF> noteRects;
        // A pass of its own, since a popup may come before or after its parent in the list.
        for (const auto &object : *objects) {
            if (const auto popup = std::dynamic_pointer_cast<RZPDFAnnotationPopup>(object); popup && popup->parent())
                noteRects.insert(popup->parent().get(), popup->noteRect());
        }
        const QPointF origin = pageViewRect(*page).topLeft();
        for (const auto &object : *objects) {
            const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(object->pdfImprint());
            const QString text = annotation ? annotation->tooltip() : QString();
            if (!text.isEmpty())
                m_toolTips.append({noteRects.value(object.get(), object->geometry().bounds()).translated(origin), text});
        }
    }
    // Kept as weak pointers, so remembering the pages does not keep them alive.
    m_lastPages.clear();
    for (const auto &page : visiblePages)
        m_lastPages.append(page);
    return true;
}
