#pragma once

#include "model/view/CommandSnapshot.h"

#include "model/view/ViewSettings.h"
#include "ui/find/RZFindWindowController.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

class DocDisplaySeam;
class CommandItems;
class DocSpecificSettingsStore;
class DocumentExportCommands;
class OwnerPasswordCommand;
class DocumentFileCommands;
class DocumentToolbar;
class EditingBar;
class FindCommands;
class PageLayoutCommands;
class PageMenuActions;
class PageObjectActions;
class TextEditActions;
class PageViewCommands;
class PageViewEditing;
class PageViewSeam;
class PDFArchiveLock;
class QAction;
class QFrame;
class FormSubmitSheets;
class QBPDFDestination;
class QBPreferencesManager;
class QSplitter;
class RZPDFBackgroundPageRenderer;
class RZPDFDocDisplay;
class RZPDFDocument;
class RZPDFPage;
class SidebarController;
class SignatureIndicator;
class SignatureStatus;
class SplitController;
class ThumbView;
class TrustedCertificates;
class ViewCommands;

// One document's window: the sidebar beside the canvas, whose split can show a second view of
// the document, titled "name (Page n of N)", with "Edited" after the name while changes are
// unsaved. It reopens the document where it was left (else
// with the preferred page layout and zoom), and remembers that place when it closes and before
// each save. Closing a changed document asks first. Deletes itself when closed. Main thread.
class DocumentWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Save and Save As from the menu: a required field without a value is pointed out first.
    void saveCheckingFields(bool asNewFile);
    // The window's own commands, for its menus.
    struct Actions
    {
        QAction *save, *saveAs;
        // File ▸ Revert To: the version last saved, the file as it was opened.
        QAction *revert, *revertToOpened;
        QAction *nextPage, *previousPage;
        // Show or Hide Sidebar, Editing Bar and Font Bar, titled for what they will do.
        QAction *toggleSidebar, *toggleEditingBar, *toggleFontBar;
        QList<QAction *> sidebarTabs;
        // Opens the bookmarks tab and adds a bookmark for the page in view.
        QAction *addBookmark;
        QAction *splitVertically, *splitHorizontally, *removeSplit;
    };

    DocumentWindow(const std::shared_ptr<RZPDFDocument> &document, RZPDFBackgroundPageRenderer &renderer,
                   QBPreferencesManager &preferences, DocSpecificSettingsStore &settingsStore);
    ~DocumentWindow() override;

    std::shared_ptr<RZPDFDocument> document() const { return m_document; }
    RZPDFDocDisplay *pageView() const { return m_pageView; }
    // The grid of the thumbnails tab; none when the tab is not there.
    ThumbView *thumbView() const;
    PageViewSeam &pageViewSeam() const;
    SidebarController &sidebar() const { return *m_sidebar; }
    SplitController &split() const { return *m_split; }
    DocumentFileCommands &fileCommands() const { return *m_fileCommands; }
    // Print, export and mail, with their menu items.
    DocumentExportCommands &exportCommands() const { return *m_exportCommands; }
    // File ▸ Enter Owner Password…, and the owner password asked for by commands that need it.
    OwnerPasswordCommand &ownerPassword() const { return *m_ownerPassword; }
    FormSubmitSheets &submitSheets() const { return *m_submitSheets; }
    const Actions &actions() const { return m_actions; }
    DocumentToolbar &toolbar() const { return *m_toolbar; }
    EditingBar &editingBar() const { return *m_editingBar; }
    // "EditorBarVisible": whether new windows show the editing bar; only its toggle writes it.
    static inline const QString editorBarVisibleKey = u"EditorBarVisible"_s;
    static inline const QString fontBarVisibleKey = u"FontBarVisible"_s;
    // The page view's Edit and Tools commands.
    PageViewCommands &pageViewCommands() const;
    PageObjectActions &pageObjectActions() const;
    PageMenuActions &pageMenuActions() const;
    TextEditActions &textEditActions() const;
    // Zoom, Go to Page, Back and Forward, for the page view that has the keyboard.
    ViewCommands &viewCommands() const { return *m_viewCommands; }
    // Find, Use Selection for Find, Find Next and Previous, and the find window they show.
    FindCommands &findCommands() const { return *m_findCommands; }
    // The document's signatures, checked as it opens and after each save, and their indicator
    // in the corner of the page view.
    SignatureStatus &signatureStatus() const { return *m_signatureStatus; }
    SignatureIndicator &signatureIndicator() const { return *m_signatureIndicator; }
    // The View menu's page layout items.
    PageLayoutCommands &layoutCommands() const { return *m_layoutCommands; }
    // The lock of a PDF/A document, with its Unlock item.
    PDFArchiveLock &archiveLock() const { return *m_archiveLock; }
    // Brings the actions' checks and enabled states up to date (a menu calls it as it opens).
    void updateActions();
    // The one rule set's items: every menu of the window is validated by it as it opens.
    CommandItems &commandItems() const { return *m_commandItems; }
    // The View menu's grid and snapping switches.
    QList<QAction *> gridActions() const { return m_gridActions; }
    // Where the window's page views send links to other files.
    void setLinkedFileOpener(std::function<void(const QString &, const std::shared_ptr<QBPDFDestination> &)> opener);
    // Sizes the window for the document and puts it where it was left, else at the top left.
    void placeOnScreen();
    // The document's pages are in: the title; once the window is laid out, the view where it was
    // left (else the preferences' zoom), the page a link from another document leads to, and the
    // lock of a PDF/A document.
    void documentOpened(std::optional<qint64> destinationPage = std::nullopt);
    // Stores where the document is left (page, zoom, frame) while the preference says so.
    void saveDocSpecificSettings();
    // Closes without asking (the user answered already, or the program is quitting).
    void closeWithoutAsking();
    // Tells the panels that follow the window in front of its page view and selection.
    void announceSelection();
    // Why the document refuses changes, as the notice over the pages says it; empty while no
    // notice is shown.
    QString editingNotice() const;

    // The tool windows the window holds (note windows and the like): shown with 0.8 opacity
    // while the window is active, hidden while another window is.
    static constexpr double kChildWindowOpacity = 0.8;

