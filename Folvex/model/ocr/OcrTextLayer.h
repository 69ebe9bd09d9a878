#pragma once

#include "model/commands/PageArtifactCommands.h"
#include "services/ocr/OcrZoneReader.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QTransform>
#include <memory>
#include <optional>

class QBPDFImprint;
class RZPDFPage;

// The invisible text layer recognition gives a page: each recognised line drawn in Helvetica in
// text render mode 3 (neither filled nor stroked) at its place on the scan, so that the text is
// found, selected and copied where the scan shows it while the page looks as before. The layer
// joins the page's own content, so the page keeps its pictures, page objects, links, fields and
// outline entries. Main thread, except layerPDF, layer, readFrameSize and levelled (any thread,
// needs a QGuiApplication).
class OcrTextLayer
{
public:
    // A one-page PDF of `pageSize` (the page upright, origin at the bottom left) drawing `lines`
    // invisibly; characters outside WinAnsi become "?".
    static QByteArray layerPDF(QSizeF pageSize, const QList<OcrTextLine> &lines);
    // The layer of `lines` read in a frame of `frameSize`, built and its content read, so that
    // putting it on a page is all that is left for the main thread; none without lines.
    static std::shared_ptr<QBPDFImprint> layer(QSizeF frameSize, const QList<OcrTextLine> &lines);
    // The size of the frame the helper read a page shown at `shownSize` in, turned by `turn`
    // degrees counter-clockwise (quarter turns).
    static QSizeF readFrameSize(QSizeF shownSize, qint64 turn);
    // Puts the layer (built by layer() for the frame of `turn`) on the page in place of any
    // invisible text and earlier layer it had, as an engine edit the caller's undo step takes in;
    // none puts no layer and only takes the earlier ones out. Its lines were read from the page as
    // shown (its own rotation applied) and then turned by `turn` degrees counter-clockwise
    // (quarter turns). False when the page has no engine page or cannot be edited.
    static bool apply(RZPDFPage &page, const std::shared_ptr<QBPDFImprint> &layer, qint64 turn = 0);
    // From the frame the helper read the page in (the page as shown, turned by `turn` degrees
    // counter-clockwise, origin at the bottom left) to the page's space; none without an engine page.
    static std::optional<QTransform> readToPage(const RZPDFPage &page, qint64 turn);
    // The lines of a page shown at `shownSize`, each moved level to where levelling the page's
    // content by `skew` degrees (QBPDFPage::deskew, done or to come) takes the middle of what it
    // covers: the levelling turns the content about the middle of the page as shown.
    static QList<OcrTextLine> levelled(QSizeF shownSize, QList<OcrTextLine> lines, double skew);
    // How many layers apply() left on the page (0 without an engine page).
    static qsizetype layerCount(RZPDFPage &page);
    // Takes the page's layers out of its content, as an engine edit the caller's undo step takes
    // in: whether there was one; none when the page cannot be edited.
    static std::optional<bool> remove(RZPDFPage &page);
    // Removes the layers of the pages as one undo step "Remove OCR Layer"; pages without one
    // are passed over. Refused when the document may not be changed.
    static PageArtifactCommands::Started removalRun(const std::shared_ptr<RZPDFDocument> &document,
                                                    const QList<qsizetype> &pages);
};
