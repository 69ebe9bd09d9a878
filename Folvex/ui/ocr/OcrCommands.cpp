/*
 * Starts text recognition, form field detection and the removal of the OCR layer for one window,
 * and lets one recognition or detection run at a time. The menus, the offer on a scanned document
 * and the judgement of a single page lead to start(), which checks the right to change the
 * document, sets up an OcrRun and shows the progress sheet; finish() takes the sheet down and
 * reports. m_run, set between the two, is the busy mark. The checks for scans answer later through
 * callbacks, which look at the window's state afresh before acting.
 */
#include "ui/ocr/OcrCommands.h"

#include "model/document/RZPDFDocument.h"
#include "model/ocr/OcrReport.h"
#include "model/ocr/OcrRun.h"
#include "model/ocr/OcrTextLayer.h"
#include "model/page/RZPDFPage.h"
#include "platform/DesktopNotifications.h"
#include "platform/UserDefaults.h"
#include "render/export/PageImaging.h"
#include "services/ocr/OcrLanguages.h"
#include "services/ocr/QBSystemSounds.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/dialogs/PageRunSheet.h"
#include "ui/document/DocumentWindow.h"
#include "ui/window/DocumentFileCommands.h"
#include "ui/window/OwnerPasswordCommand.h"
#include "ui/ocr/OcrLanguageTable.h"
#include "ui/ocr/OcrProgressSheet.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

OcrCommands::OcrCommands(DocumentWindow &window) : QObject(&window), m_window(window) { }

