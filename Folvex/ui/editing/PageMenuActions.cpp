/*
 * Builds the page commands of the menus and carries them out on the display's current document.
 * The constructor creates the shared actions once, addToMenu() puts them into a menu, and
 * validate() sets their enabled state each time that menu is about to show. The handlers fetch the
 * document afresh and take their target from the thumbnails, the drawn rectangle, the text
 * selection or the selected object. Watermark, header, footer and deskew changes are prepared as a
 * run that PageRunSheet then carries out, while the other commands act directly. Refusals end in
 * report(), which also repaints the view.
 */
#include "ui/editing/PageMenuActions.h"

#include "model/commands/PageArtifactCommands.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageCommands.h"
#include "model/commands/InsertionRouter.h"
#include "model/commands/LineNumbering.h"
#include "model/commands/PageInsertion.h"
#include "model/pages/RZPageSelection.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/document/RZPDFDocument.h"
#include "model/export/PageCopies.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/PageViewContext.h"
#include "platform/Progress.h"
#include "services/ocr/SkewDetection.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/dialogs/PageRunSheet.h"
#include "ui/dialogs/RZPageRangeViewController.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/pagenumbers/HeaderFooterSheet.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/editing/InsertImagePanel.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/ThumbView.h"
#include "ui/stationery/NewDocumentCommands.h"
#include "ui/window/OwnerPasswordCommand.h"
#include "ui/window/CommandItems.h"

#include <QAction>
#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>

using namespace Qt::StringLiterals;

PageMenuActions::PageMenuActions(RZPDFDocDisplay &display, MouseDispatch &dispatch, ObjectEditCommands &objects)
    : QObject(&display), m_display(display), m_dispatch(dispatch), m_objects(objects)
{
    // The order of these calls is the order of the menu, and a null entry in m_items stands for a
    // separator. The lists m_turns, m_crops, m_contentActions and m_insertions group the actions
    // that validate() enables by one rule.
    m_turns.append(add(tr("Rotate Left"), [this] { rotate(PageCommands::left); }));
    m_turns.append(add(tr("Rotate Right"), [this] { rotate(PageCommands::right); }));
    m_items.append(nullptr);
    m_crops.append(add(tr("Crop Page to Selection"), [this] { crop(false); }));
    m_crops.append(add(tr("Crop Document to Selection"), [this] { crop(true); }));
    m_items.append(nullptr);
    m_watermark = add(tr("Convert to Watermark…"), [this] { convertToWatermark(); });
    m_contentActions.append(add(tr("Remove Watermark"), [this] { removeArtifacts(PageStamps::watermark, false); }));
    m_contentActions.append(add(tr("Remove Page Header"), [this] { removeArtifacts(PageStamps::header, false); }));
    m_contentActions.append(add(tr("Remove Page Footer"), [this] { removeArtifacts(PageStamps::footer, false); }));
    m_contentActions.append(add(tr("Remove Document Header"), [this] { removeArtifacts(PageStamps::header, true); }));
    m_contentActions.append(add(tr("Remove Document Footer"), [this] { removeArtifacts(PageStamps::footer, true); }));
    m_items.append(nullptr);
    m_contentActions.append(add(tr("Rotate and Deskew Document"), [this] { deskew(); }));
    m_items.append(nullptr);
    m_contentActions.append(add(tr("Add Line Numbers"), [this] { addLineNumbers(); }));
    m_items.append(nullptr);
    m_insertions.append(add(tr("Insert Blank Page…"), [this] { insertBlankPage(); }));
    m_insertions.append(add(tr("Insert Image…"), [this] { insertImage(); }));
    // The names are tied to positions in the lists, which follow the append order above:
    // m_contentActions[5] is the deskew command and [6] the line numbers. An action added between
    // them shifts the later positions, so this table has to change with it.
    CommandItems::name({{m_turns[0], "rotateLeft:"}, {m_turns[1], "rotateRight:"}, {m_crops[0], "cropPageToSelection:"},
                 {m_crops[1], "cropDocumentToSelection:"}, {m_watermark, "convertToWatermark:"},
                 {m_contentActions[0], "removeWatermark:"}, {m_contentActions[1], "removePageHeader:"},
                 {m_contentActions[2], "removePageFooter:"}, {m_contentActions[3], "removeDocumentHeader:"},
                 {m_contentActions[4], "removeDocumentFooter:"}, {m_contentActions[5], "rotateAndDeskewDocument:"},
                 {m_contentActions[6], "insertLineNumbers:"},
                 {m_insertions[0], "insertBlankPage:"}, {m_insertions[1], "insertImage:"}});
    // This action is not made by add(), so it is in no list that addToMenu() or validate() walks;
    // insertHeaderFooter() checks the rights itself. The doubled ampersand shows as a single one.
    m_headerFooter = new QAction(tr("Insert Header && Footer…"), this);
    m_headerFooter->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
    connect(m_headerFooter, &QAction::triggered, this, &PageMenuActions::insertHeaderFooter);
}

