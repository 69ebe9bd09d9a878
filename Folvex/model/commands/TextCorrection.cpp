#include "model/commands/TextCorrection.h"

#include "model/commands/ContentClearing.h"
#include "model/commands/Redaction.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// The replacement ends the text object and begins a new one, whose matrices start afresh: this
// puts the line back where it stood and moves along it to the first cleared character, so the
// rest of the text object keeps its place.
QByteArray restartAt(const ContentClearing::LinePiece &piece)
{
    // Of the drawings of the character (text drawn again over itself for a bold look), the first
    // in the content, after which the replacement goes.
    std::shared_ptr<QBPDFTextBlob> blob;
    for (const auto &candidate : piece.first->blobs()) {
        if (candidate->rangeInPageString().contains(piece.second.location) && (!blob || candidate->orderBlobs(*blob) < 0))
            blob = candidate;
    }
    if (!blob)
        return {};
    const QBPDFGraphicsState &state = blob->gstate();
    const QTransform &line = state.textLineMatrix();
    // The blob's place on the page, back in the line's own units.
    const QTransform lineToPage = line * state.CTM();
    const double unit = std::hypot(state.CTM().m11(), state.CTM().m12()) * std::hypot(line.m11(), line.m12());
    const double along = unit != 0 ? (blob->location().x() - lineToPage.map(QPointF(0, 0)).x()) / unit : 0;
    const double scale = double(state.TfontSize()) * double(state.ThorizontalScaling());
    QByteArray restart = " ";
    for (const double value : {line.m11(), line.m12(), line.m21(), line.m22(), line.dx(), line.dy()})
        restart += qbpdf::trimmedFloatBytes(value) + ' ';
    restart += "Tm";
    if (scale != 0 && along != 0)
        restart += " [" + qbpdf::trimmedFloatBytes(-along * 1000 / scale) + "] TJ";
    return restart + ' ';
}

// Takes the pieces' characters out and draws `replacement` in their place; none when it cannot
// be drawn there.
std::optional<ContentClearing::Change> replacementChange(RZPDFPage &page, const QList<ContentClearing::LinePiece> &pieces,
                                                         const QString &replacement)
{
    ContentClearing::Change change{ContentClearing::clearingEdits(pieces), std::nullopt};
    if (replacement.isEmpty())
        return change;
    // The replacement takes the place of the characters the lines hold of the range.
    const qbpdf::Range cleared{pieces.first().second.location,
                               pieces.last().second.end() - pieces.first().second.location};
    QMap<QString, QBPDFObjectPtr> fonts;
    const auto data = page.pdfPage()->contentDataForReplacement(replacement, cleared, &fonts);
    if (!data)
        return std::nullopt;
    // Fonts are named past those of the page: the next replacement of the same change must see
    // these among them, or it would take the same names for fonts of its own.
    page.addFontResources(fonts);
    change.insertion = RZPDFPage::ContentInsertion{*data + restartAt(pieces.first()), fonts};
    return change;
}

// The size the line's first run is drawn at on the page.
double drawnFontSize(const QBPDFBaseline &line)
{
    if (line.blobs().isEmpty())
        return 12;
    const QBPDFGraphicsState &state = line.blobs().first()->gstate();
    const QTransform &text = state.textLineMatrix();
    const double size = double(state.TfontSize()) * std::hypot(text.m21(), text.m22())
        * std::hypot(state.CTM().m21(), state.CTM().m22());
    return size > 0 ? size : 12;
}

// A text box showing `text` over `area` (page-object space) in the size of the page's line.
std::shared_ptr<RZPDFImprint> textBox(const std::shared_ptr<RZPDFPage> &page, const QString &text, const QRectF &area,
                                      double fontSize)
{
    auto storage = RZPDFTextImprint::newTextStorage();
    QFont font = storage->defaultFont();
    font.setPointSizeF(fontSize);
    storage->setDefaultFont(font);
    QTextCursor(storage.get()).insertText(text);
    auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(storage), page);
    box->geometry().setRectControlPointsOrigin(area.topLeft(), area.bottomRight() + QPointF(2, 0), 0);
    return box;
}

} // namespace

TextCorrection::TextCorrection(std::weak_ptr<RZPDFDocument> document, ContentEditCommands::PageShown shown)
    : m_document(document), m_commands(document, std::move(shown))
{
}

QString TextCorrection::actionName(Kind kind)
{
    return kind == Kind::replace ? tr("Replace") : tr("Correct Text");
}

std::variant<std::shared_ptr<RZPDFPage>, QString> TextCorrection::pageToCorrect(qint64 pageIndex) const
{
    const auto document = m_document.lock();
    const bool exists = document && pageIndex >= 0 && pageIndex < document->pageCount();
    const auto page = exists ? document->pageAtIndex(pageIndex) : nullptr;
    const auto pdfPage = page ? page->pdfPage() : nullptr;
    if (!pdfPage)
        return tr("The document has no page %1.").arg(pageIndex + 1);
    if (!Redaction::permitted(*document))
        return tr("This document does not allow its content to be changed.");
    pdfPage->prepareForSelection();
    if (pdfPage->hasUndecodableContent())
        return tr("The content of page %1 cannot be rewritten, so the text was not corrected.").arg(pageIndex + 1);
    return page;
}

