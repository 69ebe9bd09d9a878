/*
 * Drives a portfolio window over a small portfolio built in memory: at the root, a folder "Sub"
 * and the files a.pdf and b.txt. The fixture makes the document with the same kind of commands the
 * window offers. A test then opens the window, works it through actions, keys, clicks or signals,
 * and reads the result back from the folder popup, the model, the preferences or the document. A
 * test that needs a certain view mode stores it in the defaults before open(). The last path,
 * opening a saved portfolio by its file, goes through a DocumentOpener that makes its own window.
 */
#include "model/ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/portfolio/PortfolioCommands.h"
#include "model/portfolio/PortfolioModel.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/document/DocumentOpener.h"
#include "ui/portfolio/PortfolioPreview.h"
#include "ui/portfolio/PortfolioWindow.h"
#include "ui/window/DocumentFileCommands.h"

#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PortfolioWindowTest : public FolderTest
{
protected:
    // The tests count on the order of the root's rows that results here: Sub is row 0, a.pdf row 1
    // and b.txt row 2.
    PortfolioWindowTest()
    {
        document = PortfolioCommands::newPortfolio();
        PortfolioCommands setup(document);
        folder = setup.addNewFolder(setup.rootFolder());
        setup.renameFolder(folder, u"Sub"_s);
        setup.addFilesAtPaths({file(u"a.pdf"_s, ModelFixtures::pages(1)), file(u"b.txt"_s, "hello\n")}, setup.rootFolder());
        // Building the tree used undoable commands. Without this reset, undo in a test could reach
        // back into the setup, and the window would start out as modified.
        document->undoManager().removeAllActions();
        document->setDocumentEdited(false);
    }
    ~PortfolioWindowTest() override
    {
        // The window is null here when a test never called open(). Otherwise the document is
        // marked unedited first, so the window closes over a document with nothing to save.
        if (window) {
            document->setDocumentEdited(false);
            window->close();
        }
    }

    // Called by each test rather than by the constructor, so that a test can first store a view
    // mode for the new window to read.
    void open()
    {
        window = new PortfolioWindow(document, renderer, preferences);
        window->show();
    }
    // Lists the popup from its first item down. The folder shown comes first: inside Sub the list
    // is "Sub", "Untitled".
    QStringList popupTitles() const
    {
        QStringList titles;
        for (int item = 0; item < window->foldersPopup()->count(); ++item)
            titles.append(window->foldersPopup()->itemText(item));
        return titles;
    }
    // Clicks the row of the shown folder in the shown view.
    void selectRow(int row)
    {
        // The row is counted from the view's root index, so row 0 is the first item of the folder
        // shown, whichever folder that is. The click goes to the viewport, since visualRect gives
        // viewport coordinates and an item view takes its mouse events there.
        QAbstractItemView *view = window->currentView();
        const QRect place = view->visualRect(window->model().index(row, 0, view->rootIndex()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
    }

    // The order of these members matters: the directory must exist before the defaults take a path
    // in it, and the defaults before the preferences built on them. The window uses the renderer
    // and the preferences, and the destructor's body closes it before any member goes.
    QTemporaryDir config;
    UserDefaults defaults{config.filePath(u"prefs.conf"_s)};
    QBPreferencesManager preferences{defaults};
    RZPDFBackgroundPageRenderer renderer{1, 0};
    std::shared_ptr<RZPDFDocument> document;
    std::shared_ptr<QBPDFFolder> folder;
    // Turns null by itself when the window is deleted, so the destructor does not call into a
    // window that is gone.
    QPointer<PortfolioWindow> window;
};

} // namespace

TEST_F(PortfolioWindowTest, ViewModesShareTheFolderAndTheModeIsRemembered)
{
    defaults.setObject(PortfolioWindow::viewModeKey, 7);
    open();
    EXPECT_EQ(window->viewMode(), PortfolioWindow::icons) << "a stored mode outside 0 to 2 shows icons";
    EXPECT_EQ(window->windowTitle(), u"Untitled[*]"_s);
    EXPECT_EQ(popupTitles(), QStringList{u"Untitled"_s});
    // The three rows are Sub, a.pdf and b.txt.
    EXPECT_EQ(window->currentView()->model()->rowCount(window->currentView()->rootIndex()), 3);

    window->switchToFolder(folder);
    // The window starts in icons, so with icons last every trigger is a real change of mode. Each
    // one must store its mode and leave the folder as it was.
    for (int mode : {PortfolioWindow::list, PortfolioWindow::columns, PortfolioWindow::icons}) {
        window->actions().viewModes[std::size_t(mode)]->trigger();
        EXPECT_EQ(window->viewMode(), mode);
        EXPECT_EQ(defaults.integerForKey(PortfolioWindow::viewModeKey), mode);
        EXPECT_EQ(window->currentFolder(), folder);
    }
    // Icons are shown by now, yet the hidden list still has Sub as its root: changing the folder
    // reaches the views that are not shown too.
    EXPECT_EQ(window->view(PortfolioWindow::list)->rootIndex(), window->model().indexOfNode(folder.get()));
}

TEST_F(PortfolioWindowTest, DoubleClickEntersAFolderAndBackAndForwardFollowTheTrail)
{
    open();
    QAbstractItemView *view = window->currentView();
    const QModelIndex sub = window->model().indexOfNode(folder.get());
    // Emitting the signal tests the window's answer to it without depending on the timing of two
    // clicks.
    Q_EMIT view->doubleClicked(sub);
    EXPECT_EQ(window->currentFolder(), folder);
    EXPECT_EQ(popupTitles(), (QStringList{u"Sub"_s, u"Untitled"_s}));
    EXPECT_TRUE(window->actions().back->isEnabled());
    // Going up is a new step on the trail, not a step back: the root is put in front and the
    // titles grow from two to three. Back then takes that step off again and makes forward
    // available.
    window->actions().enclosingFolder->trigger();
    EXPECT_EQ(popupTitles(), (QStringList{u"Untitled"_s, u"Sub"_s, u"Untitled"_s}));
    window->actions().back->trigger();
    EXPECT_EQ(popupTitles(), (QStringList{u"Sub"_s, u"Untitled"_s}));
    EXPECT_TRUE(window->actions().forward->isEnabled());
    // The number is a position in the popup. With "Sub", "Untitled" listed, 1 is the root;
    // choosing it also drops the forward step that was available a moment ago.
    window->changeFolder(1);
    EXPECT_EQ(window->currentFolder(), window->commands().rootFolder());
    EXPECT_FALSE(window->actions().forward->isEnabled());
}

TEST_F(PortfolioWindowTest, CommandsAreUndoneThroughTheWindowAndRefreshThePopup)
{
    open();
    window->switchToFolder(folder);
    window->commands().renameFolder(folder, u"Renamed"_s);
    EXPECT_EQ(popupTitles().first(), u"Renamed"_s);
    EXPECT_TRUE(window->isWindowModified());
    window->actions().undo->trigger();
    EXPECT_EQ(popupTitles().first(), u"Sub"_s) << "undo retitles the folder's item";

    // Removing the folder shown drops its item; undo brings the folder back.
    window->changeFolder(1);
    // Row 0 of the root is Sub, so removing it takes the model from three rows to two, and undo
    // gives the third back.
    selectRow(0);
    ASSERT_EQ(window->selectedItems().size(), 1);
    window->actions().remove->trigger();
    EXPECT_EQ(window->model().rowCount(), 2);
    EXPECT_TRUE(document->undoManager().canUndo());
    EXPECT_TRUE(window->actions().undo->isEnabled());
    window->actions().undo->trigger();
    EXPECT_EQ(window->model().rowCount(), 3);

    // Return in the icons renames the selected folder.
    selectRow(0);
    QTest::keyClick(window->currentView(), Qt::Key_Return);
    ASSERT_TRUE(window->currentView()->findChild<QLineEdit *>());
    EXPECT_EQ(window->currentView()->findChild<QLineEdit *>()->text(), u"Sub"_s);
    QTest::keyClick(window->currentView()->findChild<QLineEdit *>(), Qt::Key_Escape);
    // A closed editor is deleted only later, through a posted event. Handling that event now makes
    // sure the search below finds the new folder's editor and not the one Escape closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new folder in the icons is selected and being renamed.
    window->actions().newFolder->trigger();
    const auto *editor = window->currentView()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor) << "the new folder's name is being edited";
    EXPECT_EQ(editor->text(), u"New Folder"_s);
    ASSERT_EQ(window->selectedItems().size(), 1);
    EXPECT_EQ(window->selectedItems().first()->name(), u"New Folder"_s);
}

