#include "ui/document/DocumentOpener.h"

#include "model/document/DocumentAlert.h"
#include "model/document/OpenConversation.h"
#include "model/document/RZPDFDocument.h"
#include "model/import/OfficeConversionJob.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "services/scripting/PageOpenScript.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/document/DocumentWindow.h"
#include "ui/forms/FormSubmitSheets.h"
#include "ui/pageview/ScriptlessDocuments.h"
#include "ui/document/MagnifierWindow.h"
#include "ui/document/PasswordSheet.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/portfolio/PortfolioWindow.h"
#include "ui/sidebar/RZThumbnailsViewController.h"
#include "ui/sidebar/ThumbView.h"
#include "ui/window/DocumentFileCommands.h"
#include "ui/window/SidebarController.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <malloc.h>

namespace {

// The sheet comes back a moment after a wrong password; the window closes a second after the third.
constexpr int askAgainMs = 10;
constexpr int closeAfterLastTryMs = 1000;

// A warning about the file at `path`, titled with its name; it deletes itself once closed.
QMessageBox *warningBox(const QString &path, const DocumentAlert &alert, QMessageBox::StandardButtons buttons)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QFileInfo(path).fileName(), alert.message, buttons);
    box->setInformativeText(alert.informativeText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

// A refused link, told on the linking window.
void linkAlert(QWidget *from, const QString &title, const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, from);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The windows of the list that have not been closed yet.
template<typename Window>
QList<Window *> stillOpen(const QList<QPointer<Window>> &windows)
{
    QList<Window *> open;
    for (const auto &window : windows)
        if (window)
            open.append(window);
    return open;
}

} // namespace

// One file being read: the conversation that reads it and, once there is one, its window.
struct DocumentOpener::Reading
{
    const std::shared_ptr<RZPDFDocument> &document() const { return conversation->document(); }

    QString path;
    std::unique_ptr<OpenConversation> conversation;
    QPointer<DocumentWindow> window;
    QPointer<PasswordSheet> sheet;
    DocumentOpener::Finished finished;
};

DocumentOpener::DocumentOpener(QBPreferencesManager &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences),
      m_renderer(ConcurrentTaskQueue::defaultWorkerCount(), PageImageCache::budgetSetting(preferences.userDefaults())),
      m_controller(preferences.userDefaults()), m_settingsStore(preferences.userDefaults())
{
}

DocumentOpener::~DocumentOpener()
{
    for (const auto &window : std::as_const(m_windows))
        delete window.data();
    for (const auto &window : std::as_const(m_portfolios))
        delete window.data();
}

MagnifierWindow &DocumentOpener::magnifier()
{
    if (!m_magnifier)
        m_magnifier = std::make_unique<MagnifierWindow>(m_preferences.userDefaults(), m_renderer);
    return *m_magnifier;
}

bool DocumentOpener::magnifierVisible() const
{
    return m_magnifier && m_magnifier->isVisible();
}

bool DocumentOpener::hasDocuments() const
{
    return m_readsAsking > 0 || !windows().isEmpty() || !portfolioWindows().isEmpty();
}

QList<PortfolioWindow *> DocumentOpener::portfolioWindows() const
{
    return stillOpen(m_portfolios);
}

PortfolioWindow *DocumentOpener::showPortfolio(const std::shared_ptr<RZPDFDocument> &document)
{
    auto *window = new PortfolioWindow(document, m_renderer, m_preferences);
    window->setDocumentShower([this](const std::shared_ptr<RZPDFDocument> &opened) { showDocument(opened, {}); });
    window->setFileOpener([this](const QString &path) { openFile(path); });
    connect(&window->fileCommands(), &DocumentFileCommands::saved, this,
            [this](const QString &path) { m_controller.noteNewRecentDocument(path); });
    m_portfolios.append(window);
    window->show();
    window->raise();
    window->activateWindow();
    Q_EMIT portfolioOpened(window);
    return window;
}

QList<DocumentWindow *> DocumentOpener::windows() const
{
    return stillOpen(m_windows);
}

void DocumentOpener::openFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A file open already, as a document or a portfolio, only comes forward.
    const auto bringForward = [&absolute](QWidget *window, const RZPDFDocument &document) {
        if (!window->isVisible() || QFileInfo(document.fileURL()).absoluteFilePath() != absolute)
            return false;
        window->raise();
        window->activateWindow();
        return true;
    };
    for (DocumentWindow *window : windows())
        if (bringForward(window, *window->document()))
            return;
    for (PortfolioWindow *window : portfolioWindows())
        if (bringForward(window, *window->document()))
            return;
    openFile(path, {});
}

