#pragma once

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

class DocumentOpener;
class DocumentWindow;
class QMenu;
class RZPDFDocDisplay;
class RZPDFDocument;
class ScanWindow;
class StationeryWindow;

// New documents and pages: File ▸ New (the stationery window, application-modal, then an
// untitled document of the chosen paper), New Blank Document (a blank portrait page without
// asking) and New Page from Stationery (the stationery window as a sheet on a document window,
// the page inserted after the page shown) and Import from Scanner (the application's one scan
// window). The application has one set, kept by the opener; scans wait in its private folder,
// removed at quit.
// Main thread.
class NewDocumentCommands : public QObject
{
    Q_OBJECT
public:
    // The application's set, made on first use as a child of the opener.
    static NewDocumentCommands &of(DocumentOpener &opener);
    // The File menu's items; New Page from Stationery is off in a window without a document.
    static void addToMenu(QMenu *file, DocumentOpener &opener, DocumentWindow *window);

    void newDocument();
    void newBlankDocument();
    // The window's stationery sheet, made on first use and kept; landscape when the page shown
    // is wider than high.
    static void newPageFromStationery(DocumentWindow &window);
    static void newPageFromStationery(RZPDFDocDisplay &view);
    // The same sheet on the view's window, landscape when page `target` (from 0) is wider than
    // high; -1 leaves the orientation as it was. The chosen page goes in after the page shown.
    static void newPageFromStationery(RZPDFDocDisplay &view, qint64 target);
    // The stationery window of File ▸ New, none before its first use.
    StationeryWindow *stationeryWindow() const { return m_stationery.get(); }
    // Shows an untitled document in a window of its own.
    DocumentWindow *showUntitled(const std::shared_ptr<RZPDFDocument> &document);
    // The scan window, made when none is open; its scans go into `front`'s document.
    void importFromScanner(DocumentWindow *front);
    ScanWindow *scanWindow() const { return m_scanWindow.get(); }
    // The page after which new pages go: the page shown, or the second of the pair shown; -1
    // without pages.
    static qint64 pageShown(const RZPDFDocDisplay &view);

private:
    explicit NewDocumentCommands(DocumentOpener &opener);
    ~NewDocumentCommands() override;
    void newDocumentFromChoice();

    DocumentOpener &m_opener;
    std::unique_ptr<StationeryWindow> m_stationery;
    std::unique_ptr<ScanWindow> m_scanWindow;
    QTemporaryDir m_scanFolder;
};