void PageMenuActions::insertBlankPage()
{
    const auto document = m_display.document();
    if (!document)
        return;
    // Adding pages depends on the right to assemble the document, not on the right to change its
    // content.
    if (!document->permissions().canAssembleDocument())
        return report(PageListCommands::assemblyRefusal());
    m_dispatch.releaseNewCreateItemIfNeeded();
    NewDocumentCommands::newPageFromStationery(m_display);
}

void PageMenuActions::insertImage()
{
    const auto document = m_display.document();
    if (!document)
        return;
    if (!document->permissions().canAssembleDocument())
        return report(PageListCommands::assemblyRefusal());
    // Asked from the thumbnails (they have the focus), the files become pages there.
    auto *thumbs = qobject_cast<ThumbView *>(QApplication::focusWidget());
    // Thumbnails that have the focus in another window do not count; the files then go into this
    // view.
    if (thumbs && thumbs->window() != m_display.window())
        thumbs = nullptr;
    // The dialog takes the focus, so the focused widget has to be looked up before it opens.
    const QStringList paths = InsertImagePanel::chooseFiles(m_display.window(), tr("Insert Image"));
    if (paths.isEmpty())
        return;
    if (thumbs)
        return thumbs->insertFromFiles(paths);
    InsertionRouter router(m_dispatch.context(), m_objects, m_display.viewSettings().viewState == 1);
    qbpdf::UndoManager &undo = document->undoManager();
    // The group makes one undo step of several files. It is closed before the result is looked at,
    // so a refusal does not leave it open, and the step is named only when something was added.
    undo.beginUndoGrouping();
    const bool added = router.addFiles(paths);
    undo.endUndoGrouping();
    if (!added)
        return report(router.refusal());
    undo.setActionName(tr("Insert Image"));
}

// Makes an action, gives it the next place in the menu and returns it, so that the caller can also
// file it under an enabling rule.
QAction *PageMenuActions::add(const QString &title, std::function<void()> command)
{
    auto *action = new QAction(title, this);
    connect(action, &QAction::triggered, this, std::move(command));
    m_items.append(action);
    return action;
}

void PageMenuActions::addToMenu(QMenu *menu, PageMenuActions *actions, DocumentOpener *opener)
{
    // Without a page view the menu holds just one greyed item and nothing is connected to it.
    if (!actions) {
        menu->addAction(tr("Rotate Left"))->setEnabled(false);
        return;
    }
    // The actions belong to the PageMenuActions object and not to the menu, so several menus can
    // show the same ones and share their enabled state.
    for (QAction *action : std::as_const(actions->m_items)) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    if (opener) {
        menu->addSeparator();
        // This item belongs to the menu it is added to and is not touched by validate(). Its
        // lambda keeps the opener's address, so the opener has to outlive the item.
        menu->addAction(tr("New Document from Selection"), actions, [actions, opener] {
            actions->newFromSelection(*opener);
        })->setObjectName(u"newFromSelection:"_s);
    }
    // Rights, selection and rectangle can change between two openings, so the states are worked
    // out anew before each one.
    connect(menu, &QMenu::aboutToShow, actions, &PageMenuActions::validate);
}

