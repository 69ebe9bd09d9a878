#pragma once

#include "DocCommand.h"

#include "model/document/OpenPipeline.h"

#include <memory>
#include <utility>
#include <vector>

class RZPDFDocument;
class RZPDFPage;

// A document opened the way the application opens it.
struct OpenedDocument
{
    std::shared_ptr<RZPDFDocument> document;
    DocumentType type = DocumentType::pdf;
    bool repaired = false;
    // The passwords the prompt was given.
    qsizetype tries = 0;
};

// Takes --password (up to three times), --accept-repair and --decline-repair out of the arguments.
OpenAnswers takeOpenAnswers(QStringList &arguments);

// Opens FILE through the application's open path, answering its questions from `answers`.
// Throws DocFailure with the message the application would show when it does not open.
OpenedDocument openDocument(const QString &path, const OpenAnswers &answers);

// Writes the document's updated data to OUT atomically; OUT must not be the file it was read from.
void saveDocument(const RZPDFDocument &document, const QString &out);

// The pages a --page option chose, numbered from 1: all of them when `pageNumber` is 0.
// Throws DocFailure when the document has no such page.
std::vector<std::pair<qsizetype, std::shared_ptr<RZPDFPage>>> chosenPages(const RZPDFDocument &document,
                                                                         qsizetype pageNumber);
