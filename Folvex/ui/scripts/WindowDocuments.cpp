/*
 * Carries out scripts' requests on the documents shown in the application's windows. Opening looks
 * among the open documents first, otherwise reads the file and shows it. The requests on a given
 * document look for its window, and several fall back on ScriptableDocuments when there is none.
 * Requests that may have to wait for the user or for text recognition answer through a callback.
 */
#include "ui/scripts/WindowDocuments.h"

#include "model/document/RZPDFDocument.h"

#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/ocr/OcrCommands.h"
#include "ui/pageview/RZPDFDocDisplay.h"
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

// A document already open is returned as it is, with the password unused. Null means that the file
// could not be read, and then no window is opened.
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

// Callers must expect done to run before this returns; only when the user has to be asked is it
// passed on to openFile.
void WindowDocuments::openAnswering(const QString &path, const QString &password, Opened done)
{
    if (auto document = findOpen(documents(), path)) {
        done(document, {});
        return;
    }
    ScriptingError error;
    bool needsPassword = false;
    if (auto document = read(path, password, &error, &needsPassword)) {
        m_opener.showDocument(document, path);
        done(document, {});
        return;
    }
    // A script's wrong password is answered at once: the password sheet is for people, and the
    // script would wait for someone to dismiss it.
    if (!needsPassword || !password.isEmpty()) {
        done(nullptr, error);
        return;
    }
    // A script that gave no password: the user is asked now.
    m_opener.openFile(path, [done = std::move(done), error](const std::shared_ptr<RZPDFDocument> &document) {
        // If asking the user yields no document, the script gets the error of the first read.
        done(document, document ? ScriptingError{} : error);
    });
}

// Asks each window of the document to close without reporting the result, which closeAnswering
// does.
void WindowDocuments::close(const std::shared_ptr<RZPDFDocument> &document)
{
    for (DocumentWindow *window : m_opener.windows()) {
        if (window->document() == document)
            window->close();
    }
}

void WindowDocuments::closeAnswering(const std::shared_ptr<RZPDFDocument> &document, Closed done)
{
    DocumentWindow *window = windowOf(document);
    if (!window || !window->isVisible()) {
        ScriptableDocuments::closeAnswering(document, std::move(done));
        return;
    }
    // Both signals share one holder, emptied before the call, so done runs at most once: after a
    // cancelled close the connections stay, and the window's later destruction finds nothing left
    // to call.
    const auto answer = [pending = std::make_shared<Closed>(std::move(done))](const std::optional<ScriptingError> &error) {
        if (*pending)
            std::exchange(*pending, {})(error);
    };
    // Connected before close(), so that a cancellation during the call is not missed. Success is
    // answered when the window is destroyed, not when it is hidden.
    QObject::connect(window, &QObject::destroyed, &m_opener, [answer] { answer(std::nullopt); });
    QObject::connect(window, &DocumentWindow::closeCancelled, &m_opener, [answer] {
        answer(ScriptingError{ScriptingError::kCommandFailed, u"Closing was cancelled: the document stays open."_s});
    });
    window->close();
}

void WindowDocuments::startOCR(const std::shared_ptr<RZPDFDocument> &document, std::optional<qint64> page,
                               Recognized done)
{
    DocumentWindow *window = windowOf(document);
    if (!window) {
        ScriptableDocuments::startOCR(document, page, std::move(done));
        return;
    }
    // Page indexes start at 0. In a five-page document, no page given selects 0 to 4, page 2
    // selects only 2, and page 9 leaves the list empty.
    QList<qsizetype> pages;
    for (qsizetype index = 0; index < document->pageCount(); ++index) {
        if (!page || *page == index)
            pages.append(index);
    }
    OcrCommands::of(*window).recognize(pages, [done = std::move(done)](bool success) {
        done(success ? std::nullopt
                     : std::optional(ScriptingError{ScriptingError::kCommandFailed, u"Text recognition failed."_s}));
    });
}

bool WindowDocuments::hasUnsavedChanges(const std::shared_ptr<RZPDFDocument> &document) const
{
    if (DocumentWindow *window = windowOf(document))
        return window->fileCommands().hasUnsavedChanges();
    return ScriptableDocuments::hasUnsavedChanges(document);
}

qint64 WindowDocuments::currentPage(const std::shared_ptr<RZPDFDocument> &document) const
{
    DocumentWindow *window = windowOf(document);
    return window ? window->pageView()->pageInView() : ScriptableDocuments::currentPage(document);
}

// Without a window there is no view to move, and nothing happens.
void WindowDocuments::goToPage(const std::shared_ptr<RZPDFDocument> &document, qint64 index)
{
    if (DocumentWindow *window = windowOf(document))
        window->pageView()->followLinkToPage(index);
}

// Gives the first match in the opener's order, or null. A closed window not yet deleted can be
// found too, which is why closeAnswering tests visibility itself.
DocumentWindow *WindowDocuments::windowOf(const std::shared_ptr<RZPDFDocument> &document) const
{
    for (DocumentWindow *window : m_opener.windows()) {
        if (window->document() == document)
            return window;
    }
    return nullptr;
}
