#pragma once

#include <QIODevice>
#include <QString>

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

// The password given with --password; the documents above are unlocked with it. An encrypted
// document that it (or the empty password) does not open is a failure.
void setToolPassword(const std::optional<QString> &password);

// Writes the bytes to the file at `path` (replacing it); throws ToolFailure when it cannot.
void writeToolFile(const QString &path, const QByteArray &bytes);
// The same, with `write` putting the bytes into the opened file (false when it could not).
void writeToolFile(const QString &path, const std::function<bool(QIODevice &)> &write);

// Page `number` (from 1) of the document; throws ToolFailure when there is no such page.
std::shared_ptr<QBPDFPage> documentPage(const std::shared_ptr<QBPDFDocument> &document, qsizetype number);
