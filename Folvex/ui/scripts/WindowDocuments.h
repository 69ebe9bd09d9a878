#pragma once

#include "services/scripting/ScriptableDocuments.h"

class DocumentOpener;
class DocumentWindow;

// The documents of the application's windows as scripts reach them: a document a script opens
// gets a window like any other, and closing one closes its window. Main thread.
class WindowDocuments : public ScriptableDocuments
{
public:
    explicit WindowDocuments(DocumentOpener &opener) : m_opener(opener) { }

    QList<std::shared_ptr<RZPDFDocument>> documents() const override;
    std::shared_ptr<RZPDFDocument> open(const QString &path, const QString &password, ScriptingError *error) override;
    // A password that does not unlock the file brings up the password sheet on its window, as
    // for the user's open; the answer waits for the sheet.
    void openAnswering(const QString &path, const QString &password, Opened done) override;
    void close(const std::shared_ptr<RZPDFDocument> &document) override;
    // Closes the window as the user does: with unsaved changes it asks first, and the answer
    // waits for the user's.
    void closeAnswering(const std::shared_ptr<RZPDFDocument> &document, Closed done) override;
    // Through the document window's OCR commands, with its progress sheet.
    void startOCR(const std::shared_ptr<RZPDFDocument> &document, std::optional<qint64> page, Recognized done) override;
    // As the document's window decides whether to ask on closing.
    bool hasUnsavedChanges(const std::shared_ptr<RZPDFDocument> &document) const override;
    // The document window's main page view.
    qint64 currentPage(const std::shared_ptr<RZPDFDocument> &document) const override;
    void goToPage(const std::shared_ptr<RZPDFDocument> &document, qint64 index) override;

private:
    DocumentWindow *windowOf(const std::shared_ptr<RZPDFDocument> &document) const;

    DocumentOpener &m_opener;
};