TEST_F(PortfolioWindowTest, SpaceTogglesThePreviewOfTheSelectedFile)
{
    open();
    window->activateWindow();
    selectRow(2); // b.txt
    ASSERT_TRUE(window->selectionFlags().hasAtLeastOneFileSelection);
    EXPECT_FALSE(window->selectionFlags().selectionCanBeOpenedAsNew);
    EXPECT_FALSE(window->actions().openAsNew->isEnabled());
    // One action both shows and hides the preview, so the same trigger is used again below to
    // close it.
    window->actions().preview->trigger();
    ASSERT_TRUE(window->preview());
    EXPECT_TRUE(window->preview()->isVisible());
    EXPECT_EQ(window->preview()->kind(), u"text"_s);
    selectRow(1); // a.pdf: the preview follows the selection
    EXPECT_EQ(window->preview()->kind(), u"pdf"_s);
    EXPECT_TRUE(window->actions().openAsNew->isEnabled());
    window->actions().preview->trigger();
    EXPECT_FALSE(window->preview()->isVisible());
    // The action was triggered directly above, so its key is checked here on its own.
    EXPECT_EQ(window->actions().preview->shortcut(), QKeySequence(Qt::Key_Space));
}

TEST_F(PortfolioWindowTest, OpenAsNewShowsAnEditedCopyAndSavingRetitlesTheRoot)
{
    open();
    std::shared_ptr<RZPDFDocument> shown;
    // The new document is handed to this function, which lets the test keep it and look at it.
    window->setDocumentShower([&shown](const std::shared_ptr<RZPDFDocument> &document) { shown = document; });
    Q_EMIT window->currentView()->doubleClicked(window->model().index(1, 0)); // a.pdf
    ASSERT_TRUE(shown);
    // The copy counts as edited and has no path, so it is not tied to any file yet.
    EXPECT_TRUE(shown->isDocumentEdited());
    EXPECT_TRUE(shown->fileURL().isEmpty());

    // Added before the save, so the tree read again afterwards has 3 + 1 = 4 rows.
    window->commands().addNewFolder(window->commands().rootFolder());
    ASSERT_TRUE(document->writeSafelyToURL(path(u"Report.pdf"_s), SaveOperation::saveAs, {}));
    // The document was written directly and not by the window's own command, so the signal that
    // makes the window take up the new name is sent by hand.
    Q_EMIT window->fileCommands().saved(path(u"Report.pdf"_s));
    EXPECT_EQ(popupTitles(), QStringList{u"Report.pdf"_s});
    EXPECT_EQ(window->windowTitle(), u"Report.pdf[*]"_s);
    EXPECT_EQ(window->model().rowCount(), 4) << "the tree is read again after the save";
}

