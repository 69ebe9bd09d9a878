#pragma once

#include "model/commands/ContentEditRecord.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/support/Range.h>

#include <QList>
#include <QRectF>
#include <memory>
#include <optional>
#include <utility>

class QBPDFBaseline;
class QBPDFPage;

// Taking characters out of a page's content streams, the steps redaction and text correction
// share. Every step writes through the page's content replacement and keeps the streams it
// changes in the record first. Main thread.
class ContentClearing
{
public:
    // A line and the characters of it that are to go.
    using LinePiece = std::pair<std::shared_ptr<QBPDFBaseline>, qbpdf::Range>;

    // The characters of each line inside `rect` (engine page space), or else of the range of the
    // page text (clamped to the text; a range ending on the final line feed is lowered by one);
    // none, logged, when no line holds the range.
    static QList<LinePiece> linePieces(QBPDFPage &pdfPage, const std::optional<QRectF> &rect, qbpdf::Range chars);
    // Draws every covered character with an operator of its own, the page looking as before, so
    // that clearing takes exactly those characters out; then the pieces of the new lines that
    // show them. None when a stream cannot be rewritten.
    static std::optional<QList<LinePiece>> drawCharactersAlone(RZPDFPage &page, ContentEditRecord &record, const std::optional<QRectF> &rect,
                                    qbpdf::Range chars);
    // The same for several ranges of the page text at once, the content rewritten once: for each
    // range, the pieces of the new lines that show it. All ranges are found before anything is
    // rewritten, so none is lost to another's edit. A range gets pieces only when every character
    // of it is found again, each drawn alone: taking part of it out would leave a fragment, and
    // clearing a run that shows other characters too would take those.
    // A range with a character in a glyph that shows one beside it too (a ligature) takes that
    // glyph whole: `beside`, when given, receives for each range the characters so taken before
    // and after it.
    static std::optional<QList<QList<LinePiece>>> drawRangesAlone(RZPDFPage &page, ContentEditRecord &record,
                                                                  const QList<qbpdf::Range> &ranges,
                                                                  QList<std::pair<QString, QString>> *beside = nullptr);
    // Edits that take each covered run's share of the characters out, each leaving a move as
    // wide as what it took, so that the rest of the line keeps its place.
    static QList<qbpdf::ContentEdit> clearingEdits(const QList<LinePiece> &pieces);
    // Writes the edits, one stream at a time, and installs the page's new content; `insertion`
    // goes in at the lowest place the last stream's edits change. False when a stream cannot be
    // rewritten.
    static bool applyEdits(RZPDFPage &page, ContentEditRecord &record, QList<qbpdf::ContentEdit> edits,
                           const std::optional<RZPDFPage::ContentInsertion> &insertion = std::nullopt);
    // Edits and the content that goes in at the lowest place they change (in the last stream
    // they change, as streams are ordered).
    struct Change
    {
        QList<qbpdf::ContentEdit> edits;
        std::optional<RZPDFPage::ContentInsertion> insertion;
    };
    // Writes several changes together, each stream once; an edit two changes share (a run
    // redrawn for both) is written once.
    static bool applyChanges(RZPDFPage &page, ContentEditRecord &record, const QList<Change> &changes);
    // A place text was taken from and the characters that must not be seen there any more.
    struct Cleared
    {
        QRectF box;
        QString text;
    };
    // Takes out whatever the page still shows of the places' characters inside their boxes (text
    // drawn twice for a bold look, a ligature glyph holding a cleared letter), each character drawn
    // alone first; a glyph holding such a character goes whole. For each place whether none of its
    // characters is left; none when a stream cannot be rewritten.
    static std::optional<QList<bool>> clearWhatIsLeft(RZPDFPage &page, ContentEditRecord &record,
                                                      const QList<Cleared> &places);
    // Whether any of the edits changes a form that another page draws too: such a form is left
    // alone, as changing it would change pages that hold no match.
    static bool changesSharedForm(RZPDFPage &page, const QList<qbpdf::ContentEdit> &edits);
    // The number of characters of the pieces, line feeds left out.
    static qsizetype characterCount(const QString &pageString, const QList<LinePiece> &pieces);
};
