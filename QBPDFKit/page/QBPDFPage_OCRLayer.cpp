/*
 * Tells invisible text from visible text and draws the invisible part as a PDF of its own. Both
 * public methods walk the page's baselines and their blobs and put the same test to each blob. The
 * drawing needs the page prepared for selection first, then goes word by word, and the finished
 * bytes are kept for the next call.
 */
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "platform/PlatformPDFContext.h"
#include "text/AttributedString.h"

#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QPaintDevice>

namespace {

constexpr quint8 kInvisibleTextMode = 3;

bool isInvisible(const QBPDFTextBlob &blob)
{
    return blob.gstate().ca() == 0 || blob.gstate().Tmode() == kInvisibleTextMode || blob.string().isEmpty();
}

// The blob's text cut into words: each piece runs up to and including the next space, the
// last to the end; ranges in the page text.
QList<qbpdf::Range> wordRanges(const QString &pageText, qbpdf::Range blobRange)
{
    QList<qbpdf::Range> pieces;
    // The range may reach past the page text, so both ends are clamped; a blob wholly outside
    // gives no pieces.
    const qsizetype end = std::min(blobRange.end(), pageText.size());
    qsizetype start = std::min(blobRange.location, end);
    while (start < end) {
        const qsizetype space = pageText.indexOf(u' ', start);
        // The search runs over the whole page text, so a space beyond the blob must not count. For
        // "ab cd" with range {0, 5} the pieces are {0, 3} and {3, 2}.
        const qsizetype pieceEnd = space >= 0 && space < end ? space + 1 : end;
        pieces.append({start, pieceEnd - start});
        start = pieceEnd;
    }
    return pieces;
}

// Draws the blob's words, each at the place of its own first glyph; y up in page text space.
void drawBlob(QPainter &painter, const QBPDFTextBlob &blob, const qbpdf::AttributedString &pageText, double pageHeight)
{
    painter.save();
    for (const qbpdf::Range piece : wordRanges(pageText.string(), blob.rangeInPageString())) {
        const QRectF rect = blob.rectForRangeInPageString(piece);
        const std::optional<qbpdf::PlatformFont> font = pageText.attributesAt(piece.location).font;
        // Page space has y going up, so rect.y() is the lower edge and the descent lifts it to the
        // baseline. QPainter has y going down, hence the subtraction below: height 800, edge 100
        // and descent 3 draw at 697.
        const double baseline = rect.y() + (font ? font->descent() : 0);
        if (font)
            painter.setFont(font->font());
        painter.drawText(QPointF(rect.x(), pageHeight - baseline), pageText.string().mid(piece.location, piece.length));
    }
    painter.restore();
}

} // namespace

// True unless a visible blob reaches the range, so a range without any text gives true as well.
// The early exits rely on baselines and blobs coming in the order of the page string.
bool QBPDFPage::isOCRTextInRange(qbpdf::Range range)
{
    const qsizetype end = range.end();
    for (const auto &baseline : pageBaselines()) {
        if (baseline->rangeInPageString().location >= end)
            return true;
        for (const auto &blob : baseline->blobs()) {
            const qbpdf::Range own = blob->rangeInPageString();
            if (own.location >= end)
                break;
            if (own.end() >= range.location && !isInvisible(*blob))
                return false;
        }
    }
    return true;
}

QByteArray QBPDFPage::pdfDataForOCRLayer()
{
    // An empty result does not count as cached, so such a page is drawn again on each call.
    if (const QByteArray cached = ocrPDFData(); !cached.isEmpty())
        return cached;
    qbpdf::PlatformPDFContext context;
    QPainter &painter = context.beginPage(mediaBox());
    painter.setPen(QColor::fromRgbF(0, 0, 0.75, 1));
    prepareForSelection();
    const auto pageText = d->richPageString();
    // The flip to y down must use the height of the surface being drawn on; the media box stands
    // in when the painter has no device.
    const double pageHeight = painter.device() ? painter.device()->height() : mediaBox().height();
    for (const auto &baseline : pageBaselines()) {
        for (const auto &blob : baseline->blobs()) {
            if (isInvisible(*blob))
                drawBlob(painter, *blob, *pageText, pageHeight);
        }
    }
    context.endPage();
    const QByteArray data = context.close();
    setOcrPDFData(data);
    return data;
}
