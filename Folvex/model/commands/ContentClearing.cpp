#include "model/commands/ContentClearing.h"

#include "model/commands/ContentEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QHash>
#include <QSet>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

qbpdf::Range intersection(qbpdf::Range a, qbpdf::Range b)
{
    const qsizetype start = std::max(a.location, b.location);
    const qsizetype end = std::min(a.end(), b.end());
    return end > start ? qbpdf::Range{start, end - start} : qbpdf::Range{start, 0};
}

// The lines from `first` to `last` of the page text, lowered by one once when the end is the
// text's final line feed.
QList<std::shared_ptr<QBPDFBaseline>> linesOfRange(QBPDFPage &pdfPage, qsizetype &first, qsizetype &last)
{
    auto lines = pdfPage.baselinesFromCharPosition(first, last);
    if (!lines && pdfPage.pageString().endsWith(u'\n') && first > 0) {
        --first;
        --last;
        lines = pdfPage.baselinesFromCharPosition(first, last);
    }
    if (!lines || lines->isEmpty()) {
        QBLogging::write(u"Unable to locate baslines. Fail rather than crash."_s);
        return {};
    }
    return *lines;
}

// Characters to find again after their runs were drawn anew, each by what it shows and where:
// boxes in cells of a grid keyed by character, and each line's area.
struct PlacedCharacters
{
    QHash<quint64, QList<QRectF>> boxes;
    QList<QRectF> areas;
    // The characters in order, and the box of the first.
    QString text;
    QRectF first;

    static quint64 cell(QChar character, QPointF point, int dx = 0, int dy = 0)
    {
        constexpr double size = 8;
        const auto index = [](double value, int shift) { return quint64(qint64(std::floor(value / size)) + shift) & 0xFFFFFF; };
        return quint64(character.unicode()) << 48 | index(point.x(), dx) << 24 | index(point.y(), dy);
    }

    bool holds(QChar character, QPointF centre) const
    {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const QList<QRectF> candidates = boxes.value(cell(character, centre, dx, dy));
                if (std::any_of(candidates.cbegin(), candidates.cend(), [&](const QRectF &box) { return box.contains(centre); }))
                    return true;
            }
        }
        return false;
    }
};

PlacedCharacters placedCharacters(const QString &pageString, const QList<ContentClearing::LinePiece> &pieces)
{
    PlacedCharacters placed;
    for (const auto &[line, piece] : pieces) {
        for (qsizetype at = piece.location; at < piece.end(); ++at) {
            const QRectF box = line->rectForRangeInPageString({at, 1});
            if (pageString.at(at) != u'\n' && !box.isNull()) {
                placed.boxes[PlacedCharacters::cell(pageString.at(at), box.center())].append(box);
                placed.first = placed.text.isEmpty() ? box : placed.first;
                placed.text += pageString.at(at);
            }
        }
        placed.areas.append(line->rectForRangeInPageString(piece));
    }
    return placed;
}

// The pieces of the lines now on the page that show the characters: a character's index may
// move when its run is drawn anew, as the lines are then read again, so each one is found by its
// place and its text.
QList<ContentClearing::LinePiece> piecesShowing(QBPDFPage &pdfPage, const PlacedCharacters &placed)
{
    pdfPage.prepareForSelection();
    const QString pageString = pdfPage.pageString();
    QList<ContentClearing::LinePiece> pieces;
    for (const auto &line : pdfPage.baselinesWithinRects(placed.areas)) {
        if (std::any_of(pieces.cbegin(), pieces.cend(), [&](const auto &piece) { return piece.first == line; }))
            continue;
        const qbpdf::Range range = line->rangeInPageString();
        qsizetype first = -1, end = -1;
        for (qsizetype at = range.location; at < range.end(); ++at) {
            if (placed.holds(pageString.at(at), line->rectForRangeInPageString({at, 1}).center())) {
                first = first < 0 ? at : first;
                end = at + 1;
            }
        }
        if (first >= 0)
            pieces.append({line, {first, end - first}});
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const auto &a, const auto &b) { return a.second.location < b.second.location; });
    return pieces;
}

