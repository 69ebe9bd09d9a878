#pragma once

#include "model/commands/ContentEditCommands.h"

#include <QBPDFKit/support/Range.h>

#include <QCoreApplication>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

class RZPDFDocument;
class RZPDFPage;
class QBPDFPage;

// Redaction removes, it does not hide: the glyphs of the chosen characters leave the page
// content (each drawn alone first, so that neighbours keep their places), the pixels of content
// images under each box are painted black (block) or white (erase) and stored again, and paths
// drawn wholly inside a box are taken out. Block puts a black box over each place. Every page
// is one content edit record; the pages of one redaction are one undo step. Main thread.
class Redaction
{
    Q_DECLARE_TR_FUNCTIONS(Redaction)
public:
    enum class Mode { block, erase };
    // What to redact on one page (from 0): the characters of a range of its page text, or those
    // inside a rectangle of engine page space (PDF user space); a rectangle also takes the
    // images and paths under it.
    struct Target
    {
        qint64 page = -1;
        std::optional<QRectF> rect;
        qbpdf::Range chars{0, 0};
        // The characters go only all together (a search's match), else none; such ranges of one
        // page are redacted together, the content rewritten once.
        bool whole = false;
    };
    struct Result
    {
        qsizetype cleared = 0;
        qsizetype boxes = 0;
        qsizetype images = 0;
        qsizetype paths = 0;
        // The characters each target lost, in the targets' order.
        QList<qsizetype> clearedOfTargets;
        // Whether each target's characters are all gone from its place, in the targets' order:
        // a target whose characters could not all be taken out is not redacted.
        QList<bool> removedOfTargets;
    };

    explicit Redaction(std::weak_ptr<RZPDFDocument> document, ContentEditCommands::PageShown shown = {});

    // The name of a redaction's undo step.
    static QString actionName();
    // Whether the document lets its content be copied and changed.
    static bool permitted(const RZPDFDocument &document);
    // Redacts every target as one step named "Redact"; the message to show, nothing changed,
    // when it is refused (no rights, content that cannot be rewritten). Characters still shown in a
    // target's place afterwards are sought and taken out too; what stays is told in the result.
    // The annotations over a place go with it: their appearances and contents may show the text.
    std::variant<Result, QString> redact(const QList<Target> &targets, Mode mode);
    // The message telling which pages still show characters of the targets a redaction gave;
    // none when all went.
    static std::optional<QString> notRemovedMessage(const QList<Target> &targets, const Result &result);
    // The targets of a text selection over pages, each page with its own characters (the first
    // page from the start character, the last to the end character, pages between whole).
    static QList<Target> targetsForCharacters(const RZPDFDocument &document, int startPage, qsizetype startChar,
                                              int endPage, qsizetype endChar);

private:
    // Redacts the targets at `batch` of one page; false, the page put back, when its content could
    // not be rewritten.
    bool redactPage(const QList<Target> &targets, const QList<qsizetype> &batch, Mode mode, Result &result);
    std::shared_ptr<RZPDFDocument> document() const { return m_document.lock(); }

    std::weak_ptr<RZPDFDocument> m_document;
    ContentEditCommands m_commands;
};
