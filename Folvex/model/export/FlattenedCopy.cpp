#include "model/export/FlattenedCopy.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/document/RZPDFDocument.h"
#include "model/document/SavePlan.h"
#include "model/export/PageCopies.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFImprint.h>

#include <QHash>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QFileInfo>

#include <algorithm>

namespace {

bool isHiddenForScreen(const QBPDFImprint &object)
{
    const auto *annotation = dynamic_cast<const QBPDFAnnotation *>(&object);
    return annotation && (annotation->isHidden() || annotation->isNoView());
}

// Where readers draw an annotation's normal appearance: the form's box through the form's
// matrix, fitted onto the annotation's rectangle. None when either has no area.
std::optional<QTransform> appearancePlacement(const QBPDFAnnotation &annotation, const QRectF &box,
                                              const QRectF &rect)
{
    const QTransform matrix = annotation.matrix();
    const QRectF turned = matrix.mapRect(box);
    if (!(turned.width() > 0 && turned.height() > 0 && rect.width() > 0 && rect.height() > 0))
        return std::nullopt;
    return matrix * QTransform::fromTranslate(-turned.x(), -turned.y())
        * QTransform::fromScale(rect.width() / turned.width(), rect.height() / turned.height())
        * QTransform::fromTranslate(rect.x(), rect.y());
}

// An annotation read from the file draws its normal appearance, which lives in the file: it
// is stamped as a one-page PDF of that appearance, placed as readers place it. An annotation
// that shows nothing stamps nothing.
bool stampAppearance(QBPDFPage &page, QBPDFAnnotation &annotation, const QHash<const QBPDFImprint *, QByteArray> &drawn)
{
    QByteArray data = annotation.pdfDataForAppearance(QStringLiteral("N"));
    // A stored appearance is stamped as it is. Without one, a shape, line, ink, polygon or text
    // markup shows the application's own drawing, in opaque colours.
    double opacity = 1;
    if (data.isEmpty()) {
        data = drawn.value(&annotation);
        // The annotation's own opacity, which its own drawing takes as a whole.
        opacity = RZPDFAnnotation::storedOpacity(annotation).value_or(1.0);
    }
    const auto appearance = data.isEmpty() ? nullptr : QBPDFImprint::imprintWithData(data, {});
    const auto appearancePage = appearance ? appearance->document()->pageAtIndex(0) : nullptr;
    if (!appearancePage)
        return true;
    const QRectF box = appearancePage->mediaBox();
    const auto placement = appearancePlacement(annotation, box, annotation.dictionaryRect());
    if (!placement)
        return true;
    // The form keeps its own coordinates; the placement alone puts it on the page.
    appearance->setLocation(box.topLeft());
    return page.embed(*appearance, false, std::nullopt, opacity, QStringLiteral("Flat"), placement,
                      false);
}

bool stamp(QBPDFPage &page, QBPDFImprint &object, const QHash<const QBPDFImprint *, QByteArray> &drawn)
{
    if (object.document())
        return page.embed(object, false, std::nullopt, 1.0, QStringLiteral("Flat"), std::nullopt, false);
    auto *annotation = dynamic_cast<QBPDFAnnotation *>(&object);
    return !annotation || stampAppearance(page, *annotation, drawn);
}

// The own drawings of the page's annotations that have no appearance, by engine object.
QHash<const QBPDFImprint *, QByteArray> ownDrawings(RZPDFPage &source)
{
    QHash<const QBPDFImprint *, QByteArray> drawings;
    for (const auto &object : *source.imprints()) {
        const auto annotation = std::dynamic_pointer_cast<RZPDFAnnotation>(object);
        const auto engine = annotation ? annotation->pdfAnnotation() : nullptr;
        if (engine && engine->pdfDataForAppearance(QStringLiteral("N")).isEmpty())
            drawings.insert(engine.get(), annotation->ownAppearanceData());
    }
    return drawings;
}

// Stamps the objects of the source page that show on screen into the copy's content, then
// drops the copy's objects, on the engine page (the copy's own list is never built). The
// source's objects are stamped, not the copy's: a copied note or attachment gets an icon of
// its own, while the window shows the file's. Pop-ups belong to their notes and stay closed.
bool flattenPage(RZPDFPage &page, RZPDFPage &source)
{
    const auto pdfPage = page.pdfPage();
    const auto drawn = ownDrawings(source);
    for (const auto &object : source.pdfPage()->imprints()) {
        if (isHiddenForScreen(*object) || dynamic_cast<const QBPDFAnnotationPopup *>(object.get()))
            continue;
        if (!stamp(*pdfPage, *object, drawn))
            return false;
    }
    pdfPage->setPageImprints({});
    // Nothing here is ever undone: the copy goes once written.
    pdfPage->undoManager().removeAllActions();
    return true;
}

} // namespace

FlattenedCopy::FlattenedCopy(RZPDFDocument &document)
    : m_exporting(document, &AutosavePolicy::Activity::performingExport),
      m_copy(PageCopies::documentCopyWithPages(document, document.pages(), std::nullopt, &m_reason))
{
    if (m_copy) {
        m_pages = m_copy->pages();
        m_sources = document.pages();
    }
}

bool FlattenedCopy::flattenNextPage()
{
    if (atEnd() || m_failed)
        return false;
    if (flattenPage(*m_pages.at(m_next), *m_sources.at(m_next))) {
        ++m_next;
        return true;
    }
    m_failed = true;
    m_reason = QStringLiteral("Page %1 could not be flattened.").arg(m_next + 1);
    return false;
}

bool FlattenedCopy::write(const QString &path, DocumentAlert *error)
{
    if (m_copy && !m_failed && atEnd())
        return m_copy->writeSafelyToURL(path, SaveOperation::saveTo, SavePlan{}, error);
    if (error) {
        *error = {QStringLiteral("The document \u201c%1\u201d could not be flattened.").arg(QFileInfo(path).fileName()),
                  m_reason.isEmpty() ? QStringLiteral("Not every page was flattened.") : m_reason, {}, 0};
    }
    return false;
}
