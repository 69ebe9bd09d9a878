#pragma once

#include "model/commands/ContentEditCommands.h"

#include <QBPDFKit/support/Range.h>

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

class RZPDFDocument;
class RZPDFImprint;
class RZPDFPage;

// Corrects page text in the content itself: the chosen characters leave the content (each drawn
// alone first, so that the rest of the line keeps its place) and the replacement is drawn in
// their place in the page's font and size, as one undoable content edit. Replace (from the find
// window) and OCR text correction both work this way; an OCR layer stays invisible. Main thread.
class TextCorrection
{
    Q_DECLARE_TR_FUNCTIONS(TextCorrection)
public:
    enum class Kind { replace, ocrText, lines };

    explicit TextCorrection(std::weak_ptr<RZPDFDocument> document, ContentEditCommands::PageShown shown = {});

    // Replaces characters of a page's text (from 0, the range clamped to the text); the message
    // to show, nothing changed, when it is refused or cannot be made.
    std::optional<QString> correct(qint64 page, qbpdf::Range chars, const QString &replacement, Kind kind);
    // Replaces several ranges of one page's text by the same text, the content rewritten once, as
    // one step named "Replace": for each range whether it was replaced (one whose characters are
    // not all found again stays as it is); the message, nothing changed, when none could be.
    std::variant<QList<bool>, QString> replaceEach(qint64 page, const QList<qbpdf::Range> &ranges,
                                                   const QString &replacement);
    // Correct Text: the lines holding characters of a page's text leave the content whole and
    // come back as one text box in their place, the chosen characters selected in it
    // (selectRange of the record). Its index on the page and the message are as for correct().
    std::optional<QString> correctLines(qint64 page, qbpdf::Range chars);
    // The text box the last correctLines made, and the characters chosen in its text; none.
    std::shared_ptr<RZPDFImprint> correctedBox() const { return m_box; }
    qbpdf::Range correctedRange() const { return m_boxRange; }
    // The step's name (OCR text and lines both correct text).
    static QString actionName(Kind kind);

private:
    // The page, its text prepared, or the message why its content cannot be corrected.
    std::variant<std::shared_ptr<RZPDFPage>, QString> pageToCorrect(qint64 page) const;
    // A record of a change of the page's text, the page's content saved in it.
    static std::shared_ptr<ContentEditRecord> newRecord(RZPDFPage &page, qint64 pageIndex, Kind kind,
                                                        const QString &replacement);
    // Applies the record as one step named `name`; the message when its change cannot be made.
    std::optional<QString> applyNamed(const std::shared_ptr<ContentEditRecord> &record, const QString &name) const;

    std::weak_ptr<RZPDFDocument> m_document;
    ContentEditCommands m_commands;
    std::shared_ptr<RZPDFImprint> m_box;
    qbpdf::Range m_boxRange;
};