void PageMenuActions::validate()
{
    const auto document = m_display.document();
    const bool pages = document && document->pageCount() > 0;
    // pages is false without a document, so the short circuit also guards the pointer. A document
    // that grants assembling but not changing has its turns and insertions enabled, and its crops
    // and content commands disabled.
    for (QAction *action : std::as_const(m_turns))
        action->setEnabled(pages && document->permissions().canAssembleDocument());
    const bool modifiable = pages && document->permissions().canModify();
    for (QAction *action : std::as_const(m_crops))
        action->setEnabled(modifiable && m_dispatch.band().hasSelectionRect());
    for (QAction *action : std::as_const(m_contentActions))
        action->setEnabled(modifiable);
    const auto selected = m_dispatch.selection().items();
    // The page count is left out here on purpose of the rule: a document without pages can still
    // take its first one.
    for (QAction *action : std::as_const(m_insertions))
        action->setEnabled(document && document->permissions().canAssembleDocument());
    // Only the first selected object is asked, as convertToWatermark() converts just that one.
    m_watermark->setEnabled(modifiable && !selected.isEmpty() && selected.first()->pdfImprint());
}

// Gives the pages a command is meant for: the selected thumbnails or, failing those, the page in
// view. The list has at least one entry. With thumbnails 2 and 5 selected it is {2, 5}; once the
// thumbnails are hidden it is the page in view alone.
QList<qsizetype> PageMenuActions::pagesMeant() const
{
    // The window's thumbnails, while they show and select pages of this view.
    const auto *window = qobject_cast<DocumentWindow *>(m_display.window());
    // The window may be showing another page view, whose thumbnails would then name pages of a
    // different view.
    const ThumbView *thumbs = window && window->pageView() == &m_display ? window->thumbView() : nullptr;
    QList<qsizetype> pages;
    if (thumbs && thumbs->isVisible())
        for (const qint64 index : thumbs->selectedIndexes())
            pages.append(qsizetype(index));
    if (pages.isEmpty())
        pages.append(qsizetype(m_display.pageInView()));
    return pages;
}

void PageMenuActions::rotate(qint64 degrees)
{
    // report() is called on success too, where it only repaints the turned pages.
    if (const auto document = m_display.document())
        report(PageCommands::rotatePages(*document, pagesMeant(), degrees));
}

void PageMenuActions::crop(bool allPages)
{
    const auto document = m_display.document();
    if (!document || !m_dispatch.band().hasSelectionRect())
        return;
    const QRectF rect = m_dispatch.band().selectionRect();
    // The arguments are a first page and a count: the whole document is 0 and pageCount(), the
    // single page is the first one in view and 1. Selected thumbnails play no part here.
    const auto error = allPages ? PageCommands::cropPages(*document, 0, document->pageCount(), rect)
                                : PageCommands::cropPages(*document, m_dispatch.context().firstPageInView(), 1, rect);
    // The cropped page is the rectangle now: the rectangle over it goes.
    if (!error)
        m_dispatch.dropSelectionRect();
    report(error);
}

void PageMenuActions::removeArtifacts(const QString &subtype, bool allPages)
{
    const auto document = m_display.document();
    if (!document)
        return;
    const QList<qsizetype> pages = allPages ? PageArtifactCommands::allPages(*document) : pagesMeant();
    // The result holds either the text of a refusal or the run. The text has to be tested for
    // first, since std::get throws on the other alternative.
    auto started = PageArtifactCommands::removalRun(document, pages, subtype);
    if (std::holds_alternative<QString>(started))
        return report(std::get<QString>(started));
    PageRunSheet::run(m_display.window(), std::move(std::get<std::unique_ptr<PageContentRun>>(started)),
                      tr("Removing %1").arg(subtype));
}

