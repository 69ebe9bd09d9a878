/*
 * Puts a page's text blobs into reading order and, from blobs so sorted, joins their strings into
 * one page text split into baselines, recording where each blob and line lies in it.
 */
#include "text/QBPDFPageTextBuilder.h"

#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <algorithm>

using namespace Qt::StringLiterals;

void QBPDFPageTextBuilder::sortIntoReadingOrder(Blobs &blobs)
{
    // Stable, so blobs that compare as equal keep the order they came in.
    std::stable_sort(blobs.begin(), blobs.end(),
                     [](const auto &left, const auto &right) { return left->compare(*right) < 0; });
}

QBPDFPageTextBuilder::Lines QBPDFPageTextBuilder::buildLines(const Blobs &sortedBlobs,
                                                              const AttributesOfBlob &attributesOf)
{
    Lines lines{std::make_shared<QBPDFAttributedString>(), {}};
    QBPDFAttributedString &text = *lines.pageText;
    Blobs line;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < sortedBlobs.size(); ++i) {
        const auto &blob = sortedBlobs[i];
        const qsizetype start = text.length();
        line.append(blob);
        if (!blob->string().isEmpty())
            text.append(blob->string(), attributesOf(*blob));
        const qsizetype length = text.length() - start;
        // Only neighbours are compared, so unsorted blobs would break a line apart; the last blob
        // always ends its line.
        const bool lineGoesOn = i + 1 < sortedBlobs.size() && sortedBlobs[i + 1]->onSameLineAs(*blob);
        if (lineGoesOn) {
            blob->setRangeInPageString({start, length});
            continue;
        }
        text.append(u"\n"_s);
        lines.baselines.append(QBPDFBaseline::baselineWithBlobs(line, {lineStart, text.length() - lineStart}));
        line.clear();
        lineStart = text.length();
        // The blob that ends a line also covers its line feed: "ab" and "cd" on the first line get
        // {0, 2} and {2, 3}, the line {0, 5}.
        blob->setRangeInPageString({start, length + 1});
    }
    return lines;
}