// Whether every run showing characters of the pieces shows no others but white space (the space
// a reading puts before a run counts in it): clearing a run takes all its characters.
bool drawnAlone(const QString &pageString, const QList<ContentClearing::LinePiece> &pieces)
{
    const auto blank = [&](qsizetype from, qsizetype to) {
        return QStringView(pageString).mid(from, std::max<qsizetype>(0, to - from)).trimmed().isEmpty();
    };
    return !pieces.isEmpty() && std::all_of(pieces.cbegin(), pieces.cend(), [&](const auto &piece) {
        const auto &[line, range] = piece;
        return std::all_of(line->blobs().cbegin(), line->blobs().cend(), [&](const auto &blob) {
            const qbpdf::Range run = blob->rangeInPageString();
            const bool shares = run.location < range.end() && range.location < run.end();
            return !shares || (blank(run.location, range.location) && blank(range.end(), run.end()));
        });
    });
}

bool inContentOrder(const qbpdf::ContentEdit &a, const qbpdf::ContentEdit &b)
{
    if (a.contentObject != b.contentObject)
        return std::less<>()(a.contentObject.get(), b.contentObject.get());
    return a.range.location > b.range.location;
}

using PiecesOfRanges = QList<QList<ContentClearing::LinePiece>>;

// Draws the characters `find` names, each with an operator of its own: `find` is asked once in
// the page read for rewriting and once in the content so rewritten, whose pieces it answers.
std::optional<PiecesOfRanges> drawAlone(RZPDFPage &page, ContentEditRecord &record,
                                        const std::function<PiecesOfRanges()> &find)
{
    const auto pdfPage = page.pdfPage();
    pdfPage->resetContent();
    pdfPage->setRewritesDictionary(QMap<quint64, QByteArray>());
    const PiecesOfRanges found = find();
    const auto rewrites = pdfPage->rewritesDictionary().value_or(qbpdf::BlobRewrites());
    pdfPage->setRewritesDictionary(std::nullopt);
    // One change a range: a run holding characters of two ranges is drawn anew once.
    QList<ContentClearing::Change> changes;
    for (const auto &pieces : found) {
        ContentClearing::Change &change = changes.emplace_back();
        for (const auto &[line, piece] : pieces) {
            // A run without a rewrite keeps its bytes: clearing it whole is still exact.
            for (const auto &edit : line->contentForClearingRange(piece, &rewrites)) {
                if (edit.replacement)
                    change.edits.append(edit);
            }
        }
    }
    if (!ContentClearing::applyChanges(page, record, changes))
        return std::nullopt;
    return find();
}

// The pieces grown to take the whole of every run that shows one of their characters, with
// no blank at their ends: once every code is drawn alone, a run showing more than one character
// is a single glyph (a ligature), which cannot be parted.
QList<ContentClearing::LinePiece> wholeGlyphs(const QString &pageString, const QList<ContentClearing::LinePiece> &pieces)
{
    QList<ContentClearing::LinePiece> grown;
    for (const auto &[line, piece] : pieces) {
        qsizetype first = piece.location, end = piece.end();
        for (const auto &blob : line->blobs()) {
            const qbpdf::Range run = blob->rangeInPageString();
            if (run.location < piece.end() && piece.location < run.end()) {
                first = std::min(first, run.location);
                end = std::max(end, run.end());
            }
        }
        while (end > first && pageString.at(end - 1).isSpace())
            --end;
        while (first < end && pageString.at(first).isSpace())
            ++first;
        grown.append({line, {first, end - first}});
    }
    return grown;
}

// The piece of a line now on the page that shows the characters' text starting within a
// character's width of where the first of them was: a run drawn anew can be read a little apart
// from where it was read before, each of its characters then just outside its old box.
QList<ContentClearing::LinePiece> pieceNear(QBPDFPage &pdfPage, const PlacedCharacters &placed)
{
    if (placed.text.isEmpty())
        return {};
    const QString pageString = pdfPage.pageString();
    for (const auto &line : pdfPage.baselinesWithinRects(placed.areas)) {
        const qbpdf::Range range = line->rangeInPageString();
        const QStringView text = QStringView(pageString).mid(range.location, range.length);
        for (qsizetype at = text.indexOf(placed.text); at >= 0; at = text.indexOf(placed.text, at + 1)) {
            const QRectF box = line->rectForRangeInPageString({range.location + at, 1});
            if (QLineF(box.center(), placed.first.center()).length() <= placed.first.width() + box.width())
                return {{line, {range.location + at, placed.text.size()}}};
        }
    }
    return {};
}