// Works in two stages: the skew of all pages is detected first under a progress sheet, and only
// then does a second sheet run the correction built from the findings.
void PageMenuActions::deskew()
{
    const auto document = m_display.document();
    if (!document || !document->permissions().canModify())
        return;
    auto *detection = new SkewDetection(document, PageArtifactCommands::allPages(*document), RZPDFTavrelWrapper::shared(),
                                        std::chrono::seconds(60), this);
    auto *progress = new Progress(document->pageCount(), true, detection);
    auto *sheet = new RZProgressWindowController(m_display.window());
    sheet->setTitleText(tr("Straightening Pages"));
    sheet->setSubtitleText(tr("Completed"));
    sheet->setProgress(progress);
    sheet->displayProgressAsCountAndTotal();
    // A result of 0 is QDialog's Rejected, so dismissing the sheet stops the detection.
    connect(sheet, &QDialog::finished, detection, [detection](int result) {
        if (result == 0)
            detection->cancel();
    });
    connect(detection, &SkewDetection::pageCounted, progress, &Progress::setCompletedUnitCount);
    // Both deletions wait for the event loop, so detection can still be asked for its correction
    // run below. After a cancel no correction starts and the document keeps its pages as they
    // were.
    connect(detection, &SkewDetection::finished, this, [this, detection, sheet] {
        sheet->deleteLater();
        detection->deleteLater();
        if (!detection->isCancelled())
            PageRunSheet::run(m_display.window(), detection->correctionRun(), tr("Straightening Pages"));
    });
    sheet->displayWithParentWindow(m_display.window());
    // The start comes after the connections and the sheet, so that neither a counted page nor an
    // early finish is missed.
    detection->start();
}

void PageMenuActions::addLineNumbers()
{
    const auto document = m_display.document();
    if (!document || document->pageCount() == 0)
        return;
    if (!document->permissions().canModify())
        return report(tr("The document's permissions do not allow changing it."));
    const QFont font = QBPreferencesManager::sharedManager().pageNumberingFont();
    const TextSelection &text = m_dispatch.textSelection();
    // The first source that exists wins: selected running text, then the drawn rectangle, then a
    // rectangular text selection. The drawn rectangle is applied to all the pages meant, the text
    // rectangle only to its own page, where a negative page means there is none.
    if (text.hasStreamSelection()) {
        LineNumbering::numberSelectedText(*document, text.normalized(), font);
    } else if (m_dispatch.band().hasSelectionRect()) {
        LineNumbering::numberLinesWithin(*document, pagesMeant(), m_dispatch.band().selectionRect(), font);
    } else if (const TextSelection::Rectangle &area = text.rectangle(); area.page >= 0 && !area.rect.isEmpty()) {
        LineNumbering::numberLinesWithin(*document, {area.page}, area.rect, font);
    } else {
        // open() returns at once, so the box lives on the heap and deletes itself when closed.
        auto *box = new QMessageBox(QMessageBox::Information, tr("Insert Line Numbers"),
                                    tr("Select the text whose lines are to be numbered, or draw a rectangle around "
                                       "them with the rectangle tool, then choose Add Line Numbers again."),
                                    QMessageBox::Ok, m_display.window());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    }
    // The numbering functions report nothing back, so the view is repainted here whichever way was
    // taken.
    m_display.update();
}

