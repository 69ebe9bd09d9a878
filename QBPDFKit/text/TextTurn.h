#pragma once

#include <QBPDFKit/support/Range.h>

#include <QList>
#include <QRectF>
#include <memory>

class QBPDFTextBlob;

namespace qbpdf::TextTurn {

// Which way a blob's baseline runs on the page: upright text (either way along x), or text
// turned a quarter so that it runs up or down the page. Lines join blobs of one turn only.
enum class Turn { Upright, Up, Down };

Turn turnOf(const QBPDFTextBlob &blob);
// Where the blob's baseline lies across the lines of its turn: higher lines come first, as y
// does for upright text; text turned up reads its lines from left to right, turned down from
// the right.
double acrossLines(const QBPDFTextBlob &blob, Turn turn);
// The same for the line the blob is on: its baseline without the text rise, so that raised and
// lowered text (superscripts, subscripts) stays on the line of its neighbours.
double lineAcross(const QBPDFTextBlob &blob, Turn turn);
// How far the text rise (Ts) moves the blob's glyphs off their line, in display space.
QPointF riseOffset(const QBPDFTextBlob &blob);
// Where the blob's text starts on its line, without the rise.
QPointF lineOrigin(const QBPDFTextBlob &blob);
// How far along its line the blob starts.
double alongLine(const QBPDFTextBlob &blob, Turn turn);
// Whether upright text reads upside down, turned half a turn: its glyphs hang from their
// baseline and follow each other leftwards. Each of its lines reads from the right, and it
// never shares a line with text the right way up.
bool readsUpsideDown(const QBPDFTextBlob &blob);
// Whether text turned a quarter is mirrored: its glyphs follow each other up the page where their
// tops face right (turned down), or down it where they face left (turned up).
bool runsAgainstTurn(const QBPDFTextBlob &blob, Turn turn);
// Whether the blob's line reads from its other end: upright text whose glyphs follow each other
// leftwards (turned upside down, or mirrored by a negative horizontal scale), or mirrored turned
// text.
bool readsBackwards(const QBPDFTextBlob &blob);
// Where the blob's text starts along its line in reading order: alongLine, or for text read
// backwards, how far from the line's other end its start lies (for upright text, its right end
// from the right of the page).
double readingAlong(const QBPDFTextBlob &blob, Turn turn, bool backwards);
// Whether two blobs of one turn lie level, as on one line: their bands across the line overlap
// by at least half the height of one of them, or a blob without height has its baseline within
// the other's band. Whichever way up their text is.
bool level(const QBPDFTextBlob &blob, const QBPDFTextBlob &other);
// Whether most of the upright text of a page's blobs (by characters) reads upside down: the
// page is then read turned, its upright lines from the bottom up.
bool mostlyUpsideDown(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs);
// Reading order (as QBPDFTextBlob::compare) of blobs read the right way up or upside down, on a
// page read either way: text of each turn follows one another, upright first, then text turned
// a quarter up, then a quarter down; upright text of the page's own way up comes before that of
// the other. Within each, a higher line first (a lower one on a page read turned), then along
// the line in its reading direction (text read from the left before mirrored text level with
// it), then content order.
int readingOrder(const QBPDFTextBlob &blob, bool upsideDown, const QBPDFTextBlob &other, bool otherUpsideDown,
                 bool pageUpsideDown);
// Where the blob's text ends on its line, on the page (for leftward text, its left end).
QPointF lineEnd(const QBPDFTextBlob &blob, Turn turn);
// A page point or area in the frame of a line of the turn: along the line as x (alongLine),
// across it as y (acrossLines).
QPointF inLineFrame(QPointF point, Turn turn);
QRectF inLineFrame(const QRectF &rect, Turn turn);
// The page area of a turned blob's glyphs: its advances along y, its ascent and descent along x.
QRectF turnedRect(const QBPDFTextBlob &blob, Turn turn);
// The page area of the part of a page-text range that lies in a turned blob.
QRectF turnedRangeRect(const QBPDFTextBlob &blob, Turn turn, Range range);

} // namespace qbpdf::TextTurn
