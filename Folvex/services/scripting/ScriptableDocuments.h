#pragma once

#include "services/scripting/ScriptingError.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

class RZPDFDocument;

// The open documents as scripts reach them: the application's windows, or a plain list where
// there are none (tests, drivers). Main thread.
class ScriptableDocuments
{
public:
    virtual ~ScriptableDocuments() = default;

    // In the order they were opened.
    virtual QList<std::shared_ptr<RZPDFDocument>> documents() const = 0;
    // Opens the file at `path` (trying `password` if it is locked), or answers the document
    // already open from it; none, with `error` set, when it cannot be opened without a question.
    virtual std::shared_ptr<RZPDFDocument> open(const QString &path, const QString &password, ScriptingError *error)
        = 0;
    using Opened = std::function<void(const std::shared_ptr<RZPDFDocument> &document, const ScriptingError &error)>;
    // Opens as `open` does and answers through `done`, here or later: where a window can put
    // the open path's questions to the user (the password sheet after a wrong password), the
    // answer waits for them.
    virtual void openAnswering(const QString &path, const QString &password, Opened done);
    virtual void close(const std::shared_ptr<RZPDFDocument> &document) = 0;
    using Closed = std::function<void(const std::optional<ScriptingError> &error)>;
    // A script's close: refused while closing would give up unsaved changes, unless a window
    // can ask the user as for the user's own close; `done` hears how it ended, here or later.
    virtual void closeAnswering(const std::shared_ptr<RZPDFDocument> &document, Closed done);
    using Recognized = std::function<void(const std::optional<ScriptingError> &error)>;
    // Recognises the text of every page of the document, or of page `page` (from 0) when given,
    // without alerts; `done` hears how the run ended, once it has. Without a window: not
    // available.
    virtual void startOCR(const std::shared_ptr<RZPDFDocument> &document, std::optional<qint64> page, Recognized done);
    // Changes that no save holds, which closing would give up: the question a window asks on
    // closing. A document without a window is never autosaved, so its edited mark tells.
    virtual bool hasUnsavedChanges(const std::shared_ptr<RZPDFDocument> &document) const;
    // The index of the page shown, and showing another as a link to it would (joining the
    // back and forward history). Without a window there is nothing to show: the first page.
    virtual qint64 currentPage(const std::shared_ptr<RZPDFDocument> &document) const;
    virtual void goToPage(const std::shared_ptr<RZPDFDocument> &document, qint64 index);

    // Reads the file through the application's open path with the script's password. A file
    // that needs an answer (a repair to keep, a password that did not unlock it) is not opened:
    // a script cannot answer. `path` is only a name of a file: it must be absolute.
    // `needsPassword`, when given, tells a file that stayed locked.
    static std::shared_ptr<RZPDFDocument> read(const QString &path, const QString &password, ScriptingError *error,
                                               bool *needsPassword = nullptr);
    // The document of `documents` read from the same file as `path`, if any.
    static std::shared_ptr<RZPDFDocument> findOpen(const QList<std::shared_ptr<RZPDFDocument>> &documents,
                                                   const QString &path);
};

// Documents open for scripts alone, without windows.
class OpenedDocuments : public ScriptableDocuments
{
public:
    QList<std::shared_ptr<RZPDFDocument>> documents() const override { return m_documents; }
    std::shared_ptr<RZPDFDocument> open(const QString &path, const QString &password, ScriptingError *error) override;
    void close(const std::shared_ptr<RZPDFDocument> &document) override { m_documents.removeOne(document); }

private:
    QList<std::shared_ptr<RZPDFDocument>> m_documents;
};
