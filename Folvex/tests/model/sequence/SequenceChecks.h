#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class RZPDFDocument;

// A check of the sequence tester that did not hold: its name and what it saw.
struct SequenceBreak
{
    QString check;
    QString detail;
};

// What a document holds as far as the checks compare it: each page's text (white space left out)
// and its shape (turn, size, objects), and the outline's length.
struct ModelState
{
    QStringList texts;
    QStringList shapes;
    qsizetype outlineItems = 0;

    bool operator==(const ModelState &) const = default;
    // The first page (from 1) or outline whose entry differs from `other`'s, for a message.
    QString differenceFrom(const ModelState &other) const;
};

// The invariants of the sequence tester. Each throws SequenceBreak when it does not hold.
namespace SequenceChecks {
ModelState stateOf(RZPDFDocument &document);
// The document opened from `path` (with `password`, none when empty) the way the window opens
// it, repairs accepted; throws SequenceBreak("open") when it does not open.
std::shared_ptr<RZPDFDocument> openFile(const QString &path, const QString &password);
// A saved file: it opens in the engine with the pages and texts of `model`, in poppler without a
// word on standard error, passes qpdf --check, and every object it refers to is in it.
void savedFile(const QString &path, const QString &password, const ModelState &model);
// The edited mark: set whenever the model differs from the file (`differs`), clear when nothing
// happened since the file was read or written (`untouched`), and closing asks exactly when set.
void editedMark(const RZPDFDocument &document, bool closingAsks, bool differs, bool untouched);
// After undoing everything: `undone` has the pages of `original` with their texts, each drawn
// like the original's within a small tolerance.
void sameAsOriginal(const QString &undone, const QString &undonePassword, const QString &original,
                    const QString &originalPassword, const QString &folder);
}