void DocumentOpener::openFile(const QString &path, Finished finished)
{
    const auto reading = startReading(path, RZPDFDocument::create());
    reading->finished = std::move(finished);
    // LibreOffice may take a minute: the program goes on meanwhile.
    reading->conversation->pipeline().setDefersOfficeConversion(true);
    reading->conversation->read(path);
}

void DocumentOpener::openFileWithoutScripts(const QString &path)
{
    auto document = RZPDFDocument::create();
    ScriptlessDocuments::add(document);
    startReading(path, std::move(document))->conversation->read(path);
}

std::shared_ptr<DocumentOpener::Reading> DocumentOpener::startReading(const QString &path,
                                                                      std::shared_ptr<RZPDFDocument> document)
{
    auto reading = std::make_shared<Reading>();
    reading->path = path;
    // The reading owns the conversation; whoever answers a question holds the reading meanwhile.
    const std::weak_ptr<Reading> weak = reading;
    OpenConversation::Answerer answerer;
    answerer.opened = [this, weak](OpenConversation &) { opened(weak.lock()); };
    answerer.askRepair = [this, weak](OpenConversation &) { askRepair(weak.lock()); };
    answerer.askPassword = [this, weak](OpenConversation &, const std::optional<QString> &prompt) {
        askPassword(weak.lock(), prompt);
    };
    answerer.convert = [this, weak](OpenConversation &) { convert(weak.lock()); };
    answerer.failed = [this, weak](OpenConversation &, const std::optional<DocumentAlert> &error) {
        failed(weak.lock(), error);
    };
    reading->conversation = std::make_unique<OpenConversation>(std::move(document), std::move(answerer));
    return reading;
}

void DocumentOpener::openLinkedFile(const QString &path, const std::shared_ptr<QBPDFDestination> &destination,
                                    QWidget *from)
{
    const QString name = QFileInfo(path).fileName();
    switch (m_controller.openPDFAtPath(path, destination)) {
    case DocumentController::LinkedFile::missing:
        QApplication::beep();
        linkAlert(from, name, tr("The linked file \u201c%1\u201d cannot be found.").arg(name));
        return;
    case DocumentController::LinkedFile::notPDF:
        // What else a document links to may be a program or a script: never launched from it.
        linkAlert(from, name, tr("The link leads to \u201c%1\u201d, which is not a PDF document. Links open PDF "
                                 "documents only.").arg(name));
        return;
    case DocumentController::LinkedFile::openHere:
        break;
    }
    // A document does not open another file by itself: the user confirms it, or picks another.
    auto *panel = new QFileDialog(from, tr("Open Linked File"), QFileInfo(path).absolutePath());
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters(DocumentController::openNameFilters());
    panel->selectFile(name);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(new QLabel(tr("Click 'Open' button to open the linked file:\n\"%1\"").arg(name), panel),
                        grid->rowCount(), 0, 1, grid->columnCount());
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString &chosen) { openFile(chosen); });
    panel->open();
}

DocumentWindow *DocumentOpener::showDocument(const std::shared_ptr<RZPDFDocument> &document, const QString &path)
{
    DocumentWindow *window = ensureWindow(*startReading(path, document));
    window->documentOpened();
    return window;
}

void DocumentOpener::opened(const std::shared_ptr<Reading> &reading)
{
    // A portfolio shows its files in a window of its own: a window made to ask its password goes.
    if (reading->document()->isPortfolio()) {
        if (reading->window)
            reading->window->close();
        showPortfolio(reading->document());
        m_controller.noteNewRecentDocument(reading->path);
        finish(*reading, reading->document());
        return;
    }
    DocumentWindow *window = ensureWindow(*reading);
    const auto destination = m_controller.destinationToOpenDocumentAtPath(reading->path);
    window->documentOpened(destination ? std::optional(destination->fileDestinationPageNumber()) : std::nullopt);
    m_controller.noteNewRecentDocument(reading->path);
    window->raise();
    window->activateWindow();
    finish(*reading, reading->document());
}

void DocumentOpener::finish(Reading &reading, const std::shared_ptr<RZPDFDocument> &document)
{
    if (reading.finished)
        std::exchange(reading.finished, {})(document);
}

