/*
 * Offers the File menu's commands for new documents, stationery pages and scanning, and carries
 * them out. One object per DocumentOpener, found or made by of(), keeps the stationery and scanner
 * windows between uses. A new document goes from the paper choice through StationeryPage to
 * showUntitled(). A new page uses a separate stationery window that belongs to the document's
 * window, and insertChosenPage() places it once the choice is accepted.
 */
#include "ui/stationery/NewDocumentCommands.h"

#include "model/commands/StationeryPage.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/scan/ScanWindow.h"
#include "ui/stationery/StationeryWindow.h"

#include <QAction>
#include <algorithm>
#include <QMenu>
#include <QMessageBox>

namespace {

void insertChosenPage(RZPDFDocDisplay &view, const StationeryWindow &stationery)
{
    const auto document = view.document();
    if (!document)
        return;
    // Read when the choice is accepted, so the page follows whatever is in view at that moment. An
    // empty document gives -1, and the view then goes to page 0.
    const qint64 after = NewDocumentCommands::pageShown(view);
    const auto page = StationeryPage::pageFrom(*document, stationery.selectedPaperType(),
                                               StationeryPage::pageSizeFor(*document, stationery.choice().landscape(), after));
    if (!page)
        return;
    if (!StationeryPage::insertPagesAfter(*document, {page}, after)) {
        QMessageBox::warning(view.window(), QObject::tr("New Page from Stationery"),
                             QObject::tr("The document's permissions do not allow changing its pages."));
        return;
    }
    // The new page is the one shown, as after any page insertion.
    view.goToPage(after + 1);
}

} // namespace

// The opener as parent owns this object, and of() finds it among the opener's children.
NewDocumentCommands::NewDocumentCommands(DocumentOpener &opener) : QObject(&opener), m_opener(opener) {}

// Defined where ScanWindow and StationeryWindow are complete types, which deleting them through
// owning pointers needs.
NewDocumentCommands::~NewDocumentCommands() = default;

qint64 NewDocumentCommands::pageShown(const RZPDFDocDisplay &view)
{
    const PageLayout &layout = view.layout();
    const qint64 count = layout.pageCount();
    if (count == 0)
        return -1;
    // Keeps the layout's starting page within the document, so callers get a valid index.
    const qint64 start = std::clamp<qint64>(layout.startingPageInView(), 0, count - 1);
    // In the facing view the later page of the pair counts, so an insertion does not split the
    // pair: start 2 with partner 3 gives 3, and so does start 3 with partner 2.
    return layout.viewState() == ViewState::facing ? std::max(start, layout.facingPartner(start)) : start;
}

NewDocumentCommands &NewDocumentCommands::of(DocumentOpener &opener)
{
    // Searches direct children only, which is where the constructor puts the object; without this,
    // each menu built would add another one.
    if (auto *commands = opener.findChild<NewDocumentCommands *>(QString(), Qt::FindDirectChildrenOnly))
        return *commands;
    return *new NewDocumentCommands(opener);
}

