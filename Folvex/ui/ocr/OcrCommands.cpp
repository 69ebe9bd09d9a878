#include "ui/ocr/OcrCommands.h"

#include "model/document/RZPDFDocument.h"
#include "model/ocr/OcrRun.h"
#include "model/ocr/OcrTextLayer.h"
#include "platform/UserDefaults.h"
#include "services/ocr/OcrLanguages.h"
#include "ui/dialogs/PageRunSheet.h"
#include "ui/document/DocumentWindow.h"
#include "ui/ocr/OcrProgressSheet.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QMenu>
#include <QMessageBox>

OcrCommands::OcrCommands(DocumentWindow &window) : QObject(&window), m_window(window) { }

OcrCommands &OcrCommands::of(DocumentWindow &window)
{
    if (auto *existing = window.findChild<OcrCommands *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new OcrCommands(window);
}

void OcrCommands::addToMenu(QMenu *menu, DocumentWindow *window)
{
    OcrCommands *commands = window ? &of(*window) : nullptr;
    const auto item = [menu, commands](const QString &title, void (OcrCommands::*command)()) {
        QAction *action = menu->addAction(title);
        if (commands)
            connect(action, &QAction::triggered, commands, command);
        return action;
    };
    const QList<QAction *> items{item(tr("Recognize Text on Page"), &OcrCommands::recognizePage),
                                 item(tr("Recognize Text in Document"), &OcrCommands::recognizeDocument),
                                 item(tr("Remove OCR Layer"), &OcrCommands::removeLayerFromPage),
                                 item(tr("Remove OCR Layer from Document"), &OcrCommands::removeLayerFromDocument)};
    const QList<QAction *> &all = items;
    if (!commands) {
        for (QAction *action : all)
            action->setEnabled(false);
        return;
    }
    connect(menu, &QMenu::aboutToShow, commands, [commands, all] {
        const auto document = commands->m_window.document();
        const bool modifiable = document && document->pageCount() > 0 && document->permissions().canModify();
        for (QAction *action : all)
            action->setEnabled(modifiable && !commands->isRunning());
    });
}

qsizetype OcrCommands::shownPage() const
{
    const RZPDFDocDisplay *view = m_window.pageView();
    return view && view->pageClosestToCenter() >= 0 ? view->pageClosestToCenter() : 0;
}

void OcrCommands::recognizePage()
{
    recognize({shownPage()});
}

void OcrCommands::recognizeDocument()
{
    const auto document = m_window.document();
    QList<qsizetype> pages;
    for (qsizetype index = 0; document && index < document->pageCount(); ++index)
        pages.append(index);
    recognize(pages);
}

void OcrCommands::removeLayerFromPage()
{
    removeLayer({shownPage()});
}

void OcrCommands::removeLayerFromDocument()
{
    if (const auto document = m_window.document())
        removeLayer(PageArtifactCommands::allPages(*document));
}

void OcrCommands::removeLayer(const QList<qsizetype> &pages)
{
    const auto document = m_window.document();
    if (m_run || !document)
        return;
    auto started = OcrTextLayer::removalRun(document, pages);
    if (std::holds_alternative<QString>(started))
        return void(QMessageBox::warning(&m_window, tr("Remove OCR Layer"), std::get<QString>(started)));
    PageRunSheet::run(&m_window, std::move(std::get<std::unique_ptr<PageContentRun>>(started)), tr("Remove OCR Layer"));
}

void OcrCommands::recognize(const QList<qsizetype> &pages, std::function<void(bool)> done)
{
    const auto document = m_window.document();
    if (m_run || !document || !document->permissions().canModify()) {
        if (done)
            done(false);
        return;
    }
    m_run = new OcrRun(document, pages, this);
    m_run->setLanguages(OcrLanguages::sentList(UserDefaults::standard()));
    if (!m_sheet) {
        m_sheet = new OcrProgressSheet(&m_window);
        connect(m_sheet, &OcrProgressSheet::cancelled, this, [this] {
            if (m_run)
                m_run->cancel();
        });
    }
    if (pages.size() == 1)
        m_sheet->resetForOCRPage();
    else
        m_sheet->resetForOCRDocument();
    connect(m_run, &OcrRun::progressChanged, m_sheet, &OcrProgressSheet::setProgressValue);
    connect(m_run, &OcrRun::finished, this, [this, done = std::move(done)] { finish(done); });
    m_sheet->open();
    m_run->start();
}

void OcrCommands::finish(std::function<void(bool)> done)
{
    OcrRun *run = std::exchange(m_run, nullptr);
    m_sheet->hide();
    const bool success = run->succeeded();
    // A caller waiting for the outcome (a script) reports it itself: no alert then.
    if (!success && !run->wasCancelled() && !done) {
        const QString launch = run->launchFailure();
        const bool all = run->messageType() == OcrRun::allPagesFailed;
        QMessageBox::warning(&m_window,
                             all ? tr("Optical Character Recognition (OCR) failed") : tr("OCR failed on some pages"),
                             !launch.isEmpty() ? launch
                             : all ? tr("This could be due to low-resolution, handwritten, or unusual input.")
                                   : tr("Some pages could not be recognized; they are unchanged."));
    }
    run->deleteLater();
    if (done)
        done(success);
}

#include "moc_OcrCommands.cpp"
