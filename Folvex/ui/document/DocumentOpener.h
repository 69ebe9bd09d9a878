#pragma once

#include "model/document/DocumentController.h"
#include "model/view/DocSpecificSettingsStore.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DocumentWindow;
class QBPDFDestination;
class QWidget;
class MagnifierWindow;
class PortfolioWindow;
class QBPreferencesManager;
class RZPDFDocument;
class RZPDFPage;
struct DocumentAlert;

// Opens files into document windows: reads each through the open pipeline and answers its
// questions with the user (the repair question, the password sheet on the document's window),
// each window-modal and opened without a nested event loop; a LibreOffice conversion runs
// meanwhile under a progress sheet that can cancel it. Owns what the windows share: the
// background page renderer and the magnifier. Main thread.
class DocumentOpener : public QObject
{
    Q_OBJECT
public:
    explicit DocumentOpener(QBPreferencesManager &preferences, QObject *parent = nullptr);
    ~DocumentOpener() override;

    // Told the opened document, or none when the file did not open (the user declined a
    // question, or three passwords did not unlock it).
    using Finished = std::function<void(const std::shared_ptr<RZPDFDocument> &document)>;
    // Opens the file in a window of its own, or brings its window forward when it is open.
    void openFile(const QString &path);
    // Opens the file in a window of its own, putting the open path's questions to the user, and
    // tells `finished` how it ended.
    void openFile(const QString &path, Finished finished);
    // Opens a file from elsewhere (a form's PDF reply) in a window of its own; its scripts never run.
    void openFileWithoutScripts(const QString &path);
    // Follows a link to another file: a PDF this program reads opens here at the link's
    // destination once the user confirms it in an Open dialog on `from` (or opens another file
    // chosen there); a missing file beeps and says so, and any other file is refused, never
    // handed to another program.
    void openLinkedFile(const QString &path, const std::shared_ptr<QBPDFDestination> &destination, QWidget *from);
    // Shows a document read elsewhere (a script's open) in a window of its own.
    DocumentWindow *showDocument(const std::shared_ptr<RZPDFDocument> &document, const QString &path);
    // Shows a portfolio in a portfolio window of its own.
    PortfolioWindow *showPortfolio(const std::shared_ptr<RZPDFDocument> &document);
    // A document or portfolio window is open, or a file is still being read.
    bool hasDocuments() const;
    QList<DocumentWindow *> windows() const;
    QList<PortfolioWindow *> portfolioWindows() const;
    RZPDFBackgroundPageRenderer &renderer() { return m_renderer; }
    DocumentController &controller() { return m_controller; }
    DocSpecificSettingsStore &settingsStore() { return m_settingsStore; }
    // Made on first use.
    MagnifierWindow &magnifier();
    // Shown now (false when never made).
    bool magnifierVisible() const;

Q_SIGNALS:
    void windowOpened(DocumentWindow *window);
    void portfolioOpened(PortfolioWindow *window);
    // The file did not open (the user was told why, or declined).
    void openFailed(const QString &path);

private:
    struct Reading;

    // A reading of the file into the document, its questions answered here.
    std::shared_ptr<Reading> startReading(const QString &path, std::shared_ptr<RZPDFDocument> document);
    void opened(const std::shared_ptr<Reading> &reading);
    void askRepair(const std::shared_ptr<Reading> &reading);
    void askPassword(const std::shared_ptr<Reading> &reading, const std::optional<QString> &prompt);
    // Lets LibreOffice convert the document while the program goes on, showing a progress
    // sheet whose Cancel ends the conversion.
    void convert(const std::shared_ptr<Reading> &reading);
    void failed(const std::shared_ptr<Reading> &reading, const std::optional<DocumentAlert> &error);
    static void finish(Reading &reading, const std::shared_ptr<RZPDFDocument> &document);
    DocumentWindow *ensureWindow(Reading &reading);
    void pageShown(const std::shared_ptr<RZPDFPage> &page);

    QBPreferencesManager &m_preferences;
    RZPDFBackgroundPageRenderer m_renderer;
    DocumentController m_controller;
    DocSpecificSettingsStore m_settingsStore;
    QList<QPointer<DocumentWindow>> m_windows;
    QList<QPointer<PortfolioWindow>> m_portfolios;
    int m_readsAsking = 0;
    std::unique_ptr<MagnifierWindow> m_magnifier;
};
