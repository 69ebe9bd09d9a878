#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include "support/CostLimitedCache.h"
#include "text/DataDetector.h"
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "support/LogScope.h"
#include "page/PageContent.h"
#include "page/PageFonts.h"
#include "page/PageHost.h"
#include "text/PageTextModel.h"
#include "text/AttributedString.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include "text/GlyphAdvances.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <algorithm>
#include <limits>

namespace {

void logPreparationFailure(const QString &reason, const QString &page)
{
    qbpdf::logLine(QStringLiteral("Caught exception \"%1\" while trying to prepare for selection on page %2").arg(reason, page));
}

// A line multiple below this would squeeze the line into the one above it.
constexpr double smallestLineHeightMultiple = 0.75;

}

void QBPDFPage::prepareForSelection()
{
    const auto document = pageDocument();
    qbpdf::PageHost &host = qbpdf::PageHost::installed();
    const qbpdf::LogScope logScope(document ? host.diagnosticsSink(*document) : nullptr, {.objectNumber = objectNumber()});
    {
        std::lock_guard selectionGuard(d->text().prepareForSelectionLock());
        if (d->text().preparedForSelection())
            return;
        try {
            // A page whose content was reset is still cached under its old cost.
            if (document)
                host.forgetPreparedPage(*document, uuid());
            // Measures the glyphs too.
            prepareForSearch();
            std::lock_guard pageGuard(d->text().lock());
            // Page text space starts at the crop box's corner; the box is turned with the page,
            // so that on a quarter-turned page the lines along its longer side stay.
            if (hasCropBox())
                d->text().keepLinesWithin(pageBounds());
            if (!d->text().baselines().isEmpty() && prepareColumns())
                d->setParagraphStyles();
        } catch (const qbpdf::NamedException &exception) {
            logPreparationFailure(exception.reason(), description());
        } catch (const std::exception &exception) {
            logPreparationFailure(QString::fromUtf8(exception.what()), description());
        }
        // Also after a failure: the page counts as prepared with whatever text model was built.
        d->text().setPreparedForSelection(true);
        setCacheCost(d->preparedMemoryBytes());
        // The text model as built above: pageString would run a failed preparation again,
        // outside the catch; the selection lock keeps evictions off the model meanwhile.
        setClickableURLs(qbpdf::DataDetector::matchesInString(d->text().string()));
    }
    // Outside the selection lock: the insert may evict pages, this one included.
    if (const auto self = weak_from_this().lock(); self && document)
        host.keepPreparedPage(*document, self, cacheCost());
}

quint64 qbpdf::QBPDFPagePrivate::preparedMemoryBytes() const
{
    // The content bytes the parse read, its tree (text blobs and paths included), and the text
    // model built from it; measured, these are nearly all a prepared page holds.
    return m_content->cacheCost + m_content->parseTreeBytes + m_text->memoryBytes();
}

void QBPDFPage::doneWithSelection()
{
    // While another thread prepares the page, the page keeps its data: that preparation
    // puts it back into the cache with what it builds, and the evicting thread need not wait.
    std::unique_lock selectionGuard(d->text().prepareForSelectionLock(), std::try_to_lock);
    if (!selectionGuard.owns_lock())
        return;
    QList<std::shared_ptr<QBPDFFont>> fonts;
    {
        // Not in the middle of a parse or of the queries that read the text model.
        std::lock_guard parsing(d->content().parseLock());
        std::lock_guard guard(d->text().lock());
        // An edited tree stays, and the text read with it: read again, the page would get a new
        // tree while the undo steps of its edits and its content pictures act on this one.
        if (d->content().releaseTree(qbpdf::PageContent::EditedTree::keep) == ContentRelease::Kept)
            return;
        // The tree went too, unless in use: the text made from it is gone.
        d->text().clear();
        setCacheCost(0);
        d->text().setPreparedForSearch(false);
        d->text().setPreparedForSelection(false);
        fonts = d->fonts().all().values();
    }
    if (const auto document = pageDocument())
        qbpdf::PageHost::installed().removeFonts(*document, fonts);
}

void qbpdf::QBPDFPagePrivate::measureGlyphAdvances()
{
    // Runs outside the page lock (the selection lock keeps other preparations out); the list
    // is a copy, and only the blobs' own advances change.
    const QList<std::shared_ptr<QBPDFTextBlob>> blobs = m_text->blobs();
    PageFonts::RunLookup fonts(*m_fonts);
    for (const auto &blob : blobs) {
        if (!blob->string().isEmpty())
            qbpdf::GlyphAdvances::measureTextBlob(*blob, fonts.fontNamed(blob->gstate().TfontKey()).get());
    }
}

void qbpdf::QBPDFPagePrivate::setParagraphStyles()
{
    // Each line lower than the one before gets the space between them: free space above it,
    // or, where the lines touch or overlap, a tighter line height.
    std::vector<qbpdf::AttributedString::StyledRange> styles;
    double previousMinY = std::numeric_limits<double>::infinity();
    double previousHeight = 0;
    PageFonts::RunLookup fonts(*m_fonts);
    for (const auto &line : m_text->baselines()) {
        const QRectF rect = line->rectForClearing();
        const double minY = rect.y();
        const double height = rect.height();
        if (previousHeight != 0 && minY < previousMinY) {
            qbpdf::ParagraphStyle style;
            const double spacing = previousMinY - minY - height;
            if (spacing > 0) {
                style.paragraphSpacingBefore = spacing;
            } else {
                const auto font = line->blobs().isEmpty() ? nullptr : fonts.fontNamed(line->blobs().first()->gstate().TfontKey());
                const double multiple = spacing + 1 + (font ? font->descent() : 0);
                style.lineHeightMultiple = multiple < smallestLineHeightMultiple ? 1 : multiple;
            }
            styles.push_back({line->rangeInPageString(), style});
        }
        previousMinY = minY;
        previousHeight = height;
    }
    std::sort(styles.begin(), styles.end(),
              [](const auto &a, const auto &b) { return a.range.location < b.range.location; });
    m_text->pageText()->setParagraphStyles(styles);
}