TEST_F(PortfolioWindowTest, ExtractToOpensTheOpenableFilesWhenAsked)
{
    open();
    QStringList opened;
    window->setFileOpener([&opened](const QString &path) { opened.append(path); });
    window->selectNode(window->model().nodeOfIndex(window->model().index(1, 0)));
    QItemSelectionModel *selection = window->currentView()->selectionModel();
    // Select without a clearing flag adds b.txt to the selection and keeps a.pdf.
    selection->select(window->model().index(2, 0), QItemSelectionModel::Select); // a.pdf and b.txt
    ASSERT_EQ(window->selectedFiles().size(), 2);
    QTemporaryDir target;
    // The trigger below does not return until the file dialog is closed. The answer to the dialog
    // is therefore queued first and runs inside the dialog's event loop.
    QTimer::singleShot(0, [&target] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(panel);
        panel->findChild<QCheckBox *>(u"portfolio-auto-open"_s)->setChecked(true);
        panel->setDirectory(target.path());
        panel->selectFile(target.path());
        // QFileDialog declares accept() protected while QDialog has it public. The call through
        // the base is virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(panel)->accept();
    });
    window->actions().extractTo->trigger();
    EXPECT_TRUE(QFile::exists(QDir(target.path()).filePath(u"b.txt"_s)));
    EXPECT_EQ(opened, QStringList{QDir(target.path()).filePath(u"a.pdf"_s)}) << "the text file is not opened";
    // The folder chosen for extracting is remembered in the preferences.
    EXPECT_EQ(preferences.localDocumentsPath(), target.path());
}

