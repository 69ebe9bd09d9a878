#include "text/PageTextBuilder.h"

#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/RightToLeftText.h"
#include "text/TextTurn.h"
#include "text/WordSpacing.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A blob and the way up it is read; text without height takes the way of the text shown before
// it, on whose line it usually lies.
struct Placed
{
    std::shared_ptr<QBPDFTextBlob> blob;
    bool upsideDown;
};
using PlacedBlobs = std::vector<Placed>;

// A run of sorted blobs that lie level, a line to be, and where it lies across the page's lines.
struct LineRun
{
    PlacedBlobs::const_iterator first;
    PlacedBlobs::const_iterator last;
    double across;
};

std::vector<LineRun> lineRuns(PlacedBlobs::const_iterator first, PlacedBlobs::const_iterator last, double firstLines)
{
    std::vector<LineRun> runs;
    for (auto start = first; start != last;) {
        auto end = std::next(start);
        while (end != last && qbpdf::TextTurn::level(*std::prev(end)->blob, *end->blob))
            ++end;
        runs.push_back({start, end, firstLines * qbpdf::TextTurn::lineAcross(*start->blob, qbpdf::TextTurn::Turn::Upright)});
        start = end;
    }
    return runs;
}

} // namespace

void qbpdf::PageTextBuilder::sortIntoReadingOrder(Blobs &blobs)
{
    using namespace qbpdf::TextTurn;
    PlacedBlobs placed;
    placed.reserve(size_t(blobs.size()));
    bool upsideDown = false;
    for (const auto &blob : blobs) {
        if (blob->height() != 0)
            upsideDown = readsUpsideDown(*blob);
        placed.push_back({blob, upsideDown});
    }
    const bool pageUpsideDown = mostlyUpsideDown(blobs);
    std::stable_sort(placed.begin(), placed.end(), [pageUpsideDown](const Placed &left, const Placed &right) {
        return readingOrder(*left.blob, left.upsideDown, *right.blob, right.upsideDown, pageUpsideDown) < 0;
    });
    // Upright text the other way up goes between the page's own lines, each of its lines whole
    // where it lies across the page; level with a line of the page's own way, after it.
    const auto otherWay = std::find_if(placed.cbegin(), placed.cend(), [pageUpsideDown](const Placed &entry) {
        return entry.upsideDown != pageUpsideDown || turnOf(*entry.blob) != Turn::Upright;
    });
    const auto turned = std::find_if(otherWay, placed.cend(),
                                     [](const Placed &entry) { return turnOf(*entry.blob) != Turn::Upright; });
    const double firstLines = pageUpsideDown ? -1 : 1;
    const std::vector<LineRun> own = lineRuns(placed.cbegin(), otherWay, firstLines);
    const std::vector<LineRun> other = lineRuns(otherWay, turned, firstLines);
    std::vector<LineRun> lines;
    std::merge(own.cbegin(), own.cend(), other.cbegin(), other.cend(), std::back_inserter(lines),
               [](const LineRun &left, const LineRun &right) { return left.across > right.across; });
    Blobs sorted;
    sorted.reserve(blobs.size());
    for (const LineRun &line : lines) {
        for (auto entry = line.first; entry != line.last; ++entry)
            sorted.append(entry->blob);
    }
    for (auto entry = turned; entry != placed.cend(); ++entry)
        sorted.append(entry->blob);
    blobs = sorted;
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
    using namespace qbpdf::TextTurn;
    const double gap = readingAlong(blob, turnOf(blob), readsBackwards(blob)) - qbpdf::WordSpacing::glyphsEnd(earlier);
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
    // The blobs of the line that added text, by their text, with where it starts: a text drawn a
    // second time a run at a time (each glyph shown alone) repeats blobs further back than the
    // last one.
    QHash<QString, QList<std::pair<const QBPDFTextBlob *, qsizetype>>> shownOnLine;
    const auto repeated = [&](const QBPDFTextBlob &blob) -> std::optional<qsizetype> {
        if (lastWithText && qbpdf::WordSpacing::repeats(blob, *lastWithText))
            return lastTextStart;
        for (const auto &[earlier, at] : shownOnLine.value(blob.string())) {
            if (qbpdf::WordSpacing::repeats(blob, *earlier))
                return at;
        }
        return std::nullopt;
    };
    for (qsizetype i = 0; i < sortedBlobs.size(); ++i) {
        const auto &blob = sortedBlobs[i];
        qsizetype start = text.length();
        const std::optional<qsizetype> repeatStart = blob->string().isEmpty() ? std::nullopt : repeated(*blob);
        const bool repeat = repeatStart.has_value();
        // Repeating a blob before the last one, it holds that blob's characters only.
        const bool repeatsFurtherBack = repeat && *repeatStart != lastTextStart;
        if (repeat) {
            start = *repeatStart;
        } else if (!blob->string().isEmpty()) {
            if (lastWithText && apartOnPage(*lastWithText, *blob, spaceWidthOf)) {
                text.append(u" "_s);
                const qbpdf::Range before = line.last()->rangeInPageString();
                line.last()->setRangeInPageString({before.location, before.length + 1});
                ++start;
            }
            // Mirrored leftward text shows its characters from its right end on, already in
            // reading order; text turned upside down shows them as upright text does.
            const bool mirrored = blob->runsLeftward() && !qbpdf::TextTurn::readsUpsideDown(*blob);
            text.append(mirrored ? blob->string() : qbpdf::RightToLeftText::readingOrder(blob->string()), attributesOf(*blob));
            lastWithText = blob.get();
            lastTextStart = start;
            shownOnLine[blob->string()].append({blob.get(), start});
        }
        line.append(blob);
        const qsizetype length = repeatsFurtherBack ? blob->string().size() : text.length() - start;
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
        shownOnLine.clear();
        blob->setRangeInPageString({start, length + (repeatsFurtherBack ? 0 : 1)});
        // The line feed goes to the blob whose text ends the line.
        if (repeatsFurtherBack && line.isEmpty() && lines.baselines.last()->blobs().size() > 1) {
            const auto &blobs = lines.baselines.last()->blobs();
            const auto holder = std::find_if(blobs.crbegin(), blobs.crend(), [&](const auto &candidate) {
                return candidate->rangeInPageString().end() == text.length() - 1;
            });
            if (holder != blobs.crend())
                (*holder)->setRangeInPageString({(*holder)->rangeInPageString().location, (*holder)->rangeInPageString().length + 1});
        }
    }
    return lines;
}
