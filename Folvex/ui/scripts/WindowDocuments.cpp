#include "ui/scripts/WindowDocuments.h"

#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/window/DocumentFileCommands.h"

QList<std::shared_ptr<RZPDFDocument>> WindowDocuments::documents() const
{
    QList<std::shared_ptr<RZPDFDocument>> documents;
    // A closed window lingers until it is deleted; it is gone for scripts at once.
    for (const DocumentWindow *window : m_opener.windows()) {
        if (window->isVisible())
            documents.append(window->document());
    }
    return documents;
}

std::shared_ptr<RZPDFDocument> WindowDocuments::open(const QString &path, const QString &password,
                                                     ScriptingError *error)
{
    if (auto document = findOpen(documents(), path))
        return document;
    auto document = read(path, password, error);
    if (document)
        m_opener.showDocument(document, path);
    return document;
}

void WindowDocuments::close(const std::shared_ptr<RZPDFDocument> &document)
{
    for (DocumentWindow *window : m_opener.windows()) {
        if (window->document() == document)
            window->close();
    }
}

bool WindowDocuments::hasUnsavedChanges(const std::shared_ptr<RZPDFDocument> &document) const
{
    for (DocumentWindow *window : m_opener.windows()) {
        if (window->document() == document)
            return window->fileCommands().hasUnsavedChanges();
    }
    return ScriptableDocuments::hasUnsavedChanges(document);
}
