#include "page/QBPDFPage.h"

#include "fonts/QBPDFFont.h"
#include "platform/QBPDFException.h"
#include "platform/QBPDFLog.h"
#include "text/QBPDFGlyphAdvances.h"
#include "text/QBPDFTextBlob.h"

namespace {

void logPreparationFailure(const QString &reason, const QString &page)
{
    QBPDFLog(QStringLiteral("Caught exception \"%1\" while trying to prepare for selection on page %2").arg(reason, page));
}

}

void QBPDFPage::prepareForSelection()
{
    std::lock_guard selectionGuard(m_prepareForSelectionLock);
    if (m_preparedForSelection)
        return;
    try {
        prepareForSearch();
        measureGlyphAdvances();
        // Dropping the lines outside the crop box, the column analysis and the paragraph
        // styles belong here, under the page lock; the lines keep the reading order of search
        // preparation until they are built.
    } catch (const QBPDFNamedException &exception) {
        logPreparationFailure(exception.reason(), description());
    } catch (const std::exception &exception) {
        logPreparationFailure(QString::fromUtf8(exception.what()), description());
    }
    // Also after a failure: the page counts as prepared with whatever text model was built.
    m_preparedForSelection = true;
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
