#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/view/DocSpecificSettingsStore.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/PlaceholderPane.h"
#include "ui/sidebar/SidebarPaneRegistry.h"
#include "ui/window/DocumentFileCommands.h"
#include "ui/window/PageViewSeam.h"
#include "ui/window/PaneCollapse.h"
#include "ui/window/SidebarController.h"
#include "ui/window/SplitController.h"
#include "ui/window/TitleFormatter.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PaneCollapseTest, TheWindowGivesUpOrGainsThePanesRoomWithinTheScreen)
{
    const QRect screen(0, 0, 1600, 1200);
    struct Case
    {
        const char *name;
        QRect frame;
        QSize pane;
        bool sideBySide, firstPane, collapsing, alt, fullScreen;
        QRect expected;
    };
    const Case cases[] = {
        {"left pane collapses", {100, 100, 800, 600}, {150, 600}, true, true, true, false, false, {250, 100, 650, 600}},
        {"left pane comes back", {250, 100, 650, 600}, {150, 600}, true, true, false, false, false, {100, 100, 800, 600}},
        {"Alt keeps the frame", {100, 100, 800, 600}, {150, 600}, true, true, true, true, false, {100, 100, 800, 600}},
        {"full screen keeps the frame", {0, 0, 1600, 1200}, {150, 600}, true, true, true, false, true, {0, 0, 1600, 1200}},
        {"right pane at the screen's edge", {1000, 100, 600, 600}, {150, 600}, true, false, false, false, false, {850, 100, 750, 600}},
        {"larger than the screen", {0, 0, 1500, 600}, {300, 600}, true, false, false, false, false, {0, 0, 1600, 600}},
        {"stacked panes keep the top edge", {100, 100, 800, 600}, {800, 200}, false, false, true, false, false, {100, 100, 800, 400}},
        {"left pane back at the left edge", {0, 100, 650, 600}, {150, 600}, true, true, false, false, false, {0, 100, 800, 600}},
    };
    for (const Case &c : cases) {
        PaneCollapse::Inputs inputs;
        inputs.frame = c.frame;
        inputs.paneSize = c.pane;
        inputs.sideBySide = c.sideBySide;
        inputs.firstPane = c.firstPane;
        inputs.collapsing = c.collapsing;
        inputs.altHeld = c.alt;
        inputs.fullScreen = c.fullScreen;
        inputs.screenAvailable = screen;
        EXPECT_EQ(PaneCollapse::newFrame(inputs), c.expected) << c.name;
    }
}

TEST(TitleFormatterTest, TheTitleIsTheNameAndThePageInViewOfTheCount)
{
    EXPECT_EQ(TitleFormatter::title(u"a.pdf"_s, 5, 10), u"a.pdf (Page 5 of 10)"_s);
    EXPECT_EQ(TitleFormatter::title(u"a.pdf"_s, 1, 0), u"a.pdf"_s);
    EXPECT_EQ(TitleFormatter::title(u"a.pdf"_s, 1, 3, true), u"a.pdf"_s);
}

TEST(SidebarControllerTest, ANewWindowsTabComesFromTheDocumentThenThePreference)
{
    struct Case
    {
        bool useAttachments;
        qint64 preference;
        std::optional<int> tab;
    };
    for (const Case &c : {Case{true, -1, 3}, Case{false, -1, std::nullopt}, Case{false, -7, std::nullopt},
                          Case{false, 0, 0}, Case{false, 2, 2}, Case{false, 5, 3}})
        EXPECT_EQ(SidebarController::initialTab(c.useAttachments, c.preference), c.tab) << c.preference;
}

class DocumentWindowShellTest : public ::testing::Test
{
protected:
    // New windows at actual size, so that a page is larger than the sight (the preferred zoom
    // would fit it).
    DocumentWindowShellTest() { m_preferences.setDefaultZoom(0); }

    void TearDown() override
    {
        closeWindowsAndDialogs(m_opener);
    }

    QString write(const QString &name, const QByteArray &data) { return ModelFixtures::writeFile(m_dir, name, data); }

    DocumentWindow *open(const QString &path)
    {
        m_opener.openFile(path);
        const auto windows = m_opener.windows();
        if (windows.isEmpty())
            return nullptr;
        DocumentWindow *window = windows.last();
        // The place where the document was left is applied once the window is laid out.
        QApplication::processEvents();
        return window;
    }

    // Closes the window and lets it go.
    static void closeNow(DocumentWindow *window)
    {
        window->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QSplitter *outerSplit(DocumentWindow *window) { return qobject_cast<QSplitter *>(window->centralWidget()); }

    // Drags the split's divider by `dx` as the user does.
    static void dragDivider(QSplitter *split, int dx)
    {
        QSplitterHandle *handle = split->handle(1);
        const QPoint start(handle->width() / 2, handle->height() / 2);
        auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, handle->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::NoButton);
    }