TEST_F(PortfolioWindowTest, KeysInThePreviewMoveTheSelectionAndSpaceClosesIt)
{
    // In the list the files lie one below the other, so Down goes from a.pdf to b.txt.
    defaults.setObject(PortfolioWindow::viewModeKey, int(PortfolioWindow::list));
    open();
    selectRow(1); // a.pdf
    window->actions().preview->trigger();
    ASSERT_TRUE(window->preview()->isVisible());
    EXPECT_EQ(window->preview()->kind(), u"pdf"_s);
    // The key is sent to the preview, yet it is the view's selection that moves, and the preview
    // then changes from pdf to text.
    QTest::keyClick(window->preview(), Qt::Key_Down);
    ASSERT_EQ(window->selectedFiles().size(), 1);
    EXPECT_EQ(window->selectedFiles().first()->name(), u"b.txt"_s);
    EXPECT_EQ(window->preview()->kind(), u"text"_s);
    QTest::keyClick(window->preview(), Qt::Key_Space);
    EXPECT_FALSE(window->preview()->isVisible());
}

TEST_F(PortfolioWindowTest, AnOpenedPortfolioGetsItsOwnWindowOnce)
{
    const QString saved = path(u"P.pdf"_s);
    ASSERT_TRUE(document->writeSafelyToURL(saved, SaveOperation::saveAs, {}));
    DocumentOpener opener(preferences);
    opener.openFile(saved);
    // Opening the same path a second time must not add a second window.
    opener.openFile(saved);
    EXPECT_TRUE(opener.windows().isEmpty()) << "no document window for a portfolio";
    ASSERT_EQ(opener.portfolioWindows().size(), 1);
    PortfolioWindow *opened = opener.portfolioWindows().first();
    EXPECT_EQ(opened->windowTitle(), u"P.pdf[*]"_s);
    EXPECT_EQ(opened->model().rowCount(), 3);
    EXPECT_TRUE(opener.hasDocuments());
}

TEST_F(PortfolioWindowTest, ANewFolderInTheColumnsIsEnteredAndItsUndoDropsItsItem)
{
    defaults.setObject(PortfolioWindow::viewModeKey, int(PortfolioWindow::columns));
    open();
    // In the columns the new folder also becomes the current one. Undo then removes the very
    // folder that is shown, so the window has to fall back to the root and drop the folder's title
    // from the popup.
    window->actions().newFolder->trigger();
    EXPECT_EQ(window->currentFolder()->name(), u"New Folder"_s);
    EXPECT_EQ(popupTitles(), (QStringList{u"New Folder"_s, u"Untitled"_s}));
    window->actions().undo->trigger();
    EXPECT_EQ(popupTitles(), QStringList{u"Untitled"_s});
    EXPECT_EQ(window->currentFolder(), window->commands().rootFolder());
    window->actions().redo->trigger();
    // Clears away an editor left from the first creation, so that one found below could only come
    // from the redo.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->model().rowCount(), 4);
    EXPECT_FALSE(window->currentView()->findChild<QLineEdit *>()) << "a folder redo brings back is not renamed";
}