Q_SIGNALS:
    // The user cancelled closing a changed document.
    void closeCancelled();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the window's command rules read, of the view that has the keyboard.
    CommandSnapshot commandSnapshot() const;
    void makeGridActions();
    void makeActions();
    void makeBars();
    QWidget *makeCentralColumn();
    void refreshEditingNotice();
    // The window's action of a command name, its menus' included; none when there is none.
    QAction *commandAction(const QString &command) const;
    void makeHighlightAction();
    void addColorButton();
    void addFontBar();
    void toggleFontBar();
    RZFindWindowController::Hooks findHooks();
    // What the page view's button actions do beyond the document: print, redraw.
    void connectFormActions();
    // A search hit on a page: its characters selected and brought into sight.
    void showTextHit(qbpdf::Range range, qint64 pageIndex);
    void toggleEditingBar();
    void setEditingBarVisible(bool visible);
    void refreshTitle();
    // The page column shows the document's pages again; only another list of pages needs it.
    void reloadPages();
    std::vector<std::weak_ptr<RZPDFPage>> pageList() const;
    bool pageListChanged() const;
    void showPageInTitle(qint64 page);
    // The page view with the focus: the second one of a split, else the main one.
    PageViewSeam &activePageView() const;
    RZPDFDocDisplay *activeDocDisplay() const;
    void setInitialWindowState(std::optional<qint64> destinationPage);
    std::optional<ViewSettings> loadDocSpecificSettings() const;
    // Only documents read from a file of their own, while the preference says so.
    bool remembersDocument() const;
    void showChildWindows(bool show);
    // The properties panel follows the selection of the window in front.
    void announceToFollowers();

    std::shared_ptr<RZPDFDocument> m_document;
    RZPDFBackgroundPageRenderer &m_renderer;
    QBPreferencesManager &m_preferences;
    DocSpecificSettingsStore &m_settingsStore;
    RZPDFDocDisplay *m_pageView;
    PageViewEditing *m_editing = nullptr;
    std::unique_ptr<DocDisplaySeam> m_seam;
    QSplitter *m_outer;
    QSplitter *m_canvas;
    SidebarController *m_sidebar;
    SplitController *m_split;
    DocumentFileCommands *m_fileCommands;
    DocumentExportCommands *m_exportCommands;
    ViewCommands *m_viewCommands;
    FindCommands *m_findCommands = nullptr;
    std::unique_ptr<TrustedCertificates> m_trustedCertificates;
    SignatureStatus *m_signatureStatus;
    SignatureIndicator *m_signatureIndicator;
    PageLayoutCommands *m_layoutCommands;
    PDFArchiveLock *m_archiveLock;
    OwnerPasswordCommand *m_ownerPassword;
    FormSubmitSheets *m_submitSheets = nullptr;
    DocumentToolbar *m_toolbar = nullptr;
    CommandItems *m_commandItems = nullptr;
    QList<QAction *> m_gridActions;
    EditingBar *m_editingBar = nullptr;
    Actions m_actions{};
    // Where the document was left, looked up once as the window is made.
    std::optional<ViewSettings> m_loadedSettings;
    bool m_closeAnswered = false;
    QFrame *m_notice = nullptr;
    bool m_noticeDismissed = false;
    std::function<void(const QString &, const std::shared_ptr<QBPDFDestination> &)> m_linkedFileOpener;
    // The tool windows hidden while the window was not active.
    QList<QPointer<QWidget>> m_hiddenChildWindows;
    // The pages the page column was last loaded with.
    std::vector<std::weak_ptr<RZPDFPage>> m_shownPages;
};