    static QByteArray sha256(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(DocumentWindowShellTest, PageDownMovesThePageInTheTitle)
{
    DocumentWindow *window = open(write(u"three.pdf"_s, PdfBuilder::withPages(3).build()));
    ASSERT_NE(window, nullptr);
    const QString first = u"three.pdf (Page 1 of 3)"_s;
    EXPECT_EQ(window->windowTitle(), first);
    // A page taller than the sight is paged through before the next one comes.
    for (int i = 0; i < 5 && window->windowTitle() == first; ++i)
        QTest::keyClick(window->pageView(), Qt::Key_PageDown);
    EXPECT_EQ(window->windowTitle(), u"three.pdf (Page 2 of 3)"_s);
    // No page past either end.
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(window->pageView(), Qt::Key_PageDown);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 2);
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(window->pageView(), Qt::Key_PageUp);
    EXPECT_EQ(window->windowTitle(), first);
}

TEST_F(DocumentWindowShellTest, OnShortWidePagesTheTitleFollowsThePageInTheMiddleOfTheSight)
{
    DocumentWindow *window
        = open(write(u"wide.pdf"_s, PdfBuilder::withPages(std::vector<PdfBuilder::Page>(3, {1200, 290})).build()));
    ASSERT_NE(window, nullptr);
    RZPDFDocDisplay *view = window->pageView();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_PageDown);
    // Paged to the end, the first page still reaches the top of the sight; its middle has moved on.
    const QRectF sight = view->viewport()->rect();
    ASSERT_EQ(view->locate({sight.center().x(), 1}).pageIndex, 0);
    const qint64 inMiddle = view->locate(sight.center()).pageIndex;
    ASSERT_GE(inMiddle, 1);
    EXPECT_EQ(window->windowTitle(), u"wide.pdf (Page %1 of 3)"_s.arg(inMiddle + 1));
    EXPECT_EQ(window->pageViewSeam().currentPage(), inMiddle);
}

TEST_F(DocumentWindowShellTest, ADocumentReopensAtThePageItWasLeftAtAndAPageTooFarIsTheLast)
{
    // Pages taller than the view, so that the last one can be the first in view.
    const QString path = write(u"three.pdf"_s, PdfBuilder::withPages(std::vector<PdfBuilder::Page>(3, {600, 4000})).build());
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    window->pageViewSeam().goToPage(1);
    closeNow(window);
    window = open(path);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 1);
    EXPECT_EQ(window->windowTitle(), u"three.pdf (Page 2 of 3)"_s);
    closeNow(window);

    // The file got shorter since, or the store was tampered with, and the window's screen is gone.
    ViewSettings farAway;
    farAway.startPage = 9999;
    farAway.contentSize = {700, 500};
    farAway.windowPosition = {-5000, 9000};
    DocSpecificSettingsStore(m_defaults).saveForFile(path, farAway.toVariantMap());
    window = open(path);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 2);
    EXPECT_EQ(window->size(), QSize(700, 500));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(window->pos()));
    closeNow(window);

    // With the preference off nothing is read or written.
    m_preferences.setRememberDocs(false);
    window = open(path);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 0);
}

TEST_F(DocumentWindowShellTest, TheSidebarOpensAtItsRememberedWidthAndCollapsingResizesTheWindow)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    QSplitter *split = outerSplit(window);
    EXPECT_EQ(split->sizes().first(), 150);

    // Across and along: the offscreen platform may nudge a moved window's top.
    const auto across = [window] { return std::pair(window->x(), window->width()); };
    const auto [x, width] = across();
    window->sidebar().setCollapsed(true);
    EXPECT_EQ(across(), std::pair(x + 150, width - 150));
    EXPECT_EQ(m_defaults.objectForKey(SidebarController::sidebarWidthKey).toDouble(), 150);
    window->sidebar().setCollapsed(false);
    EXPECT_EQ(across(), std::pair(x, width));
    EXPECT_EQ(split->sizes().first(), 150);
    window->sidebar().setCollapsed(true, Qt::AltModifier);
    EXPECT_EQ(across(), std::pair(x, width));
    window->sidebar().setCollapsed(false, Qt::AltModifier);
    // With the frame kept, Shift slides the pane out and back in.
    window->sidebar().setCollapsed(true, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_FALSE(window->sidebar().isCollapsed());
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->sidebar().isCollapsed(); }, 2000));
    EXPECT_EQ(across(), std::pair(x, width));
    window->sidebar().setCollapsed(false, Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([split] { return split->sizes().first() == 150; }, 2000));
    EXPECT_EQ(across(), std::pair(x, width));

    dragDivider(split, 80);
    EXPECT_EQ(m_defaults.objectForKey(SidebarController::sidebarWidthKey).toDouble(), 230);
    DocumentWindow *next = open(write(u"b.pdf"_s, PdfBuilder::withPages(1).build()));
    EXPECT_EQ(outerSplit(next)->sizes().first(), 230);
}

