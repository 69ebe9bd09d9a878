#pragma once

#include "services/scripting/ScriptableDocuments.h"

class DocumentOpener;

// The documents of the application's windows as scripts reach them: a document a script opens
// gets a window like any other, and closing one closes its window. Main thread.
class WindowDocuments : public ScriptableDocuments
{
public:
    explicit WindowDocuments(DocumentOpener &opener) : m_opener(opener) { }

    QList<std::shared_ptr<RZPDFDocument>> documents() const override;
    std::shared_ptr<RZPDFDocument> open(const QString &path, const QString &password, ScriptingError *error) override;
    void close(const std::shared_ptr<RZPDFDocument> &document) override;
    // As the document's window decides whether to ask on closing.
    bool hasUnsavedChanges(const std::shared_ptr<RZPDFDocument> &document) const override;

private:
    DocumentOpener &m_opener;
};
