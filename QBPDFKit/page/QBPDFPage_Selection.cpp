#include <QBPDFKit/page/QBPDFPage.h>

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include "text/QBPDFDataDetector.h"
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/support/QBPDFLog.h>
#include "support/LogScope.h"
#include "text/QBPDFAttributedString.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include "text/QBPDFGlyphAdvances.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <algorithm>
#include <limits>

namespace {

void logPreparationFailure(const QString &reason, const QString &page)
{
    QBPDFLog(QStringLiteral("Caught exception \"%1\" while trying to prepare for selection on page %2").arg(reason, page));
}

// A line multiple below this would squeeze the line into the one above it.
constexpr double smallestLineHeightMultiple = 0.75;

}

void QBPDFPage::prepareForSelection()
{
    const auto document = pageDocument();
    const qbpdf::LogScope logScope(document ? document->diagnosticsSink() : nullptr, {.objectNumber = objectNumber()});
    {
        std::lock_guard selectionGuard(m_prepareForSelectionLock);
        if (m_preparedForSelection)
            return;
        try {
            // A page whose content was reset is still cached under its old cost.
            if (document)
                document->preparedForSelectionCache().remove(m_uuid);
            prepareForSearch();
            measureGlyphAdvances();
            std::lock_guard pageGuard(m_pageLock);
            dropLinesOutsideCropBox();
            if (!m_pageBaselines.isEmpty() && prepareColumns())
                setParagraphStyles();
        } catch (const qbpdf::NamedException &exception) {
            logPreparationFailure(exception.reason(), description());
        } catch (const std::exception &exception) {
            logPreparationFailure(QString::fromUtf8(exception.what()), description());
        }
        // Also after a failure: the page counts as prepared with whatever text model was built.
        m_preparedForSelection = true;
        m_cacheCost = preparedMemoryBytes();
        setClickableURLs(QBPDFDataDetector::matchesInString(pageString()));
    }
    // Outside the selection lock: the insert may evict pages, this one included.
    if (const auto self = weak_from_this().lock(); self && document)
        document->preparedForSelectionCache().insert(m_uuid, self, m_cacheCost);
}

quint64 QBPDFPage::preparedMemoryBytes() const
{
    // The content bytes the parse read, its tree (text blobs and paths included), and the text
    // model built from it; measured, these are nearly all a prepared page holds.
    std::lock_guard guard(m_pageLock);
    return m_cacheCost + m_parseTreeBytes + quint64(m_pageAttributedString->length()) * sizeof(QChar)
        + quint64(m_pageBaselines.size()) * sizeof(QBPDFBaseline);
}

void QBPDFPage::doneWithSelection()
{
    // While another thread prepares the page, the page keeps its data: that preparation
    // puts it back into the cache with what it builds, and the evicting thread need not wait.
    std::unique_lock selectionGuard(m_prepareForSelectionLock, std::try_to_lock);
    if (!selectionGuard.owns_lock())
        return;
    QList<std::shared_ptr<QBPDFFont>> fonts;
    {
        // Not in the middle of a parse or of the queries that read the text model.
        std::lock_guard parsing(m_parseLock);
        std::lock_guard guard(m_pageLock);
        m_pageBaselines.clear();
        m_pageTextBlobs.clear();
        m_pageAttributedString = std::make_shared<QBPDFAttributedString>();
        m_cacheCost = 0;
        m_preparedForSearch = false;
        m_preparedForSelection = false;
        fonts = m_pageFonts.values();
    }
    if (const auto document = pageDocument())
        document->removeFonts(fonts);
}

void QBPDFPage::measureGlyphAdvances()
{
    // Runs outside the page lock (the selection lock keeps other preparations out); the list
    // is a copy, and only the blobs' own advances change.
    const QList<std::shared_ptr<QBPDFTextBlob>> blobs = pageTextBlobs();
    FontRunLookup fonts(*this);
    for (const auto &blob : blobs) {
        if (!blob->string().isEmpty())
            QBPDFGlyphAdvances::measureTextBlob(*blob, fonts.fontNamed(blob->gstate().Tfont()).get());
    }
    QBPDFTextBlob::placeContinuations(blobs);
}

void QBPDFPage::dropLinesOutsideCropBox()
{
    // Page text space starts at the crop box's corner; the box is turned with the page, so
    // that on a quarter-turned page the lines along its longer side stay.
    if (hasCropBox())
        m_pageBaselines = baselinesWithinRects({pageBounds()});
}

void QBPDFPage::setParagraphStyles()
{
    // Each line lower than the one before gets the space between them: free space above it,
    // or, where the lines touch or overlap, a tighter line height.
    std::vector<QBPDFAttributedString::StyledRange> styles;
    double previousMinY = std::numeric_limits<double>::infinity();
    double previousHeight = 0;
    FontRunLookup fonts(*this);
    for (const auto &line : std::as_const(m_pageBaselines)) {
        const QRectF rect = line->rectForClearing();
        const double minY = rect.y();
        const double height = rect.height();
        if (previousHeight != 0 && minY < previousMinY) {
            QBPDFParagraphStyle style;
            const double spacing = previousMinY - minY - height;
            if (spacing > 0) {
                style.paragraphSpacingBefore = spacing;
            } else {
                const auto font = line->blobs().isEmpty() ? nullptr : fonts.fontNamed(line->blobs().first()->gstate().Tfont());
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
    m_pageAttributedString->setParagraphStyles(styles);
}
