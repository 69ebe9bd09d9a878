#pragma once

#include "model/commands/ContentEditCommands.h"

#include <QBPDFKit/support/Range.h>

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>

class RZPDFDocument;

// Corrects page text in the content itself: the chosen characters leave the content (each drawn
// alone first, so that the rest of the line keeps its place) and the replacement is drawn in
// their place in the page's font and size, as one undoable content edit. Replace (from the find
// window) and OCR text correction both work this way; an OCR layer stays invisible. Main thread.
class TextCorrection
{
    Q_DECLARE_TR_FUNCTIONS(TextCorrection)
public:
    enum class Kind { replace, ocrText };

    explicit TextCorrection(std::weak_ptr<RZPDFDocument> document, ContentEditCommands::PageShown shown = {});

    // Replaces characters of a page's text (from 0, the range clamped to the text); the message
    // to show, nothing changed, when it is refused or cannot be made.
    std::optional<QString> correct(qint64 page, qbpdf::Range chars, const QString &replacement, Kind kind);
    // The step's name.
    static QString actionName(Kind kind);

private:
    std::weak_ptr<RZPDFDocument> m_document;
    ContentEditCommands m_commands;
};
