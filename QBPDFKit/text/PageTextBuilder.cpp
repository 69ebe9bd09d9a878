#include "text/PageTextBuilder.h"

#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/RightToLeftText.h"
#include "text/TextTurn.h"
#include "text/WordSpacing.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void qbpdf::PageTextBuilder::sortIntoReadingOrder(Blobs &blobs)
{
    const bool upsideDown = qbpdf::TextTurn::mostlyUpsideDown(blobs);
    std::stable_sort(blobs.begin(), blobs.end(), [upsideDown](const auto &left, const auto &right) {
        return qbpdf::TextTurn::readingOrder(*left, *right, upsideDown) < 0;
    });
}

namespace {

bool isBlank(QChar character)
{
    return character.isSpace();
}

// Whether a space goes between `earlier`, the last run with text on the line, and `blob`.
bool apartOnPage(const QBPDFTextBlob &earlier, const QBPDFTextBlob &blob,
                 const qbpdf::PageTextBuilder::SpaceWidthOfBlob &spaceWidthOf)
{
    if (!spaceWidthOf || earlier.width() <= 0 || blob.width() <= 0 || isBlank(earlier.string().back())
        || isBlank(blob.string().front()))
        return false;
    // Along the line, which runs up or down the page for turned text and vertical writing.
    const double gap = qbpdf::TextTurn::readingAlong(blob, qbpdf::TextTurn::turnOf(blob)) - qbpdf::WordSpacing::glyphsEnd(earlier);
    return qbpdf::WordSpacing::separatesWords(gap, std::max(spaceWidthOf(earlier), spaceWidthOf(blob)));
}

}

qbpdf::PageTextBuilder::Lines qbpdf::PageTextBuilder::buildLines(const Blobs &sortedBlobs,
                                                              const AttributesOfBlob &attributesOf,
                                                              const SpaceWidthOfBlob &spaceWidthOf)
{
    Lines lines{std::make_shared<qbpdf::AttributedString>(), {}};
    qbpdf::AttributedString &text = *lines.pageText;
    Blobs line;
    qsizetype lineStart = 0;
    // The last blob on the line that added text, and where its text starts.
    const QBPDFTextBlob *lastWithText = nullptr;
    qsizetype lastTextStart = 0;
    for (qsizetype i = 0; i < sortedBlobs.size(); ++i) {
        const auto &blob = sortedBlobs[i];
        qsizetype start = text.length();
        const bool repeat = lastWithText && qbpdf::WordSpacing::repeats(*blob, *lastWithText);
        if (repeat) {
            start = lastTextStart;
        } else if (!blob->string().isEmpty()) {
            if (lastWithText && apartOnPage(*lastWithText, *blob, spaceWidthOf)) {
                text.append(u" "_s);
                const qbpdf::Range before = line.last()->rangeInPageString();
                line.last()->setRangeInPageString({before.location, before.length + 1});
                ++start;
            }
            // Leftward text shows its characters from its right end on, already in reading order.
            text.append(blob->runsLeftward() ? blob->string() : qbpdf::RightToLeftText::readingOrder(blob->string()),
                        attributesOf(*blob));
            lastWithText = blob.get();
            lastTextStart = start;
        }
        line.append(blob);
        const qsizetype length = text.length() - start;
        const bool lineGoesOn = i + 1 < sortedBlobs.size() && sortedBlobs[i + 1]->onSameLineAs(*blob);
        if (lineGoesOn) {
            blob->setRangeInPageString({start, length});
            continue;
        }
        text.append(u"\n"_s);
        lines.baselines.append(QBPDFBaseline::baselineWithBlobs(line, {lineStart, text.length() - lineStart}));
        line.clear();
        lineStart = text.length();
        lastWithText = nullptr;
        blob->setRangeInPageString({start, length + 1});
    }
    return lines;
}
