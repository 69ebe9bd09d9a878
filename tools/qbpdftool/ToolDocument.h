#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBPDFDocument;
class QBPDFPage;

// A document of FILE with its cross-reference chain read (objects registered, none parsed) and
// its encryption evaluated.
// Throws ToolFailure when the file cannot be read or has no usable cross-reference data.
std::shared_ptr<QBPDFDocument> documentWithCrossReferences(const QString &path);
// The same of FILE's bytes as opening repairs them: every object header found is listed anew.
std::shared_ptr<QBPDFDocument> repairedDocumentWithCrossReferences(const QString &path);

// The document of FILE opened as the application opens it (repaired if need be).
// Throws ToolFailure when it cannot be opened.
std::shared_ptr<QBPDFDocument> openedDocument(const QString &path);

// The documents openedDocument handed out, kept until the process ends (see main).
std::vector<std::shared_ptr<QBPDFDocument>> &keptDocuments();

// The readings of the password given with --password (none without it); the documents above
// are unlocked with the first that opens them. An encrypted document that none of them (or,
// without any, the empty password) opens is a failure.
void setToolPasswords(const QStringList &passwords);

// A failure's line after "error: ": the file it is about (`file`, else the file opened last),
// then the reason.
QString failureLine(const QString &file, const QString &reason);

// Writes the bytes to the file at `path`, replacing it only once they are all written (see
// qbpdf::writeWholeFile); throws ToolFailure when it cannot, the file left as it was.
void writeToolFile(const QString &path, const QByteArray &bytes);
// The same, with `write` putting the bytes into the opened file (false when it could not).
void writeToolFile(const QString &path, const std::function<bool(QIODevice &)> &write);

// Page `number` (from 1) of the document; throws ToolFailure when there is no such page.
std::shared_ptr<QBPDFPage> documentPage(const std::shared_ptr<QBPDFDocument> &document, qsizetype number);