void PageMenuActions::convertToWatermark()
{
    const auto document = m_display.document();
    const auto selected = m_dispatch.selection().items();
    if (!document || selected.isEmpty() || !selected.first()->pdfImprint())
        return;
    auto *sheet = new RZPageRangeViewController(int(document->pageCount()), {int(m_dispatch.editingPage())},
                                                m_display.window());
    sheet->setWindowTitle(tr("Convert to Watermark"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The object is fixed now, because the selection may be a different one by the time the sheet
    // is accepted.
    const auto object = selected.first();
    connect(sheet, &QDialog::accepted, this, [this, sheet, document, object] {
        PageStamps::Watermark watermark;
        watermark.object = object->pdfImprint();
        // The pop-up holds a percentage and the watermark takes a fraction: 50 becomes 0.5. The
        // rotation stays in degrees.
        watermark.opacity = sheet->opacityPopUpButton()->currentData().toDouble() / 100;
        watermark.rotationDegrees = sheet->rotationPopupButton()->currentData().toDouble();
        QList<qsizetype> pages;
        for (const int index : sheet->selectedPages())
            pages.append(index);
        // A refusal returns before the run and its follow-up are handed on, so the object then
        // stays on the page.
        auto started = PageArtifactCommands::watermarkRun(document, pages, watermark);
        if (std::holds_alternative<QString>(started))
            return report(std::get<QString>(started));
        // The object now lives in the page content: it leaves the page as one more undo step.
        PageRunSheet::run(m_display.window(), std::move(std::get<std::unique_ptr<PageContentRun>>(started)),
                          tr("Convert to Watermark"), [this, object] { m_objects.deleteItems({object}); });
    });
    sheet->open();
}

void PageMenuActions::insertHeaderFooter()
{
    const auto document = m_display.document();
    if (!document || document->pageCount() == 0)
        return;
    if (!document->permissions().canModify()) {
        // In a document window the owner password grants the rights, and the command starts again.
        auto *window = qobject_cast<DocumentWindow *>(m_display.window());
        if (!window || window->pageView() != &m_display)
            return report(tr("The document's permissions do not allow changing it."));
        return window->ownerPassword().ask([this] { insertHeaderFooter(); });
    }
    // The sheet is made once and kept, so it opens again as it was left. The connection belongs
    // inside this block; made at each call, one OK would insert the header several times.
    if (!m_headerFooterSheet) {
        m_headerFooterSheet = new HeaderFooterSheet(QBPreferencesManager::sharedManager(), m_display.window());
        connect(m_headerFooterSheet, &QDialog::accepted, this, [this] {
            // The sheet outlives a single use, so the document is the one shown at the time of the
            // OK, not the one it was created for.
            const auto document = m_display.document();
            QString error;
            const auto settings = HeaderFooterSettings::fromMap(m_headerFooterSheet->settings(), &error);
            if (!document || !settings)
                return report(error);
            auto started = PageArtifactCommands::headerFooterRun(document, *settings);
            if (std::holds_alternative<QString>(started))
                return report(std::get<QString>(started));
            PageRunSheet::run(m_display.window(), std::move(std::get<std::unique_ptr<PageContentRun>>(started)),
                              settings->isHeader() ? tr("Inserting Headers") : tr("Inserting Footers"));
        });
    }
    // The count is set at each opening, since pages may have come or gone since the last one.
    m_headerFooterSheet->setPageCount(quint64(document->pageCount()));
    m_headerFooterSheet->open();
}

void PageMenuActions::newFromSelection(DocumentOpener &opener)
{
    const auto document = m_display.document();
    // Without a document the page is null as well, so the one test below covers both. The page is
    // the first one in view, whatever the thumbnails have selected.
    const auto page = document ? document->pageAtIndex(m_dispatch.context().firstPageInView()) : nullptr;
    if (!page)
        return;
    // A rectangle counts only while the current tool is one that selects rectangles. With another
    // tool a rectangle left over is ignored and the full page is copied.
    const bool area = m_dispatch.toolState().paletteItemSelectsRect() && m_dispatch.band().hasSelectionRect();
    QString error;
    const auto copy = PageCopies::documentCopyWithPages(*document, {page},
                                                        area ? std::optional(m_dispatch.band().selectionRect())
                                                             : std::nullopt,
                                                        &error);
    if (!copy)
        return report(error);
    // Closing it asks to save.
    copy->setDocumentEdited(true);
    opener.showDocument(copy, QString());
}

// An empty optional means success and only repaints. A QString passed in turns into a filled
// optional, so it brings up the warning whatever its text, and callers have to test for failure
// first.
void PageMenuActions::report(const std::optional<QString> &error)
{
    if (error)
        QMessageBox::warning(m_display.window(), QString(), *error);
    m_display.update();
}
