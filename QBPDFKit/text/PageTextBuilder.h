#pragma once

#include "text/AttributedString.h"

#include <QList>
#include <functional>
#include <memory>

class QBPDFBaseline;
class QBPDFTextBlob;

namespace qbpdf {
// Turns a page's text blobs into its text model: the blobs in reading order, the page text
// with one line per run of blobs on one line, and a baseline per line. Pure functions over
// the blobs they are given; the caller guards the blobs. Both steps are O(n log n) in the
// number of blobs.
class PageTextBuilder
{
public:
    using Blobs = QList<std::shared_ptr<QBPDFTextBlob>>;
    using Baselines = QList<std::shared_ptr<QBPDFBaseline>>;
    // The character attributes of a blob that has text.
    using AttributesOfBlob = std::function<TextAttributes(const QBPDFTextBlob &)>;
    // How wide a word space of a blob's font is on the page.
    using SpaceWidthOfBlob = std::function<double(const QBPDFTextBlob &)>;

    struct Lines
    {
        std::shared_ptr<AttributedString> pageText;
        Baselines baselines;
    };

    // Higher lines first, each along its reading direction, content order at one place; on a
    // page whose text is mostly upside down, lower lines first (TextTurn::readingOrder). Lines
    // of upright text the other way up go whole between the page's own. The blob order is not
    // a strict weak order, so the sort is a stable merge sort.
    static void sortIntoReadingOrder(Blobs &blobs);

    // Walks the sorted blobs: a line goes on while each blob is on the line of the one before
    // it. Every line ends in one line feed, held by its last blob's range and its baseline's
    // range; the lines' ranges follow each other over the whole page text. Sets each blob's
    // range in the page text.
    //
    // Runs on a line that the page shows apart (a gap wider than a part of the larger word
    // space, without a blank of their own at the gap) get a space between them, held by the
    // range of the blob before it. A blob that repeats the one before it at the same place
    // (text drawn twice for a bold look) adds no characters: it shares that blob's range (and
    // holds the line feed when it ends the line). Without `spaceWidthOf`, or where the blobs
    // have no widths yet, runs follow each other directly. Right-to-left script in a run shown
    // left to right goes into the page text in reading order.
    static Lines buildLines(const Blobs &sortedBlobs, const AttributesOfBlob &attributesOf,
                            const SpaceWidthOfBlob &spaceWidthOf = {});
};
} // namespace qbpdf
