#pragma once

#include <QString>

#include <memory>

class QBPDFDocument;

// A document of FILE with its cross-reference chain read (objects registered, none parsed).
// Throws ToolFailure when the file cannot be read or has no usable cross-reference data.
std::shared_ptr<QBPDFDocument> documentWithCrossReferences(const QString &path);

// The document of FILE opened as the application opens it (repaired if need be).
// Throws ToolFailure when it cannot be opened.
std::shared_ptr<QBPDFDocument> openedDocument(const QString &path);