DocumentWindow *DocumentOpener::ensureWindow(Reading &reading)
{
    if (reading.window)
        return reading.window;
    auto *window = new DocumentWindow(reading.document(), m_renderer, m_preferences, m_settingsStore);
    window->pageView()->setPageShownHook([this](const std::shared_ptr<RZPDFPage> &page) { pageShown(page); });
    window->setLinkedFileOpener([this, window](const QString &path, const std::shared_ptr<QBPDFDestination> &destination) {
        openLinkedFile(path, destination, window);
    });
    // A form's PDF reply opens as a document of its own.
    window->submitSheets().setPdfOpener([this](const QString &path) { openFileWithoutScripts(path); });
    window->pageView()->setPointerObserver([this](const std::shared_ptr<RZPDFPage> &page, const QPointF &location) {
        if (magnifierVisible())
            m_magnifier->refresh(page, location);
    });
    connect(&window->fileCommands(), &DocumentFileCommands::saved, this,
            [this](const QString &path) { m_controller.noteNewRecentDocument(path); });
    if (auto *thumbs = dynamic_cast<RZThumbnailsViewController *>(window->sidebar().paneAt(SidebarController::thumbnails));
        thumbs && thumbs->thumbView())
        connect(thumbs->thumbView(), &ThumbView::newDocumentWanted, this,
                [this](const std::shared_ptr<RZPDFDocument> &document) { showDocument(document, QString()); });
    // A closed document's rendering copies go once the window's teardown let the document go;
    // a render on the way that still holds it lets them go as it finishes. The document's own
    // memory goes back to the system, not only to the allocator's free lists.
    connect(window, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_renderer.dropCopiesOfClosedDocuments();
            malloc_trim(0);
        });
    });
    window->placeOnScreen();
    window->show();
    reading.window = window;
    m_windows.append(window);
    Q_EMIT windowOpened(window);
    return window;
}

void DocumentOpener::askRepair(const std::shared_ptr<Reading> &reading)
{
    QMessageBox *box = warningBox(reading->path, DocumentAlert::repairedFile(), QMessageBox::Ok | QMessageBox::Cancel);
    ++m_readsAsking;
    connect(box, &QMessageBox::finished, this, [this, box, reading] {
        --m_readsAsking;
        const bool keep = box->clickedButton() == box->button(QMessageBox::Ok);
        reading->conversation->answerRepair(keep);
    });
    box->open();
}

void DocumentOpener::convert(const std::shared_ptr<Reading> &reading)
{
    OfficeConversionJob *job = reading->conversation->pipeline().makeOfficeConversion(this);
    // The job cannot tell how far it is: the bar shows only that it runs.
    auto *progress = new Progress(0, true, job);
    auto *sheet = new RZProgressWindowController;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(QFileInfo(reading->path).fileName());
    sheet->setTitleText(tr("Converting \u201c%1\u201d").arg(QFileInfo(reading->path).fileName()));
    sheet->setSubtitleText(tr("LibreOffice is making a PDF of the document."));
    sheet->setProgress(progress);
    connect(sheet, &QDialog::rejected, job, &OfficeConversionJob::cancel);
    ++m_readsAsking;
    connect(job, &OfficeConversionJob::finished, this,
            [this, reading, job, sheet = QPointer(sheet)](const ImportResult &result, bool cancelled) {
                --m_readsAsking;
                job->deleteLater();
                // The window or the alert comes first, so that the program never stands
                // without a window for a moment.
                reading->conversation->answerConversion(result, cancelled);
                if (sheet && sheet->isVisible())
                    sheet->done(QDialog::Accepted);
            });
    // No window yet: the sheet stands alone, and every other window stays in use.
    sheet->displayWithParentWindow(nullptr);
    job->start();
}

void DocumentOpener::askPassword(const std::shared_ptr<Reading> &reading, const std::optional<QString> &prompt)
{
    DocumentWindow *window = ensureWindow(*reading);
    if (!reading->sheet) {
        reading->sheet = new PasswordSheet(window);
        connect(reading->sheet, &QDialog::accepted, this, [reading] {
            reading->conversation->answerPassword(reading->sheet->password());
        });
        connect(reading->sheet, &QDialog::rejected, window, [reading, window] {
            finish(*reading, nullptr);
            window->close();
        });
    }
    reading->sheet->prepare(prompt);
    QTimer::singleShot(askAgainMs, reading->sheet, &QDialog::open);
}

void DocumentOpener::failed(const std::shared_ptr<Reading> &reading, const std::optional<DocumentAlert> &error)
{
    Q_EMIT openFailed(reading->path);
    finish(*reading, nullptr);
    if (reading->window) {
        // The third wrong password: the document closes a second later.
        QTimer::singleShot(closeAfterLastTryMs, reading->window, &QWidget::close);
        return;
    }
    // A declined repair was answered already and tells nothing more.
    if (!error)
        return;
    DocumentAlert alert = *error;
    if (alert.informativeText.isEmpty())
        alert.informativeText = reading->path;
    warningBox(reading->path, alert, QMessageBox::Ok)->open();
}

void DocumentOpener::pageShown(const std::shared_ptr<RZPDFPage> &page)
{
    if (!m_preferences.runPageOpenScripts())
        return;
    const auto engine = page->pdfPage();
    if (!engine)
        return;
    if (const std::optional<QString> script = PageOpenScript::takeScript(*engine))
        QTimer::singleShot(0, this, [code = *script] { PageOpenScript::run(code); });
}