// The pieces of the page's lines showing characters of `text` (whatever their case) whose middle
// lies inside the box.
QList<ContentClearing::LinePiece> piecesLeft(QBPDFPage &pdfPage, const ContentClearing::Cleared &place)
{
    const QString pageString = pdfPage.pageString();
    QList<ContentClearing::LinePiece> pieces;
    for (const auto &line : pdfPage.baselinesWithinRects({place.box})) {
        const qbpdf::Range range = line->rangeInPageString();
        qsizetype first = -1;
        const auto close = [&](qsizetype end) {
            if (first >= 0)
                pieces.append({line, {first, end - first}});
            first = -1;
        };
        for (qsizetype at = range.location; at < range.end(); ++at) {
            const QChar character = pageString.at(at);
            const bool left = !character.isSpace() && place.text.contains(character, Qt::CaseInsensitive)
                              && place.box.contains(line->rectForRangeInPageString({at, 1}).center());
            if (left && first < 0)
                first = at;
            else if (!left)
                close(at);
        }
        close(range.end());
    }
    return pieces;
}

// Whether the resources, or those of a form they hold, draw the form with that number.
bool drawsForm(const std::shared_ptr<QBPDFObjectDictionary> &resources, quint32 number, QSet<quint32> &visited)
{
    const auto xObjects = resources ? resources->dictionaryFor(u"XObject"_s) : nullptr;
    if (!xObjects)
        return false;
    for (const QBPDFObjectPtr &entry : xObjects->dictionaryValue()) {
        const QBPDFObjectPtr value = entry ? entry->resolvedObject() : nullptr;
        const auto stream = value ? value->asStream() : nullptr;
        if (!stream || stream->objectNumber() == 0)
            continue;
        if (stream->objectNumber() == number)
            return true;
        if (!visited.contains(stream->objectNumber())) {
            visited.insert(stream->objectNumber());
            if (drawsForm(stream->dictionaryFor(u"Resources"_s), number, visited))
                return true;
        }
    }
    return false;
}

// The numbers of the forms among the edits' streams that another page of the document draws too.
QSet<quint32> sharedForms(RZPDFPage &page, const QList<qbpdf::ContentEdit> &edits)
{
    QSet<quint32> shared;
    const auto document = page.document();
    const auto pdfPage = page.pdfPage();
    if (!document || !pdfPage)
        return shared;
    QSet<quint32> checked;
    for (const qbpdf::ContentEdit &edit : edits) {
        const auto &stream = edit.contentObject;
        const auto subtype = stream ? stream->nameFor(u"Subtype"_s) : nullptr;
        if (!subtype || subtype->stringValue() != u"Form"_s || stream->objectNumber() == 0
            || checked.contains(stream->objectNumber()))
            continue;
        checked.insert(stream->objectNumber());
        for (qint64 index = 0; index < document->pageCount(); ++index) {
            const auto other = document->pageAtIndex(index);
            const auto otherPage = other ? other->pdfPage() : nullptr;
            if (!otherPage || otherPage == pdfPage)
                continue;
            const auto resources = otherPage->pageDictionary()->objectFromAncestorsForKey(u"Resources"_s);
            QSet<quint32> visited;
            if (drawsForm(resources ? resources->resolvedDictionary() : nullptr, stream->objectNumber(), visited)) {
                shared.insert(stream->objectNumber());
                break;
            }
        }
    }
    return shared;
}

} // namespace

namespace ContentOrder {
void sort(QList<qbpdf::ContentEdit> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), inContentOrder);
}
} // namespace ContentOrder

QList<ContentClearing::LinePiece> ContentClearing::linePieces(QBPDFPage &pdfPage, const std::optional<QRectF> &rect,
                                                             qbpdf::Range chars)
{
    pdfPage.prepareForSelection();
    QList<LinePiece> pieces;
    if (rect) {
        for (const auto &line : pdfPage.baselinesWithinRects({*rect})) {
            const qbpdf::Range inside = line->charRangeWithinRect(*rect);
            if (inside.location != QBPDFTextBlob::notFound && inside.length > 0)
                pieces.append({line, inside});
        }
        return pieces;
    }
    const qsizetype length = pdfPage.pageString().size();
    if (length == 0 || chars.length <= 0)
        return pieces;
    // A selection past the end of the text ends at its last character.
    qsizetype first = std::clamp<qsizetype>(chars.location, 0, length - 1);
    qsizetype last = std::clamp<qsizetype>(chars.end() - 1, first, length - 1);
    for (const auto &line : linesOfRange(pdfPage, first, last)) {
        const qbpdf::Range piece = intersection(line->rangeInPageString(), {first, last - first + 1});
        if (piece.length > 0)
            pieces.append({line, piece});
    }
    return pieces;
}