TEST_F(DocumentWindowShellTest, ADocumentAskingForItsAttachmentsOpensOnThatTabWhateverThePreference)
{
    m_preferences.setDefaultSidebar(-1);
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseAttachments >>");
    DocumentWindow *window = open(write(u"attached.pdf"_s, pdf.build()));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->sidebar().isCollapsed());
    EXPECT_EQ(window->sidebar().selectedTab(), SidebarController::attachments);
    // Four tabs shown; the form fields pane is held beside them.
    EXPECT_EQ(window->sidebar().stack()->count(), 4);
    EXPECT_NE(window->sidebar().pane(SidebarController::formFields), nullptr);

    DocumentWindow *plain = open(write(u"plain.pdf"_s, PdfBuilder::withPages(1).build()));
    EXPECT_TRUE(plain->sidebar().isCollapsed());
}

// A pane that keeps what its window hands it and counts how often the window takes it back.
class RecordingPane : public PlaceholderPane
{
public:
    RecordingPane(SidebarContext &received, int &detached)
        : PlaceholderPane(u"Recording"_s), m_received(received), m_detached(detached)
    {
    }
    void attach(const SidebarContext &context) override { m_received = context; }
    void detach() override { ++m_detached; }

private:
    SidebarContext &m_received;
    int &m_detached;
};

TEST_F(DocumentWindowShellTest, APaneAddedToTheRegistryGetsATabAndTheWindowsDocumentPageViewAndPageImages)
{
    SidebarContext received;
    int detached = 0;
    const int tab = SidebarPaneRegistry::add({[&] { return std::make_unique<RecordingPane>(received, detached); }});
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(1).build()));
    SidebarPaneRegistry::remove(tab);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(received.document, window->document());
    EXPECT_EQ(received.pageView, window->pageView());
    EXPECT_EQ(received.pageImages, &m_opener.renderer());
    EXPECT_EQ(window->sidebar().stack()->count(), 5);
    window->sidebar().selectTab(tab);
    EXPECT_EQ(window->sidebar().selectedTab(), tab);
    EXPECT_EQ(window->sidebar().pane(tab)->objectName(), u"Recording"_s);
    EXPECT_EQ(window->actions().sidebarTabs.last()->text(), u"Recording"_s);
    received = {};
    closeNow(window);
    EXPECT_EQ(detached, 1);
}

TEST_F(DocumentWindowShellTest, AClosedWindowLetsItsDocumentAndItsPageImagesGo)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(3).build()));
    ASSERT_NE(window, nullptr);
    window->split().splitVertically();
    window->pageView()->viewport()->grab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pageView()->hasImage(0); }, 20'000));
    const std::weak_ptr<RZPDFDocument> document = window->document();
    closeNow(window);
    EXPECT_TRUE(document.expired());
    EXPECT_EQ(m_opener.renderer().cache().count(), 0);
}

TEST_F(DocumentWindowShellTest, ToolWindowsHideWhileAnotherWindowIsActive)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    auto *note = new QWidget(window, Qt::Tool);
    QApplication::setActiveWindow(window);
    note->show();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(note->isVisible());
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(note->isVisible());
    EXPECT_DOUBLE_EQ(note->windowOpacity(), DocumentWindow::kChildWindowOpacity);
}

TEST_F(DocumentWindowShellTest, ALinkedPDFOpensAtItsDestinationAndOtherFilesAskFirst)
{
    DocumentWindow *from = open(write(u"from.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(from, nullptr);
    auto destination = std::make_shared<QBPDFDestination>();
    destination->setFileDestinationPageNumber(2);

    m_opener.openLinkedFile(m_dir.filePath(u"missing.pdf"_s), destination, from);
    EXPECT_EQ(m_opener.windows().size(), 1);

    m_opener.openLinkedFile(write(u"looks.pdf"_s, "#!/bin/sh\necho not a document\n"), destination, from);
    EXPECT_EQ(m_opener.windows().size(), 1);
    QMessageBox *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    question->button(QMessageBox::Cancel)->click();

    m_opener.openLinkedFile(write(u"to.pdf"_s, PdfBuilder::withPages(std::vector<PdfBuilder::Page>(4, {600, 4000})).build()),
                            destination, from);
    ASSERT_EQ(m_opener.windows().size(), 2);
    QApplication::processEvents();
    EXPECT_EQ(m_opener.windows().last()->pageViewSeam().currentPage(), 2);
}

TEST_F(DocumentWindowShellTest, TheCanvasSplitsOnceAndTurnsAndComesBack)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(2).build()));
    ASSERT_NE(window, nullptr);
    SplitController &split = window->split();
    window->updateActions();
    EXPECT_FALSE(window->actions().removeSplit->isEnabled());
    split.splitVertically();
    PageViewSeam *child = split.childView();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(split.isVerticalSplit());
    split.splitHorizontally();
    EXPECT_EQ(split.childView(), child);
    // The second view, with the focus, is the one the Go menu pages and the title follows.
    QApplication::processEvents();
    QApplication::setActiveWindow(window);
    child->widget()->setFocus();
    child->goToPage(1);
    EXPECT_EQ(window->windowTitle(), u"a.pdf (Page 2 of 2)"_s);
    window->actions().previousPage->trigger();
    EXPECT_EQ(child->currentPage(), 0);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 0);
    EXPECT_FALSE(split.isVerticalSplit());
    window->updateActions();
    EXPECT_TRUE(window->actions().splitVertically->isEnabled());
    EXPECT_FALSE(window->actions().splitHorizontally->isEnabled());
    EXPECT_TRUE(window->actions().removeSplit->isEnabled());
    split.removeSplit();
    EXPECT_FALSE(split.isShowingChildView());
}