// The window itself holds the object: it is looked up by type among the direct children, and made
// with the window as its parent when none is found.
OcrCommands &OcrCommands::of(DocumentWindow &window)
{
    if (auto *existing = window.findChild<OcrCommands *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new OcrCommands(window);
}

// Without a window the items are still added, but disabled and unconnected.
void OcrCommands::addToMenu(QMenu *menu, DocumentWindow *window)
{
    OcrCommands *commands = window ? &of(*window) : nullptr;
    const auto item = [menu, commands](const QString &title, void (OcrCommands::*command)()) {
        QAction *action = menu->addAction(title);
        if (commands)
            connect(action, &QAction::triggered, commands, command);
        return action;
    };
    // Recognition asks for the owner password where the document may not be changed.
    const QList<QAction *> recognition{item(tr("Recognize Text on Page"), &OcrCommands::recognizePage),
                                       item(tr("Recognize Text in Document"), &OcrCommands::recognizeDocument)};
    const QList<QAction *> removal{item(tr("Remove OCR Layer"), &OcrCommands::removeLayerFromPage),
                                   item(tr("Remove OCR Layer from Document"), &OcrCommands::removeLayerFromDocument)};
    QAction *showLayer = menu->addAction(tr("Show OCR Layer"));
    showLayer->setCheckable(true);
    if (!commands) {
        for (QAction *action : recognition + removal + QList<QAction *>{showLayer})
            action->setEnabled(false);
        return;
    }
    connect(showLayer, &QAction::triggered, commands, [commands] {
        if (RZPDFDocDisplay *view = commands->m_window.pageView())
            view->toggleOCRLayer();
    });
    // The action ticks itself when chosen, so its mark is taken from the view again whenever the
    // menu opens; the view may also have changed since.
    connect(menu, &QMenu::aboutToShow, commands, [commands, showLayer] {
        const RZPDFDocDisplay *view = commands->m_window.pageView();
        showLayer->setEnabled(view != nullptr);
        showLayer->setChecked(view && view->showsOCRLayer());
    });
    connect(menu, &QMenu::aboutToShow, commands, [commands, recognition, removal] {
        const auto document = commands->m_window.document();
        const bool ready = document && document->pageCount() > 0 && !commands->isRunning();
        for (QAction *action : recognition)
            action->setEnabled(ready);
        // removeLayer() does not ask for the owner password as start() does, so the right to
        // change the document is needed beforehand. A null document is already caught by `ready`.
        for (QAction *action : removal)
            action->setEnabled(ready && document->permissions().canModify());
    });
}

void OcrCommands::addFormItems(QMenu *menu, DocumentWindow *window)
{
    OcrCommands *commands = window ? &of(*window) : nullptr;
    QAction *detect = menu->addAction(tr("Detect Form Fields"));
    if (!commands)
        return detect->setEnabled(false);
    connect(detect, &QAction::triggered, commands, &OcrCommands::detectFormFields);
    connect(menu, &QMenu::aboutToShow, commands, [commands, detect] {
        const auto document = commands->m_window.document();
        detect->setEnabled(document && document->pageCount() > 0 && !commands->isRunning());
    });
}

// Falls back to the first page when there is no view or the view reports a negative index.
qsizetype OcrCommands::shownPage() const
{
    const RZPDFDocDisplay *view = m_window.pageView();
    return view && view->pageClosestToCenter() >= 0 ? view->pageClosestToCenter() : 0;
}

void OcrCommands::recognizePage()
{
    recognize({shownPage()});
}

// True means that recognition was requested at once, which takes an earlier judgement of 1. A page
// with status 0 is not judged yet: it gives false although a judgement is started for it, and
// recognition may follow later from the callback.
bool OcrCommands::recognizeInsteadOfSelecting(qsizetype index)
{
    const auto document = m_window.document();
    const auto page = document ? document->pageAtIndex(index) : nullptr;
    const RZPDFDocDisplay *view = m_window.pageView();
    if (!page || !view || m_run)
        return false;
    if (const qint32 status = page->ocrCandidateStatus(); status != 0) {
        if (status == 1)
            recognize({index});
        return status == 1;
    }
    // While a page's judgement is pending, repeated calls start no second one.
    if (m_judging.contains(page.get()))
        return false;
    // The judgement parses the page and may draw it at 300 dpi: a render thread's work.
    m_judging.insert(page.get());
    const QPointer<OcrCommands> self(this);
    const std::weak_ptr<RZPDFPage> judged = page;
    // Kept to take the entry out again, never followed: the page may be gone when the answer
    // comes.
    const RZPDFPage *key = page.get();
    PageImaging::checkPagesAreOCRCandidates(view->renderer(), *document, {index}, [self, judged, key, index](bool scan) {
        if (!self)
            return;
        // Taken out before the checks below, as an entry left behind would keep the page, or a
        // later page at the same address, from being judged.
        self->m_judging.remove(key);
        const auto page = judged.lock();
        const auto shown = self->m_window.document();
        // Only the same page at the same place, and no run started meanwhile.
        if (scan && page && shown && shown->pageAtIndex(index) == page && !self->m_run)
            self->recognize({index});
    });
    return false;
}

void OcrCommands::recognizeDocument()
{
    if (const auto document = m_window.document())
        recognize(PageArtifactCommands::allPages(*document));
}

// Does nothing while an offer, a run or another check is pending, on a locked document, or with
// the preference off. The answer is used only if the window still shows the same document; the
// defaults are held by plain pointer and must outlive the check.
void OcrCommands::documentShown(const QBPreferencesManager &preferences)
{
    const auto document = m_window.document();
    const RZPDFDocDisplay *view = m_window.pageView();
    if (!document || !view || m_offer || m_run || m_checkingScan || document->isLocked()
        || !preferences.ocrOnOpenDocument())
        return;
    // The check parses and may draw pages: it runs off the main thread and answers through the
    // event loop, by which time the window may be gone or busy with something else.
    m_checkingScan = true;
    const QPointer<OcrCommands> self(this);
    UserDefaults *defaults = &preferences.userDefaults();
    // Held weakly: a closed window lets its document go whatever the check does.
    const std::weak_ptr<RZPDFDocument> checked = document;
    PageImaging::checkDocumentNeedsOCR(view->renderer(), *document, [self, checked, defaults](bool needsOCR) {
        if (!self)
            return;
        // Cleared whatever the answer, or no later document in this window would be checked.
        self->m_checkingScan = false;
        const auto shown = self->m_window.document();
        if (needsOCR && shown && shown == checked.lock() && !self->m_offer && !self->m_run)
            self->showOffer(*defaults);
    });
}

void OcrCommands::showOffer(UserDefaults &defaults)
{
    m_offer = new QMessageBox(QMessageBox::Question, tr("Recognize Text"), tr("This document appears to be a scan."),
                              QMessageBox::NoButton, &m_window);
    m_offer->setInformativeText(tr("Recognize its text to make it selectable and searchable, in the languages "
                                   "ticked below?"));
    // The languages go under the texts, across the alert, above its buttons.
    auto *grid = qobject_cast<QGridLayout *>(m_offer->layout());
    // Relies on QMessageBox laying itself out in a grid with a button box; if either is not found,
    // the question appears without the language table.
    auto *buttons = m_offer->findChild<QDialogButtonBox *>();
    if (grid && buttons) {
        grid->removeWidget(buttons);
        // With 3 rows in the grid the table goes to row 3 and the buttons to row 4: removing the
        // buttons does not lower rowCount().
        const int row = grid->rowCount();
        grid->addWidget(new OcrLanguageTable(defaults, m_offer), row, 0, 1, grid->columnCount());
        grid->addWidget(buttons, row + 1, 0, 1, grid->columnCount());
    }
    QPushButton *wholeDocument = m_offer->addButton(tr("Recognize Document"), QMessageBox::AcceptRole);
    QPushButton *thisPage = m_offer->addButton(tr("Recognize Page"), QMessageBox::ActionRole);
    m_offer->addButton(QMessageBox::Cancel);
    m_offer->setDefaultButton(wholeDocument);
    m_offer->setAttribute(Qt::WA_DeleteOnClose);
    // The pages as they are now, whatever happens while the offer is up.
    const QList<qsizetype> pages = PageArtifactCommands::allPages(*m_window.document());
    const qsizetype shown = shownPage();
    QMessageBox *offer = m_offer;
    connect(offer, &QMessageBox::finished, this, [this, offer, wholeDocument, thisPage, pages, shown] {
        // Cancel, or closing the alert, matches neither button and starts nothing.
        if (offer->clickedButton() == wholeDocument)
            recognize(pages);
        else if (offer->clickedButton() == thisPage)
            recognize({shown});
    });
    m_offer->open();
}

void OcrCommands::removeLayerFromPage()
{
    removeLayer({shownPage()}, false);
}

void OcrCommands::removeLayerFromDocument()
{
    if (const auto document = m_window.document())
        removeLayer(PageArtifactCommands::allPages(*document), true);
}

// Takes the layer off through a run and sheet of its own, not through m_run, but does not begin
// during a recognition.
void OcrCommands::removeLayer(const QList<qsizetype> &pages, bool wholeDocument)
{
    const auto document = m_window.document();
    if (m_run || !document)
        return;
    auto started = OcrTextLayer::removalRun(document, pages);
    // A string in place of a run says why the removal cannot start.
    if (std::holds_alternative<QString>(started))
        return void(QMessageBox::warning(&m_window, tr("Remove OCR Layer"), std::get<QString>(started)));
    // Taking the layer off the whole document ends with the completion sound.
    PageRunSheet::run(&m_window, std::move(std::get<std::unique_ptr<PageContentRun>>(started)), tr("Remove OCR Layer"),
                      [wholeDocument] {
                          if (wholeDocument)
                              QBSystemSounds::playOCRSound(QBPreferencesManager::sharedManager(), true);
                      });
}

void OcrCommands::recognize(const QList<qsizetype> &pages, std::function<void(bool)> done)
{
    start(pages, false, std::move(done));
}

void OcrCommands::detectFormFields()
{
    if (const auto document = m_window.document())
        start(PageArtifactCommands::allPages(*document), true, {});
}

// The common way into a run. Where it ends before one begins, `done` gets false if given, so a
// waiting caller is answered in those cases too.
void OcrCommands::start(const QList<qsizetype> &pages, bool detectFields, std::function<void(bool)> done)
{
    const auto document = m_window.document();
    if (m_run || !document) {
        if (done)
            done(false);
        return;
    }
    // Nothing starts until the owner password grants the change.
    if (!document->permissions().canModify()) {
        // On a granted password start() runs again from the top, since a run may have begun or the
        // document gone in the meantime. `done` is copied into both handlers because either may
        // need it.
        m_window.ownerPassword().ask([this, pages, detectFields, done] { start(pages, detectFields, done); }, [done] {
            if (done)
                done(false);
        });
        return;
    }
    m_run = new OcrRun(document, pages, this);
    m_run->setDetectFormFields(detectFields);
    m_run->setStraightenPages(QBPreferencesManager::sharedManager().ocrDeskewAutomatically());
    m_run->setLanguages(OcrLanguages::sentList(UserDefaults::standard()));
    // The sheet is made once and reused, so its cancel handler asks for the current run rather
    // than holding the one it was made for.
    if (!m_sheet) {
        m_sheet = new OcrProgressSheet(&m_window);
        connect(m_sheet, &OcrProgressSheet::cancelled, this, [this] {
            if (m_run)
                m_run->cancel();
        });
    }
    if (detectFields)
        m_sheet->resetForDetectingFormFields();
    else if (pages.size() == 1)
        m_sheet->resetForOCRPage();
    else
        m_sheet->resetForOCRDocument();
    connect(m_run, &OcrRun::progressChanged, m_sheet, &OcrProgressSheet::setProgressValue);
    // Connected, and the sheet opened, before the run starts: if a run ended within start(),
    // finish() would otherwise go uncalled, or the sheet would open after it was hidden.
    connect(m_run, &OcrRun::finished, this, [this, done = std::move(done)] { finish(done); });
    m_sheet->open();
    m_run->start();
}

void OcrCommands::finish(std::function<void(bool)> done)
{
    OcrRun *run = std::exchange(m_run, nullptr);
    m_sheet->hide();
    const bool success = run->succeeded();
    const auto document = m_window.document();
    // A caller waiting for the outcome (a script) reports it itself: no alert then.
    OcrReport report = OcrReport::of(success, run->wasCancelled(), run->messageType(), !done,
                                     document ? DocumentFileCommands::displayName(*document) : QString());
    if (report.alert && !run->launchFailure().isEmpty())
        report.alert->text = run->launchFailure();
    // Not deleted directly, because this code runs inside the run's own finished signal.
    run->deleteLater();
    QBSystemSounds::playOCRSound(QBPreferencesManager::sharedManager(), report.sound == OcrReport::Sound::completed);
    if (report.notification)
        DesktopNotifications::notify(report.notification->title, report.notification->text);
    if (report.alert)
        QMessageBox::warning(&m_window, report.alert->title, report.alert->text);
    // Called last, with the sheet hidden and this run no longer held in m_run, so the caller may
    // start the next run at once.
    if (done)
        done(success);
}

#include "moc_OcrCommands.cpp"