QList<qbpdf::ContentEdit> ContentClearing::clearingEdits(const QList<LinePiece> &pieces)
{
    QList<qbpdf::ContentEdit> edits;
    for (const auto &[line, piece] : pieces) {
        // Every drawing of a share is cleared with it: a share drawn again over itself (a bold
        // look) is not cleared a second time.
        QSet<std::pair<qsizetype, qsizetype>> cleared;
        for (const auto &blob : line->blobs()) {
            const qbpdf::Range share = intersection(blob->rangeInPageString(), piece);
            if (share.length > 0 && !cleared.contains({share.location, share.length})) {
                cleared.insert({share.location, share.length});
                edits += line->contentForClearingRange(share);
            }
        }
    }
    return edits;
}

bool ContentClearing::applyEdits(RZPDFPage &page, ContentEditRecord &record, QList<qbpdf::ContentEdit> edits,
                                 const std::optional<RZPDFPage::ContentInsertion> &insertion)
{
    return applyChanges(page, record, {Change{std::move(edits), insertion}});
}

bool ContentClearing::applyChanges(RZPDFPage &page, ContentEditRecord &record, const QList<Change> &changes)
{
    // Every edit with the change it belongs to, in content order.
    struct Owned
    {
        qbpdf::ContentEdit edit;
        qsizetype change = 0;
    };
    std::vector<Owned> owned;
    // A form other pages draw too stays as it is, so that no page without a match changes.
    QList<qbpdf::ContentEdit> all;
    for (const Change &change : changes)
        all += change.edits;
    const QSet<quint32> shared = sharedForms(page, all);
    for (qsizetype index = 0; index < changes.size(); ++index) {
        for (const auto &edit : changes.at(index).edits) {
            if (!edit.contentObject || !shared.contains(edit.contentObject->objectNumber()))
                owned.push_back({edit, index});
        }
    }
    std::stable_sort(owned.begin(), owned.end(),
                     [](const Owned &a, const Owned &b) { return inContentOrder(a.edit, b.edit); });
    // A change's content goes in after the last of its edits in that order.
    QHash<qsizetype, size_t> lastEdit;
    for (size_t at = 0; at < owned.size(); ++at)
        lastEdit.insert(owned[at].change, at);
    for (size_t start = 0; start < owned.size();) {
        const auto stream = owned[start].edit.contentObject;
        if (!stream)
            return false;
        QList<qbpdf::Range> ranges;
        QList<RZPDFPage::ContentReplacement> replacements;
        size_t next = start;
        for (; next < owned.size() && owned[next].edit.contentObject == stream; ++next) {
            const qbpdf::ContentEdit &edit = owned[next].edit;
            const bool shared = next > start && owned[next - 1].change != owned[next].change
                                && owned[next - 1].edit.range == edit.range
                                && owned[next - 1].edit.replacement == edit.replacement;
            if (!shared) {
                ranges.append(edit.range);
                replacements.append(edit.replacement.value_or(QByteArray()));
            }
            const auto &insertion = changes.at(owned[next].change).insertion;
            if (insertion && lastEdit.value(owned[next].change) == next) {
                ranges.append({0, 0});
                replacements.append(*insertion);
            }
        }
        ContentEditCommands::saveOriginal(record, *stream);
        if (!page.replaceRanges(ranges, replacements, stream))
            return false;
        start = next;
    }
    if (const auto pdfPage = page.pdfPage(); pdfPage && !owned.empty()) {
        pdfPage->useNewStream();
        pdfPage->resetContent();
    }
    return true;
}

std::optional<QList<ContentClearing::LinePiece>> ContentClearing::drawCharactersAlone(
    RZPDFPage &page, ContentEditRecord &record, const std::optional<QRectF> &rect, qbpdf::Range chars)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return std::nullopt;
    std::function<PiecesOfRanges()> find;
    if (rect) {
        find = [&] { return PiecesOfRanges{linePieces(*pdfPage, rect, chars)}; };
    } else {
        // The characters are chosen in the page's text as read for selection; read for
        // rewriting, its runs can split and its lines join otherwise, so that the same indexes
        // name other characters: they are found there again by what they show and where.
        pdfPage->resetContent();
        const QList<LinePiece> chosen = linePieces(*pdfPage, std::nullopt, chars);
        const PlacedCharacters placed = placedCharacters(pdfPage->pageString(), chosen);
        find = [&, placed] { return PiecesOfRanges{piecesShowing(*pdfPage, placed)}; };
    }
    const auto drawn = drawAlone(page, record, find);
    return drawn ? std::optional(drawn->first()) : std::nullopt;
}

