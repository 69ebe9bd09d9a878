#pragma once

#include "model/document/DocumentAlert.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/pageview/services/PageViewPrinter.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class QWidget;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;
class UserDefaults;

// Print, export and mail for one document window: the print dialog, a flattened PDF, a TIFF,
// page images, plain and rich text, and mailing the document or a flattened copy. Each command
// is enabled by what the document's permissions allow (a command run anyway is refused by the
// model: printing without permission fails with code 128 and prints nothing). Every dialog is
// modal to the window and opened with open(), never a nested event loop; exports (and the
// flattening for mail) work one page per turn of the event loop under a progress sheet that can
// cancel them, and a cancelled or failed export leaves no file. Page images for exports and
// prints are asked of the window's background page renderer. Failures are shown in an alert.
// Main thread.
class ExportCommands;

class DocumentExportCommands : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *print, *exportFlattened, *exportTIFF, *exportPageImages, *exportText, *exportRichText;
        QAction *mail, *mailFlattened;
    };
    static constexpr int tiffPixelsPerInch = 300;
    static constexpr int pageImageDotsPerInch = 150;

    DocumentExportCommands(QWidget *window, std::shared_ptr<RZPDFDocument> document, UserDefaults &defaults,
                           RZPDFBackgroundPageRenderer &renderer);

    const Actions &actions() const { return m_actions; }
    // Enables the commands by the document's permissions (a menu calls it as it opens).
    void updateActions();
    // Puts the commands into a File menu; without commands (a window that shows no document) the
    // same items show disabled.
    static void addToMenu(QMenu *file, DocumentExportCommands *commands);

    // Asks for the owner password, then runs the given step once the owner's rights are granted
    // (Mail Flattened Document of a document that may not be printed at full resolution).
    using OwnerPasswordAsker = std::function<void(std::function<void()> granted)>;
    void setOwnerPasswordAsker(OwnerPasswordAsker asker) { m_askOwnerPassword = std::move(asker); }

    // The dialog or progress sheet up now (tests answer them).
    QDialog *dialog() const { return m_dialog; }
    const PageViewPrinter &printer() const { return m_printer; }
    RZProgressWindowController *progressSheet() const { return m_progressSheet; }

Q_SIGNALS:
    // An export or print ended; `path` is the file or folder written, empty for a print.
    void finished(const QString &path, bool succeeded);

private:
    using Step = std::function<bool(qsizetype index)>;
    // Told whether every page was done; answers whether the export succeeded, and may put a
    // reason of its own in `error`.
    using Finish = std::function<bool(bool completed, DocumentAlert &error)>;
    struct PageRun;

    void makeActions();
    void print();
    void openPrintDialog();
    // Asks for a file (or, with `folder`, a folder) in a save dialog, then runs `write` on it.
    void askForTarget(const QString &title, const QString &filter, const QString &suffix, bool folder,
                      std::function<void(const QString &path)> write);
    void exportFlattened(const QString &path);
    void exportText(const QString &path, bool rich);
    void mail(bool flattened);
    void mailFlattened();
    // Hands the file to the desktop's mail program; false when it could not be started. When
    // the desktop finds no mail program to take it, the alert comes later.
    bool mailFile(const QString &path);
    void exportTIFF(const QString &path);
    void exportPageImages(const QString &folder);
    // Runs `step` for each of `count` pages, one per turn of the event loop, under a progress
    // sheet titled `title`, until it fails or is cancelled; then `finish` answers whether the
    // export to `path` succeeded.
    void runPages(const QString &title, const QString &path, qsizetype count, Step step, Finish finish);
    void runNext(const std::shared_ptr<PageRun> &run);
    void report(const QString &path, bool succeeded, const DocumentAlert &error = {});
    void alert(const DocumentAlert &error);

    QWidget *m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    UserDefaults &m_defaults;
    RZPDFBackgroundPageRenderer &m_renderer;
    Actions m_actions{};
    QPointer<QDialog> m_dialog;
    QPointer<RZProgressWindowController> m_progressSheet;
    PageViewPrinter m_printer;
    // File ▸ Export…: the export panel and what it starts.
    ExportCommands *m_exportPanel;
    OwnerPasswordAsker m_askOwnerPassword;
};