std::optional<QString> TextCorrection::applyNamed(const std::shared_ptr<ContentEditRecord> &record,
                                                  const QString &name) const
{
    const auto document = m_document.lock();
    if (!document)
        return tr("The text of page %1 could not be corrected.").arg(record->page + 1);
    qbpdf::UndoManager &undo = document->undoManager();
    undo.beginUndoGrouping();
    const bool corrected = m_commands.apply(record);
    undo.setActionName(name);
    undo.endUndoGrouping();
    if (!corrected)
        return tr("The text of page %1 could not be corrected.").arg(record->page + 1);
    return std::nullopt;
}

std::optional<QString> TextCorrection::correctLines(qint64 pageIndex, qbpdf::Range chars)
{
    const auto checked = pageToCorrect(pageIndex);
    if (const auto *refusal = std::get_if<QString>(&checked))
        return *refusal;
    const auto page = std::get<std::shared_ptr<RZPDFPage>>(checked);
    const auto pdfPage = page->pdfPage();
    m_box.reset();
    const auto record = std::make_shared<ContentEditRecord>();
    record->operation = ContentEditRecord::Operation::correctText;
    record->page = pageIndex;
    record->correctRange = chars;
    ContentEditCommands::saveOriginalContents(*record, *page);
    record->change = [&, page, pdfPage] {
        QList<ContentClearing::LinePiece> lines;
        for (const auto &piece : ContentClearing::linePieces(*pdfPage, std::nullopt, chars))
            lines.append({piece.first, piece.first->rangeInPageString()});
        if (lines.isEmpty())
            return false;
        const qbpdf::Range whole{lines.first().second.location, lines.last().second.end() - lines.first().second.location};
        const QString pageString = pdfPage->pageString();
        QStringList text;
        QRectF area;
        for (const auto &[line, range] : std::as_const(lines)) {
            text.append(pageString.mid(range.location, range.length).remove(QLatin1Char('\n')));
            area |= line->rectForClearing();
        }
        // The lines are found again in the rewritten content, each character a run of its own.
        const auto rewritten = ContentClearing::drawCharactersAlone(*page, *record, std::nullopt, whole);
        if (!rewritten || !ContentClearing::applyEdits(*page, *record, ContentClearing::clearingEdits(*rewritten)))
            return false;
        const QPointF offset = page->croppedMediaBox().topLeft();
        record->imprints.append(textBox(page, text.join(QLatin1Char('\n')), area.translated(-offset),
                                        drawnFontSize(*lines.first().first)));
        record->selectRange = {std::max<qsizetype>(0, chars.location - whole.location), chars.length};
        return true;
    };
    if (const auto refusal = applyNamed(record, actionName(Kind::lines)))
        return refusal;
    m_box = record->imprints.value(0);
    m_boxRange = record->selectRange;
    return std::nullopt;
}

std::shared_ptr<ContentEditRecord> TextCorrection::newRecord(RZPDFPage &page, qint64 pageIndex, Kind kind,
                                                             const QString &replacement)
{
    const auto record = std::make_shared<ContentEditRecord>();
    record->operation = kind == Kind::replace ? ContentEditRecord::Operation::replaceText
                                              : ContentEditRecord::Operation::correctOCRText;
    record->page = pageIndex;
    record->replacement = replacement;
    ContentEditCommands::saveOriginalContents(*record, page);
    return record;
}

std::optional<QString> TextCorrection::correct(qint64 pageIndex, qbpdf::Range chars, const QString &replacement,
                                               Kind kind)
{
    const auto checked = pageToCorrect(pageIndex);
    if (const auto *refusal = std::get_if<QString>(&checked))
        return *refusal;
    const auto page = std::get<std::shared_ptr<RZPDFPage>>(checked);
    const auto record = newRecord(*page, pageIndex, kind, replacement);
    record->correctRange = chars;
    record->change = [&, page] {
        const auto alone = ContentClearing::drawCharactersAlone(*page, *record, std::nullopt, chars);
        if (!alone || alone->isEmpty())
            return false;
        const auto change = replacementChange(*page, *alone, replacement);
        return change && !ContentClearing::changesSharedForm(*page, change->edits)
               && ContentClearing::applyChanges(*page, *record, {*change});
    };
    return applyNamed(record, actionName(kind));
}

std::variant<QList<bool>, QString> TextCorrection::replaceEach(qint64 pageIndex, const QList<qbpdf::Range> &ranges,
                                                               const QString &replacement)
{
    const auto checked = pageToCorrect(pageIndex);
    if (const auto *refusal = std::get_if<QString>(&checked))
        return *refusal;
    const auto page = std::get<std::shared_ptr<RZPDFPage>>(checked);
    const auto record = newRecord(*page, pageIndex, Kind::replace, replacement);
    QList<bool> replaced(ranges.size(), false);
    record->change = [&, page] {
        QList<std::pair<QString, QString>> beside;
        const auto alone = ContentClearing::drawRangesAlone(*page, *record, ranges, &beside);
        if (!alone)
            return false;
        QList<ContentClearing::Change> changes;
        for (qsizetype index = 0; index < alone->size(); ++index) {
            // The other letters of a ligature glyph that goes with the match come back around it.
            auto change = alone->at(index).isEmpty()
                ? std::nullopt
                : replacementChange(*page, alone->at(index),
                                    beside.at(index).first + replacement + beside.at(index).second);
            // Text of a form other pages draw too stays, and so does its match.
            if (change && ContentClearing::changesSharedForm(*page, change->edits))
                change.reset();
            if (change)
                changes.append(*change);
            replaced[index] = change.has_value();
        }
        return !changes.isEmpty() && ContentClearing::applyChanges(*page, *record, changes);
    };
    if (const auto refusal = applyNamed(record, actionName(Kind::replace)))
        return *refusal;
    return replaced;
}