void NewDocumentCommands::addToMenu(QMenu *file, DocumentOpener &opener, DocumentWindow *window)
{
    NewDocumentCommands &commands = of(opener);
    file->addAction(tr("&New…"), QKeySequence(Qt::CTRL | Qt::Key_N), &commands, &NewDocumentCommands::newDocument);
    file->addAction(tr("New Blank Document"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N), &commands,
                    &NewDocumentCommands::newBlankDocument);
    QAction *newPage = file->addAction(tr("New Page from Stationery…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // With no window the item is still listed, but disabled and unconnected.
    newPage->setEnabled(window != nullptr);
    if (window)
        connect(newPage, &QAction::triggered, window, [window] { newPageFromStationery(*window); });
    file->addAction(tr("Import from Scanner…"), &commands, [&commands, window] { commands.importFromScanner(window); });
}

void NewDocumentCommands::importFromScanner(DocumentWindow *front)
{
    // `front` counts only when a scan window is made. While one exists, the command just brings it
    // forward, with the window it was first given.
    if (!m_scanWindow) {
        m_scanWindow = std::make_unique<ScanWindow>(*this, front, m_scanFolder.path());
        // Closing lets the window go; the next command opens a new one.
        connect(m_scanWindow.get(), &ScanWindow::closed, this, [this] {
            // Queued, so that the window is not deleted inside its own signal. It may have been
            // shown again before this runs, hence the visibility test.
            if (m_scanWindow && !m_scanWindow->isVisible())
                m_scanWindow.reset();
        }, Qt::QueuedConnection);
    }
    m_scanWindow->show();
    m_scanWindow->raise();
    m_scanWindow->activateWindow();
}

void NewDocumentCommands::newDocument()
{
    // Made once and reused, so accepted is connected once and a choice opens one document. The
    // paper size is set again at each opening.
    if (!m_stationery) {
        m_stationery = std::make_unique<StationeryWindow>();
        m_stationery->setWindowModality(Qt::ApplicationModal);
        connect(m_stationery.get(), &QDialog::accepted, this, &NewDocumentCommands::newDocumentFromChoice);
    }
    m_stationery->setPaperSize(RZPDFDocument::defaultPageSizeWhenNone().size());
    m_stationery->open();
    m_stationery->raise();
}

void NewDocumentCommands::newDocumentFromChoice()
{
    // Without a document, no window opens.
    if (const auto document = StationeryPage::newDocument(m_stationery->selectedPaperType(), m_stationery->choice().pageSize()))
        showUntitled(document);
}

void NewDocumentCommands::newBlankDocument()
{
    // Takes the first paper type and the default size, skipping the stationery window.
    if (const auto document = StationeryPage::newDocument(PaperType::atIndex(0), RZPDFDocument::defaultPageSizeWhenNone().size()))
        showUntitled(document);
}

DocumentWindow *NewDocumentCommands::showUntitled(const std::shared_ptr<RZPDFDocument> &document)
{
    DocumentWindow *window = m_opener.showDocument(document, QString());
    window->raise();
    window->activateWindow();
    return window;
}

void NewDocumentCommands::newPageFromStationery(DocumentWindow &window)
{
    newPageFromStationery(*window.pageView());
}

void NewDocumentCommands::newPageFromStationery(RZPDFDocDisplay &view)
{
    const PageLayout &layout = view.layout();
    // Takes the page at the start of the view, held within the document, or -1 when there are no
    // pages.
    newPageFromStationery(view, layout.pageCount() > 0
                                    ? std::clamp<qint64>(layout.startingPageInView(), 0, layout.pageCount() - 1)
                                    : -1);
}

// `target` shapes only what the window proposes, its orientation and paper size. Where the page
// goes is worked out later, in insertChosenPage().
void NewDocumentCommands::newPageFromStationery(RZPDFDocDisplay &view, qint64 target)
{
    const auto document = view.document();
    QWidget *window = view.window();
    if (!document)
        return;
    // Being a child of the document's window, the stationery window is found again on the next
    // request and is destroyed with its parent.
    auto *stationery = window->findChild<StationeryWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!stationery) {
        stationery = new StationeryWindow(window);
        stationery->setWindowModality(Qt::WindowModal);
    }
    // The page goes into the view that asked last (a split window has two).
    disconnect(stationery, &QDialog::accepted, nullptr, nullptr);
    // The view as context ends the connection when the view goes. Had earlier connections been
    // left in place, one acceptance would insert a page for each past request.
    connect(stationery, &QDialog::accepted, &view, [&view, stationery] { insertChosenPage(view, *stationery); });
    // A target of -1 or past the end leaves the orientation as it was.
    if (target >= 0 && target < document->pageCount()) {
        const QSizeF shown = PageLayout::shownSize(*document->pageAtIndex(target));
        // A page shown 842 × 595 proposes landscape; a square one counts as portrait.
        stationery->setLandscape(shown.width() > shown.height());
    }
    // Asks for the upright size, since the orientation is set separately through setLandscape().
    stationery->setPaperSize(StationeryPage::pageSizeFor(*document, false, target));
    stationery->open();
}