TEST_F(DocumentWindowShellTest, SaveAsWritesTheNewFileAndLeavesTheSourceAsItWas)
{
    const QString source = write(u"source.pdf"_s, PdfBuilder::withPages(2).build());
    const QByteArray before = sha256(source);
    DocumentWindow *window = open(source);
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window->pageView(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QFileDialog *dialog = window->fileCommands().saveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Save As"_s);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    const QString target = m_dir.filePath(u"copy.pdf"_s);
    dialog->selectFile(target);
    // As the Return key does.
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(sha256(source), before);
    EXPECT_EQ(window->document()->fileURL(), target);
    EXPECT_EQ(window->windowTitle(), u"copy.pdf (Page 1 of 2)"_s);
    if (!QStandardPaths::findExecutable(u"qpdf"_s).isEmpty()) {
        QProcess qpdf;
        qpdf.start(u"qpdf"_s, {u"--check"_s, target});
        ASSERT_TRUE(qpdf.waitForFinished());
        EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(m_opener.controller().recentDocuments().first(), target);
}

TEST_F(DocumentWindowShellTest, SaveAsIntoAFolderThatCannotBeWrittenTellsAndKeepsTheChanges)
{
    const QString source = write(u"source.pdf"_s, PdfBuilder::withPages(1).build());
    DocumentWindow *window = open(source);
    ASSERT_NE(window, nullptr);
    window->document()->setDocumentEdited(true);
    bool saved = true;
    window->fileCommands().saveAs([&saved](bool succeeded) { saved = succeeded; });
    // A folder below a plain file can be made by no one.
    Q_EMIT window->fileCommands().saveDialog()->fileSelected(source + u"/inside/copy.pdf"_s);
    EXPECT_FALSE(saved);
    QMessageBox *error = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            error = box;
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->text().contains(u"could not be saved"_s)) << error->text().toStdString();
    EXPECT_EQ(window->document()->fileURL(), source);
    EXPECT_TRUE(window->document()->isDocumentEdited());
}

TEST_F(DocumentWindowShellTest, RevertAsksAndThenReadsTheFileAgain)
{
    const QString path = write(u"kept.pdf"_s, PdfBuilder::withPages(2).build());
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    DocumentFileCommands &commands = window->fileCommands();
    EXPECT_FALSE(commands.canRevert()) << "nothing to revert";
    window->document()->removePageAtIndex(1);
    window->document()->setDocumentEdited(true);
    commands.revert();
    QMessageBox *question = commands.question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    question->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(window->document()->pageCount(), 1);

    commands.revert();
    for (QAbstractButton *button : commands.question()->buttons())
        if (button->text() == u"Revert"_s)
            button->click();
    EXPECT_EQ(window->document()->pageCount(), 2);
    EXPECT_FALSE(window->document()->isDocumentEdited());
    EXPECT_EQ(window->windowTitle(), u"kept.pdf (Page 1 of 2)"_s);
}

TEST_F(DocumentWindowShellTest, ClosingAChangedDocumentAsksSaveDontSaveOrCancel)
{
    DocumentWindow *window = open(write(u"changed.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    window->document()->setDocumentEdited(true);
    QSignalSpy cancelled(window, &DocumentWindow::closeCancelled);
    QPointer<DocumentWindow> alive(window);

    window->close();
    QMessageBox *question = window->fileCommands().question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    EXPECT_EQ(question->button(QMessageBox::Discard)->text(), u"Don't Save"_s);
    question->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(window->isVisible());

    window->close();
    window->fileCommands().question()->button(QMessageBox::Discard)->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

} // namespace