std::optional<QList<QList<ContentClearing::LinePiece>>> ContentClearing::drawRangesAlone(
    RZPDFPage &page, ContentEditRecord &record, const QList<qbpdf::Range> &ranges,
    QList<std::pair<QString, QString>> *beside)
{
    if (beside)
        *beside = QList<std::pair<QString, QString>>(ranges.size());
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return std::nullopt;
    pdfPage->resetContent();
    QList<PlacedCharacters> placed;
    for (const qbpdf::Range range : ranges) {
        const QList<LinePiece> chosen = linePieces(*pdfPage, std::nullopt, range);
        placed.append(placedCharacters(pdfPage->pageString(), chosen));
    }
    // Read for rewriting, a run's first character can stand apart from where selection puts it:
    // the runs holding the rest are drawn anew, which draws it alone too. Only in the content so
    // rewritten must every character be found, each in a run of its own.
    bool rewritten = false;
    const auto find = [&] {
        PiecesOfRanges found;
        for (const PlacedCharacters &characters : std::as_const(placed)) {
            const qsizetype index = found.size();
            QList<LinePiece> pieces = piecesShowing(*pdfPage, characters);
            const QString pageString = pdfPage->pageString();
            const auto whole = [&](const QList<LinePiece> &shown) {
                return characterCount(pageString, shown) >= characters.text.size() && drawnAlone(pageString, shown);
            };
            if (rewritten && !whole(pieces))
                pieces = pieceNear(*pdfPage, characters);
            // A glyph showing a character of the range and one beside it (a ligature) goes whole.
            if (rewritten && !whole(pieces) && !pieces.isEmpty()) {
                const QList<LinePiece> grown = wholeGlyphs(pageString, pieces);
                if (beside && whole(grown)) {
                    const auto between = [&](qsizetype from, qsizetype to) {
                        return pageString.mid(from, std::max<qsizetype>(0, to - from)).remove(u'\n');
                    };
                    (*beside)[index] = {between(grown.first().second.location, pieces.first().second.location),
                                        between(pieces.last().second.end(), grown.last().second.end())};
                }
                pieces = grown;
            }
            found.append(!rewritten || whole(pieces) ? pieces : QList<LinePiece>());
        }
        rewritten = true;
        return found;
    };
    return drawAlone(page, record, find);
}

std::optional<QList<bool>> ContentClearing::clearWhatIsLeft(RZPDFPage &page, ContentEditRecord &record,
                                                             const QList<Cleared> &places)
{
    const auto pdfPage = page.pdfPage();
    if (!pdfPage)
        return std::nullopt;
    const auto find = [&] {
        pdfPage->prepareForSelection();
        PiecesOfRanges found;
        for (const Cleared &place : places)
            found.append(piecesLeft(*pdfPage, place));
        return found;
    };
    QList<bool> clean;
    const PiecesOfRanges left = find();
    if (std::all_of(left.cbegin(), left.cend(), [](const auto &pieces) { return pieces.isEmpty(); }))
        return QList<bool>(places.size(), true);
    // Found again by their places once drawn alone, as their indexes move.
    const auto alone = drawAlone(page, record, find);
    if (!alone)
        return std::nullopt;
    QList<Change> changes;
    for (const auto &pieces : *alone)
        changes.append({clearingEdits(pieces), std::nullopt});
    if (!applyChanges(page, record, changes))
        return std::nullopt;
    for (const auto &pieces : find())
        clean.append(pieces.isEmpty());
    return clean;
}

bool ContentClearing::changesSharedForm(RZPDFPage &page, const QList<qbpdf::ContentEdit> &edits)
{
    return !sharedForms(page, edits).isEmpty();
}

qsizetype ContentClearing::characterCount(const QString &pageString, const QList<LinePiece> &pieces)
{
    qsizetype count = 0;
    for (const auto &[line, piece] : pieces)
        count += pageString.mid(piece.location, piece.length).remove(u'\n').size();
    return count;
}
