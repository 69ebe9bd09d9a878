/*
 * Checks the document window around its pages: title, sidebar, split view, links, signatures, file
 * commands, history, editing commands and notices. Three tests at the start call static
 * calculations directly with tables of inputs, without a window. The rest open generated PDFs
 * through a DocumentOpener, send keys, clicks or menu actions, and read the outcome from the
 * window, its page view seam, the document or the stored preferences. Alerts and sheets do not
 * block the caller, so a test triggers a command, fetches the open dialog, answers it and then
 * checks the result. Page indexes in the code count from 0, while titles and the page number field
 * count from 1.
 */
#include "DialogAnswers.h"
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/DocSpecificSettingsStore.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "services/pageview/SignatureStatus.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/dialogs/RZGotoPageNumberWindowController.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/forms/SignatureIndicator.h"
#include "ui/sidebar/SidebarPane.h"
#include "ui/sidebar/SidebarPaneRegistry.h"
#include "ui/window/DocumentFileCommands.h"
#include "ui/window/PageViewSeam.h"
#include "ui/window/PaneCollapse.h"
#include "ui/window/SidebarController.h"
#include "ui/window/SplitController.h"
#include "ui/window/TitleFormatter.h"
#include "ui/window/ViewCommands.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/signatures/SignedUpdate.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PaneCollapseTest, TheWindowGivesUpOrGainsThePanesRoomWithinTheScreen)
{
    // A round screen size keeps the expected frames easy to work out: the right edge is at 1600
    // and the bottom edge at 1200.
    const QRect screen(0, 0, 1600, 1200);
    struct Case
    {
        const char *name;
        QRect frame;
        QSize pane;
        // The first pane is the left one when the panes are side by side, and its collapse moves
        // the window's left edge, so that the other pane stays in place on the screen.
        bool sideBySide, firstPane, collapsing, alt, fullScreen;
        QRect expected;
    };
    // A left pane of 150 that collapses turns x 100, width 800 into x 250, width 650. A right pane
    // coming back at x 1000 would need 750 and end at 1750, so the frame slides left to 850. 1500
    // plus 300 exceeds the screen and is cut to 1600. A left pane returning at x 0 would start at
    // -150, so x stays 0 and only the width grows. A stacked pane of 200 takes its height from the
    // bottom edge.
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
        // A fresh set of inputs for each row, so no value carries over from the row before.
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
    // A page count of 0 leaves the page part out, and so does passing true as the fourth argument,
    // even when there are pages.
    EXPECT_EQ(TitleFormatter::title(u"a.pdf"_s, 5, 10), u"a.pdf (Page 5 of 10)"_s);
    EXPECT_EQ(TitleFormatter::title(u"a.pdf"_s, 1, 0), u"a.pdf"_s);
    EXPECT_EQ(TitleFormatter::title(u"a.pdf"_s, 1, 3, true), u"a.pdf"_s);
    // Qt replaces [*] in a window title with its mark for modified windows, or with nothing, and
    // shows a doubled [*][*] as a literal [*]. The placeholder follows the name directly, ahead of
    // any page text.
    EXPECT_EQ(TitleFormatter::withEditedMark(u"a.pdf"_s, false), u"a.pdf[*]"_s);
    EXPECT_EQ(TitleFormatter::withEditedMark(u"a.pdf"_s, true), u"a.pdf[*] \u2014 Edited"_s);
    EXPECT_EQ(TitleFormatter::withEditedMark(u"x[*].pdf"_s, false), u"x[*][*].pdf[*]"_s) << "the name's own [*] is shown";
}

TEST(SidebarControllerTest, ANewWindowsTabComesFromTheDocumentThenThePreference)
{
    struct Case
    {
        bool useAttachments;
        qint64 preference;
        // Empty when the preference names no tab, which is how the window knows to leave the
        // sidebar closed.
        std::optional<int> tab;
    };
    // The document's wish for attachments gives tab 3 even against a preference of -1. Without it,
    // negative numbers give no tab, 0 and 2 are taken as they are, and 5 ends up at 3.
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

    // Windows and dialogs must go while the opener and preferences they were created from still
    // exist; the members are destroyed only after this.
    void TearDown() override
    {
        closeWindowsAndDialogs(m_opener);
    }

    QString write(const QString &name, const QByteArray &data) { return ModelFixtures::writeFile(m_dir, name, data); }

    // Returns the last window in the opener's list, so with several files open it is the newest
    // one. The result is null when the list is empty, which is why the tests assert it before use.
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
        // close() only starts the process. Events are then processed, and the deferred deletions
        // are sent explicitly because processEvents() leaves them out; without that, checks that a
        // window or its document is gone would fail.
        window->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // findChild() searches the whole tree below the central widget and takes no name here. The
    // callers rely on getting the splitter whose first pane is the sidebar.
    static QSplitter *outerSplit(DocumentWindow *window) { return window->centralWidget()->findChild<QSplitter *>(); }

    // Drags the split's divider by `dx` as the user does.
    static void dragDivider(QSplitter *split, int dx)
    {
        // Handle 1 is the one between the first two panes; QSplitter keeps handle 0 hidden.
        QSplitterHandle *handle = split->handle(1);
        const QPoint start(handle->width() / 2, handle->height() / 2);
        // A move event reports no button as its cause but the left one as held, and the release
        // reports the left button with none held any more. The events have to follow this pattern
        // to be taken for a drag.
        auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, handle->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::NoButton);
    }

    // A file that cannot be read gives an empty array instead of a hash, so comparing it with the
    // hash of a readable file fails.
    static QByteArray sha256(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }

    // The members build on each other in this order and are destroyed in reverse, so the opener
    // goes first and the directory with the preferences file last.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(DocumentWindowShellTest, PageDownMovesThePageInTheTitle)
{
    DocumentWindow *window = open(write(u"three.pdf"_s, PdfBuilder::withPages(3).build()));
    ASSERT_NE(window, nullptr);
    const QString first = u"three.pdf[*] (Page 1 of 3)"_s;
    EXPECT_EQ(window->windowTitle(), first);
    // A page taller than the sight is paged through before the next one comes.
    for (int i = 0; i < 5 && window->windowTitle() == first; ++i)
        QTest::keyClick(window->pageView(), Qt::Key_PageDown);
    EXPECT_EQ(window->windowTitle(), u"three.pdf[*] (Page 2 of 3)"_s);
    // No page past either end.
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(window->pageView(), Qt::Key_PageDown);
    // Fifteen presses are more than three pages need, so this shows that paging stops at the last
    // page, index 2, instead of running past it.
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
    // Three pages of height 290 are low enough for several to be in sight at once, which lets the
    // page at the top differ from the page in the middle.
    RZPDFDocDisplay *view = window->pageView();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_PageDown);
    // Paged to the end, the first page still reaches the top of the sight; its middle has moved on.
    const QRectF sight = view->viewport()->rect();
    // A precondition of the test: page 0 must still touch the top edge. Otherwise a title that
    // followed the topmost page would pass as well.
    ASSERT_EQ(view->locate({sight.center().x(), 1}).pageIndex, 0);
    const qint64 inMiddle = view->locate(sight.center()).pageIndex;
    // The middle has to lie on a later page, or the checks below could not tell the two rules
    // apart.
    ASSERT_GE(inMiddle, 1);
    EXPECT_EQ(window->windowTitle(), u"wide.pdf[*] (Page %1 of 3)"_s.arg(inMiddle + 1));
    EXPECT_EQ(window->pageViewSeam().currentPage(), inMiddle);
}

TEST_F(DocumentWindowShellTest, ADocumentReopensAtThePageItWasLeftAtAndAPageTooFarIsTheLast)
{
    // Pages taller than the view, so that the last one can be the first in view.
    const QString path = write(u"three.pdf"_s, PdfBuilder::withPages(std::vector<PdfBuilder::Page>(3, {600, 4000})).build());
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    // Leaves the window on the second page. Closing it stores that place for the path, and the
    // next open() reads it back.
    window->pageViewSeam().goToPage(1);
    closeNow(window);
    window = open(path);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 1);
    EXPECT_EQ(window->windowTitle(), u"three.pdf[*] (Page 2 of 3)"_s);
    closeNow(window);

    // The file got shorter since, or the store was tampered with, and the window's screen is gone.
    ViewSettings farAway;
    // A document of three pages has no page 9999, so the stored value has to be limited to the
    // last index, 2.
    farAway.startPage = 9999;
    farAway.contentSize = {700, 500};
    // A position outside the screen. The size of 700 by 500 is still applied as stored, while the
    // position is brought back onto the primary screen.
    farAway.windowPosition = {-5000, 9000};
    DocSpecificSettingsStore(m_defaults).saveForFile(path, farAway.toVariantMap());
    window = open(path);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 2);
    EXPECT_EQ(window->size(), QSize(700, 500));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(window->pos()));
    closeNow(window);

    // With the preference off nothing is read or written.
    m_preferences.setRememberDocs(false);
    // The entry with page 9999 is still in the store, so opening at page 0 shows that it was
    // ignored.
    window = open(path);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 0);
}

TEST_F(DocumentWindowShellTest, TheSidebarOpensAtItsRememberedWidthAndCollapsingResizesTheWindow)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    QSplitter *split = outerSplit(window);
    // Nothing is stored yet in this test's preferences, so 150 is the width a sidebar starts with.
    EXPECT_EQ(split->sizes().first(), 150);

    // Across and along: the offscreen platform may nudge a moved window's top.
    const auto across = [window] { return std::pair(window->x(), window->width()); };
    // Both values are taken before the first collapse and serve as the reference for the rest of
    // the test. Collapsing moves the left edge right by 150 and takes the same 150 off the width,
    // so the right edge stays where it was.
    const auto [x, width] = across();
    window->sidebar().setCollapsed(true);
    EXPECT_EQ(across(), std::pair(x + 150, width - 150));
    // What is stored is the width of the open pane, not the 0 it has while collapsed; expanding
    // again needs it.
    EXPECT_EQ(m_defaults.objectForKey(SidebarController::sidebarWidthKey).toDouble(), 150);
    window->sidebar().setCollapsed(false);
    EXPECT_EQ(across(), std::pair(x, width));
    EXPECT_EQ(split->sizes().first(), 150);
    window->sidebar().setCollapsed(true, Qt::AltModifier);
    EXPECT_EQ(across(), std::pair(x, width));
    window->sidebar().setCollapsed(false, Qt::AltModifier);
    // With the frame kept, Shift slides the pane out and back in.
    window->sidebar().setCollapsed(true, Qt::AltModifier | Qt::ShiftModifier);
    // Directly after the call the pane is still sliding and does not count as collapsed yet, so
    // the test has to wait for the end state.
    EXPECT_FALSE(window->sidebar().isCollapsed());
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->sidebar().isCollapsed(); }, 2000));
    EXPECT_EQ(across(), std::pair(x, width));
    window->sidebar().setCollapsed(false, Qt::AltModifier | Qt::ShiftModifier);
    // Waits for the full width instead of isCollapsed(), since a pane that is partly out would not
    // yet show that the slide has finished.
    ASSERT_TRUE(QTest::qWaitFor([split] { return split->sizes().first() == 150; }, 2000));
    EXPECT_EQ(across(), std::pair(x, width));

    dragDivider(split, 80);
    // 150 plus the 80 dragged. The drag alone must store the width, without the sidebar being
    // collapsed or the window closed.
    EXPECT_EQ(m_defaults.objectForKey(SidebarController::sidebarWidthKey).toDouble(), 230);
    // A different file, so the width must come from the shared preference and not from anything
    // remembered for a.pdf.
    DocumentWindow *next = open(write(u"b.pdf"_s, PdfBuilder::withPages(1).build()));
    EXPECT_EQ(outerSplit(next)->sizes().first(), 230);
}

TEST_F(DocumentWindowShellTest, ADocumentAskingForItsAttachmentsOpensOnThatTabWhateverThePreference)
{
    // With -1 no tab is preferred and the sidebar would stay closed, as the plain document at the
    // end shows. Anything opened here is due to the document.
    m_preferences.setDefaultSidebar(-1);
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // Object 1 is the catalog; it is replaced by one that also asks viewers to show the
    // attachments.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseAttachments >>");
    DocumentWindow *window = open(write(u"attached.pdf"_s, pdf.build()));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->sidebar().isCollapsed());
    EXPECT_EQ(window->sidebar().selectedTab(), SidebarController::attachments);
    // Five tabs shown, the form fields pane last.
    EXPECT_EQ(window->sidebar().stack()->count(), 5);
    EXPECT_NE(window->sidebar().pane(SidebarController::formFields), nullptr);

    DocumentWindow *plain = open(write(u"plain.pdf"_s, PdfBuilder::withPages(1).build()));
    EXPECT_TRUE(plain->sidebar().isCollapsed());
}

// A pane that keeps what its window hands it and counts how often the window takes it back.
class RecordingPane : public SidebarPane
{
public:
    // The pane belongs to the window, so the test cannot question it after closing. It writes
    // through these references to the test's own variables instead, which therefore have to
    // outlive the window.
    RecordingPane(SidebarContext &received, int &detached) : m_received(received), m_detached(detached) { }
    QString title() const override { return u"Recording"_s; }
    QWidget *widget() override
    {
        // The label is created on the first request and then reused. It starts without a parent,
        // so the widget it is placed in takes it over.
        if (!m_label) {
            m_label = new QLabel(title());
            m_label->setObjectName(title());
        }
        return m_label;
    }
    void attach(const SidebarContext &context) override { m_received = context; }
    void detach() override { ++m_detached; }

private:
    // Becomes null when the label is deleted along with its parent, so the pane holds no stale
    // pointer.
    QPointer<QLabel> m_label;
    SidebarContext &m_received;
    int &m_detached;
};

TEST_F(DocumentWindowShellTest, APaneAddedToTheRegistryGetsATabAndTheWindowsDocumentPageViewAndPageImages)
{
    SidebarContext received;
    int detached = 0;
    // The registry takes a factory and returns the number of the new tab. The factory captures
    // this test's local variables, so it must not stay registered after the test.
    const int tab = SidebarPaneRegistry::add({[&] { return std::make_unique<RecordingPane>(received, detached); }});
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(1).build()));
    // Taken out as soon as the window has made its pane, and ahead of the assertion, so a failure
    // here cannot leave the entry behind for later tests. The open window keeps its pane.
    SidebarPaneRegistry::remove(tab);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(received.document, window->document());
    EXPECT_EQ(received.pageView, window->pageView());
    // The address is compared: the pane must get the opener's own renderer, not a second one with
    // a cache of its own.
    EXPECT_EQ(received.pageImages, &m_opener.renderer());
    // The five tabs a window normally has, plus the recording one.
    EXPECT_EQ(window->sidebar().stack()->count(), 6);
    window->sidebar().selectTab(tab);
    EXPECT_EQ(window->sidebar().selectedTab(), tab);
    EXPECT_EQ(window->sidebar().pane(tab)->objectName(), u"Recording"_s);
    EXPECT_EQ(window->actions().sidebarTabs.last()->text(), u"Recording"_s);
    // Lets go of the test's copy of the context before closing, so that it does not keep hold of
    // anything that belongs to the window.
    received = {};
    closeNow(window);
    EXPECT_EQ(detached, 1);
}

TEST_F(DocumentWindowShellTest, AClosedWindowLetsItsDocumentAndItsPageImagesGo)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(3).build()));
    ASSERT_NE(window, nullptr);
    // The second view shows the same document, so it must let go of it as well when the window
    // closes.
    window->split().splitVertically();
    // Painting the viewport makes the view ask for its page images, which gives the cache
    // something to be emptied of.
    window->pageView()->viewport()->grab();
    // The images are drawn in the background, hence the generous limit of 20 seconds. The wait
    // ends as soon as page 0 has its image.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pageView()->hasImage(0); }, 20'000));
    // A weak pointer does not keep the document alive, so it expires only if the window and all
    // that it used have released theirs.
    const std::weak_ptr<RZPDFDocument> document = window->document();
    closeNow(window);
    EXPECT_TRUE(document.expired());
    EXPECT_EQ(m_opener.renderer().cache().count(), 0);
}

TEST_F(DocumentWindowShellTest, ToolWindowsHideWhileAnotherWindowIsActive)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    // The window is the parent and owns the note, so the test does not delete it.
    auto *note = new QWidget(window, Qt::Tool);
    QApplication::setActiveWindow(window);
    note->show();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The note is only hidden, not closed, and comes back by itself once its window is active
    // again.
    EXPECT_FALSE(note->isVisible());
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(note->isVisible());
    EXPECT_DOUBLE_EQ(note->windowOpacity(), DocumentWindow::kChildWindowOpacity);
}

// A link to another PDF opens it at its destination once the user confirms it in the Open
// dialog; a missing file, and any file that is not a PDF, is refused with an alert.
TEST_F(DocumentWindowShellTest, ALinkedPDFOpensAfterAskingAndOtherFilesAreRefused)
{
    // The link names its target relative to the folder of from.pdf, so the target is put into a
    // subfolder beside it.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"sub"_s));
    const QString target = write(u"sub/to.pdf"_s, PdfBuilder::withPages(std::vector<PdfBuilder::Page>(4, {600, 4000})).build());
    write(u"notes.sh"_s, "#!/bin/sh\necho not a document\n");
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>");
    // Links into another file give the page as a number counted from 0, because they cannot refer
    // to that file's objects. The 2 here is the third page, which the last check expects as index
    // 2.
    pdf.set(4, "<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /Border [0 0 0] "
               "/A << /S /GoToR /F (sub/to.pdf) /D [2 /Fit] >> >>");
    pdf.set(5, "<< /Type /Annot /Subtype /Link /Rect [72 650 200 670] /Border [0 0 0] "
               "/A << /S /GoToR /F (missing.pdf) /D [0 /Fit] >> >>");
    pdf.set(6, "<< /Type /Annot /Subtype /Link /Rect [72 600 200 620] /Border [0 0 0] /A << /S /Launch /F (notes.sh) >> >>");
    DocumentWindow *from = open(write(u"from.pdf"_s, pdf.build()));
    ASSERT_NE(from, nullptr);
    RZPDFDocDisplay *view = from->pageView();
    // Points are given in the page's space, where y grows upward from the lower edge. The point
    // (100, 710) lies inside the first link's rectangle, which runs from 72 to 200 across and from
    // 700 to 720 up.
    const auto click = [view](QPointF inPage) {
        // topLeft() of the page's frame is its origin in view space; the transform then turns the
        // sum into viewport pixels, which mouse events need.
        const QPointF at = view->viewToViewport().map(view->layout().viewRectForPageNo(0).topLeft() + inPage);
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        }
    };
    // Selects the text tool, the one that follows links; the clicks below depend on it.
    QTest::keyClick(view, Qt::Key_2, Qt::ControlModifier);

    // The links refused with an alert, each with a part of the text that tells the two reasons
    // apart. The window count must stay at 1 after both.
    const struct
    {
        QPointF link;
        QString alert;
    } refused[] = {{{100, 660}, u"cannot be found"_s}, {{100, 610}, u"launch programs are not followed"_s}};
    for (const auto &c : refused) {
        click(c.link);
        // The click has returned while the alert is still open, so it can be found as the active
        // modal widget and answered here.
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr) << qPrintable(c.alert);
        EXPECT_TRUE(alert->text().contains(c.alert)) << qPrintable(alert->text());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        ASSERT_TRUE(clickAnswer(alert, QMessageBox::Ok));
        QApplication::processEvents();
        EXPECT_EQ(m_opener.windows().size(), 1);
    }

    // Cancelled, nothing opens; confirmed, the file opens at the link's page.
    for (const bool confirm : {false, true}) {
        // The cancelled round comes first, so that the count of one window can be checked before
        // the confirmed round adds the second.
        click({100, 710});
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(panel, nullptr);
        const auto labels = panel->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text() == u"Click 'Open' button to open the linked file:\n\"to.pdf\""_s;
        }));
        // Canonical paths are compared because the temporary directory may be reached through a
        // symbolic link, which would make equal folders look different.
        EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QFileInfo(target).canonicalPath());
        if (!confirm) {
            panel->reject();
            QApplication::processEvents();
            EXPECT_EQ(m_opener.windows().size(), 1);
            continue;
        }
        // QFileDialog makes accept() protected, but it is public in QDialog. As the method is
        // virtual, the call through the base class still runs the file dialog's version.
        static_cast<QDialog *>(panel)->accept();
        QApplication::processEvents();
        ASSERT_EQ(m_opener.windows().size(), 2);
        DocumentWindow *opened = m_opener.windows().last();
        EXPECT_EQ(QFileInfo(opened->document()->fileURL()).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
        EXPECT_EQ(opened->pageViewSeam().currentPage(), 2);
    }
}

// A validly signed document shows the signature indicator and refuses changes; a document
// changed after it was signed shows the indicator and may still be changed.
TEST_F(DocumentWindowShellTest, AValidSignatureShowsItsIndicatorAndRefusesChanges)
{
    QString error;
    // The signer is created on the spot, so the test depends on no certificate installed on the
    // machine.
    const auto identity = qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Folvex Tester"_s, {}, &error);
    ASSERT_TRUE(identity) << qPrintable(error);
    const QByteArray signedBytes = qbpdf::SignedUpdate::signDocument(
        QBPDFDocument::initWithData(PdfBuilder::withPages(1).build()), *identity, u"Signature1"_s, &error);
    ASSERT_FALSE(signedBytes.isEmpty()) << qPrintable(error);
    // Index 7 is the last digit of the header %PDF-1.7. Turning it into 6 keeps the length and all
    // offsets, so the file still reads normally, but the signed bytes no longer match the
    // signature.
    QByteArray tampered = signedBytes;
    ASSERT_TRUE(tampered.startsWith("%PDF-1.7"));
    tampered[7] = '6';

    const struct
    {
        const char *name;
        QByteArray bytes;
        // Whether changes must be refused. Only the intact signature locks the document; the one
        // that no longer matches leaves it changeable.
        bool locked;
        QString verdict;
        QColor triangle;
    } cases[] = {// Valid, by a signer nobody trusts yet.
                 {"signed.pdf", signedBytes, true, u"Signed document was not modified"_s, QColor::fromRgbF(1.0f, 0.8f, 0.0f)},
                 {"tampered.pdf", tampered, false, u"Document was modified after signing!"_s,
                  QColor::fromRgbF(0.85f, 0.13f, 0.18f)}};
    for (const auto &c : cases) {
        DocumentWindow *window = open(write(QString::fromLatin1(c.name), c.bytes));
        ASSERT_NE(window, nullptr) << c.name;
        SignatureIndicator &indicator = window->signatureIndicator();
        EXPECT_EQ(indicator.parentWidget(), window->pageView());
        // The indicator is not expected at once when the window opens, so the test gives it up to
        // 10 seconds to appear.
        ASSERT_TRUE(QTest::qWaitFor([&indicator] { return indicator.isVisible(); }, 10000)) << c.name;
        EXPECT_TRUE(indicator.toolTip().contains(c.verdict)) << qPrintable(indicator.toolTip());
        EXPECT_EQ(indicator.summary().color(), c.triangle) << c.name;
        // Both rectangles are relative to the page view, the parent checked above, so they can be
        // compared without conversion.
        EXPECT_TRUE(window->pageView()->viewport()->geometry().contains(indicator.geometry())) << c.name;
        EXPECT_EQ(window->document()->permissions().canModify(), !c.locked) << c.name;

        // A rectangle drawn with the Rectangle tool.
        RZPDFDocDisplay *view = window->pageView();
        const auto send = [view](QEvent::Type type, QPointF inPage, Qt::MouseButtons buttons) {
            const QPointF at = view->viewToViewport().map(view->layout().viewRectForPageNo(0).topLeft() + inPage);
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        };
        QString refusal;
        // Looks for a modal message box every 20 milliseconds, notes its text and closes it. It
        // runs during the mouse events, so a refusal is answered wherever in the drag it comes up.
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&refusal] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                refusal = box->text();
                box->done(QMessageBox::Ok);
            }
        });
        answerer.start(20);
        const auto page = window->document()->pageAtIndex(0);
        // Counted before the drag, since the page may already hold imprints; only the difference
        // matters.
        const qsizetype before = page->imprints()->size();
        QTest::keyClick(view, Qt::Key_8, Qt::ControlModifier);
        send(QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
        send(QEvent::MouseMove, {260, 240}, Qt::LeftButton);
        send(QEvent::MouseMove, {300, 300}, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {300, 300}, Qt::NoButton);
        // The refusal is a sheet that the press leaves open.
        if (c.locked)
            QTest::qWaitFor([&refusal] { return !refusal.isEmpty(); }, 2000);
        // Stopped before the checks and before the window closes, so it cannot answer a box that
        // has nothing to do with the drag.
        answerer.stop();
        // For the changeable document the text must be empty, which shows that no box was closed
        // unnoticed during the drag.
        EXPECT_EQ(refusal, c.locked ? u"This document does not allow changes."_s : QString()) << c.name;
        // The refused drag adds nothing, and the accepted one adds exactly one imprint in spite of
        // its two move events.
        EXPECT_EQ(page->imprints()->size(), before + (c.locked ? 0 : 1)) << c.name;
        closeNow(window);
    }
}

TEST_F(DocumentWindowShellTest, TheCanvasSplitsOnceAndTurnsAndComesBack)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(2).build()));
    ASSERT_NE(window, nullptr);
    SplitController &split = window->split();
    window->updateActions();
    EXPECT_FALSE(window->actions().removeSplit->isEnabled());
    // An uncommon zoom, set before splitting, so that the second view cannot show it by chance.
    window->pageViewSeam().setZoom(1.75);
    split.splitVertically();
    PageViewSeam *child = split.childView();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(split.isVerticalSplit());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(child->zoom(), 1.75) << "the second view starts at the main view's zoom";
    split.splitHorizontally();
    // Splitting a canvas that is already split turns the existing second view instead of making
    // another, so the pointer has to stay the same.
    EXPECT_EQ(split.childView(), child);
    // The second view, with the focus, is the one the Go menu pages and the title follows.
    QApplication::processEvents();
    QApplication::setActiveWindow(window);
    child->widget()->setFocus();
    // Moves only the second view. The main view stays on page 1, so the title can show page 2 only
    // if it follows the focused view.
    child->goToPage(1);
    EXPECT_EQ(window->windowTitle(), u"a.pdf[*] (Page 2 of 2)"_s);
    window->actions().previousPage->trigger();
    // The command went to the second view, which moved from index 1 back to 0.
    EXPECT_EQ(child->currentPage(), 0);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 0);
    EXPECT_FALSE(split.isVerticalSplit());
    window->updateActions();
    // Only the direction not in use is offered while a split is showing, along with its removal.
    EXPECT_TRUE(window->actions().splitVertically->isEnabled());
    EXPECT_FALSE(window->actions().splitHorizontally->isEnabled());
    EXPECT_TRUE(window->actions().removeSplit->isEnabled());
    split.removeSplit();
    EXPECT_FALSE(split.isShowingChildView());
}

// The second view opens at the main view's zoom, and keeps fitting when the main view fits.
TEST_F(DocumentWindowShellTest, TheSplitsSecondViewTakesTheMainViewsZoom)
{
    DocumentWindow *window = open(write(u"a.pdf"_s, PdfBuilder::withPages(2).build()));
    ASSERT_NE(window, nullptr);
    SplitController &split = window->split();
    window->pageView()->setZoom(2.5f);
    split.splitVertically();
    ASSERT_NE(split.childView(), nullptr);
    // The seam reports the zoom as a double, so it is narrowed for the comparison with the float
    // that was set.
    EXPECT_FLOAT_EQ(float(split.childView()->zoom()), 2.5f);
    split.removeSplit();

    window->pageView()->zoomToWidth();
    split.splitHorizontally();
    const auto *child = qobject_cast<RZPDFDocDisplay *>(split.childView()->widget());
    ASSERT_NE(child, nullptr);
    // Comparing the zoom would not be enough here: the second view must take over the fitting
    // itself, so that it adapts to its own width.
    EXPECT_EQ(child->zoomModel().zoomToFit(), ZoomModel::Fit::width);
    closeNow(window);
}

TEST_F(DocumentWindowShellTest, SaveAsWritesTheNewFileAndLeavesTheSourceAsItWas)
{
    const QString source = write(u"source.pdf"_s, PdfBuilder::withPages(2).build());
    // Taken before the window opens, so a change made by opening the file would be noticed as well
    // as one made by saving.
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
    // Saving under a new name must not touch the source, and from then on the window, its title
    // and the list of recent documents belong to the copy.
    EXPECT_EQ(sha256(source), before);
    EXPECT_EQ(window->document()->fileURL(), target);
    EXPECT_EQ(window->windowTitle(), u"copy.pdf[*] (Page 1 of 2)"_s);
    // An independent check of the written file, skipped where qpdf is not installed. Its exit code
    // is 0 only if it finds neither errors nor warnings.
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
    // Set by hand to stand for unsaved work; the last check shows that a failed save does not
    // clear it.
    window->document()->setDocumentEdited(true);
    // Starts as true, so that false below proves both that the callback ran and that it reported
    // the failure.
    bool saved = true;
    window->fileCommands().saveAs([&saved](bool succeeded) { saved = succeeded; });
    // A folder below a plain file can be made by no one.
    Q_EMIT window->fileCommands().saveDialog()->fileSelected(source + u"/inside/copy.pdf"_s);
    // The signal was emitted directly, which skips the dialog's own checks of the path and lets
    // the impossible folder reach the saving code.
    EXPECT_FALSE(saved);
    QMessageBox *error = nullptr;
    // The test has no accessor for this alert, so it searches the top-level widgets. Only visible
    // boxes count, as a closed one may not be deleted yet.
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
    // The test marks the document as edited itself instead of relying on the page removal to do
    // so.
    window->document()->setDocumentEdited(true);
    commands.revert();
    QMessageBox *question = commands.question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(clickAnswer(question, QMessageBox::Cancel));
    // Still one page: cancelling must leave the unsaved removal in place.
    EXPECT_EQ(window->document()->pageCount(), 1);

    commands.revert();
    // The second revert() asks again, so the question is fetched anew and not taken from the
    // pointer of the first round.
    ASSERT_TRUE(clickAnswer(commands.question(), u"Revert"_s));
    // The file on disk still has both pages. The document is fetched through the window again, so
    // the check holds even if reverting puts a new one in place.
    EXPECT_EQ(window->document()->pageCount(), 2);
    EXPECT_FALSE(window->document()->isDocumentEdited());
    EXPECT_EQ(window->windowTitle(), u"kept.pdf[*] (Page 1 of 2)"_s);
}

TEST_F(DocumentWindowShellTest, ClosingAChangedDocumentAsksSaveDontSaveOrCancel)
{
    DocumentWindow *window = open(write(u"changed.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    window->document()->setDocumentEdited(true);
    QSignalSpy cancelled(window, &DocumentWindow::closeCancelled);
    // Becomes null when the window is deleted, which lets the last check notice the deletion
    // without touching freed memory.
    QPointer<DocumentWindow> alive(window);

    // Returns with the question still open; the window stays until an answer is given.
    window->close();
    QMessageBox *question = window->fileCommands().question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    ASSERT_NE(question->button(QMessageBox::Discard), nullptr);
    EXPECT_EQ(question->button(QMessageBox::Discard)->text(), u"Don't Save"_s);
    ASSERT_TRUE(clickAnswer(question, QMessageBox::Cancel));
    // The signal tells whoever asked for the closing that it was called off, so it has to come
    // exactly once.
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(window->isVisible());

    // A cancelled closing can be started again and brings up the question afresh. This time the
    // discard answer lets the window go.
    window->close();
    ASSERT_TRUE(clickAnswer(window->fileCommands().question(), QMessageBox::Discard));
    // The window is deleted through a deferred event, which has to be sent before the pointer can
    // be expected to be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Sends a left click to a point of a page's space in the window's page view.
void clickOnPage(RZPDFDocDisplay *display, qint64 page, QPointF inPage)
{
    // The page's frame gives its origin in view space, where y grows upward as in PDF pages. A
    // link's /Rect coordinates can therefore be used as they are.
    const QPointF at = display->viewToViewport().map(display->layout().viewRectForPageNo(page).topLeft() + inPage);
    // The left button is held during the press and no longer during the release, as with a real
    // click.
    for (const auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                       std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
        QMouseEvent event(type, at, display->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(display->viewport(), &event);
    }
}

TEST_F(DocumentWindowShellTest, BackReturnsFromALinkAndForwardFollowsItAgain)
{
    PdfBuilder pdf = PdfBuilder::withPages(3);
    // Object 20 is beyond those the builder used for three pages. The pages themselves are objects
    // 4, 6 and 8, so the destination 8 is the third page.
    pdf.set(20, "<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /Border [0 0 0] /Dest [8 0 R /Fit] >>");
    // Rewrites the first page with the link added. Its contents and font references have to be
    // repeated, as setting an object replaces the whole of it.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
               "/Resources << /Font << /F1 3 0 R >> >> /Annots [20 0 R] >>");
    DocumentWindow *window = open(write(u"linked.pdf"_s, pdf.build()));
    ASSERT_NE(window, nullptr);
    const ViewCommands::Actions &go = window->viewCommands().actions();
    window->viewCommands().updateActions();
    EXPECT_FALSE(go.back->isEnabled()) << "page 1 has nothing before it";
    // The text tool follows links.
    QTest::keyClick(window->pageView(), Qt::Key_2, Qt::ControlModifier);
    clickOnPage(window->pageView(), 0, {100, 710});
    ASSERT_EQ(window->pageViewSeam().currentPage(), 2);

    window->viewCommands().updateActions();
    EXPECT_TRUE(go.back->isEnabled());
    go.back->trigger();
    EXPECT_EQ(window->pageViewSeam().currentPage(), 0);
    EXPECT_EQ(window->windowTitle(), u"linked.pdf[*] (Page 1 of 3)"_s);
    // A disabled action ignores trigger(), and the forward item may still be off from the last
    // refresh, so the items are enabled first.
    window->viewCommands().enableActions();
    go.forward->trigger();
    EXPECT_EQ(window->pageViewSeam().currentPage(), 2);

    // Go to Page jumps like a link: Back returns from it too.
    go.back->trigger();
    go.goToPage->trigger();
    RZGotoPageNumberWindowController *sheet = window->viewCommands().goToPageDialog();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The field starts with the current page counted from 1, so index 0 appears as 1.
    EXPECT_EQ(sheet->pageNumberField()->text(), u"1"_s);
    // Refused input leaves the sheet up and the page where it was.
    for (const QString &refused : {u"4"_s, u"0"_s, u"1.5"_s, u"two"_s}) {
        // With three pages, 4 is too high and 0 too low; 1.5 is not a whole number and the last
        // input is no number at all. The loop goes on using the same sheet, so each refusal has to
        // leave it open.
        sheet->pageNumberField()->setText(refused);
        QTest::keyClick(sheet->pageNumberField(), Qt::Key_Return);
        EXPECT_EQ(window->viewCommands().goToPageDialog(), sheet) << refused.toStdString();
        EXPECT_EQ(window->pageViewSeam().currentPage(), 0) << refused.toStdString();
    }
    // Page 2 in the field is index 1 in the code.
    sheet->pageNumberField()->setText(u"2"_s);
    QTest::keyClick(sheet->pageNumberField(), Qt::Key_Return);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 1);
    EXPECT_EQ(window->windowTitle(), u"linked.pdf[*] (Page 2 of 3)"_s);
    // Goes back to index 0, the page from which the dialog was opened, and not to the link's
    // target visited earlier.
    go.back->trigger();
    EXPECT_EQ(window->pageViewSeam().currentPage(), 0);
    EXPECT_EQ(go.goToPage->shortcut(), QKeySequence(u"Ctrl+Alt+G"_s));
}

TEST_F(DocumentWindowShellTest, TheEditCommandsNameTheirStepAndFollowTheSelection)
{
    DocumentWindow *window = open(write(u"picture.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    const auto page = window->document()->pageAtIndex(0);
    const auto picture = ModelFixtures::addPicture(*window->document());
    PageViewCommands &commands = window->pageViewCommands();
    const PageViewCommands::Actions &edit = commands.actions();
    // Refreshes the items to the real state, reads text and state, and then enables them all
    // again. Without the last step an item that was off would ignore its shortcut and trigger() in
    // the steps that follow.
    const auto state = [&](QAction *action) {
        commands.updateActions();
        const QString answer = action->text() + (action->isEnabled() ? u" on"_s : u" off"_s);
        commands.enableActions();
        return answer;
    };
    QTest::keyClick(window->pageView(), Qt::Key_1, Qt::ControlModifier);
    // Adding the picture through the fixture helper leaves nothing to undo, so the first step to
    // appear is the deletion.
    EXPECT_EQ(state(edit.undo), u"Undo off"_s);
    EXPECT_EQ(state(edit.deleteSelection), u"Delete off"_s) << "nothing selected";
    EXPECT_EQ(state(edit.paste), u"Paste off"_s) << "page objects are not pasted";

    edit.selectAll->trigger();
    EXPECT_EQ(state(edit.deleteSelection), u"Delete on"_s);
    edit.deleteSelection->trigger();
    // Select All with this tool covers the page's objects, so deleting the selection empties the
    // page.
    EXPECT_FALSE(page->hasImprints());
    EXPECT_EQ(state(edit.undo), u"Undo Delete on"_s);
    EXPECT_EQ(state(edit.redo), u"Redo off"_s);

    // The key reaches the command while the menu is closed.
    QTest::keyClick(window->pageView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(page->hasImprints());
    // The undone step has moved over: its name now belongs to Redo, and Undo is back to its plain
    // text.
    EXPECT_EQ(state(edit.undo), u"Undo off"_s);
    EXPECT_EQ(state(edit.redo), u"Redo Delete on"_s);

    // The text tool selects and copies the page's text.
    QTest::keyClick(window->pageView(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(state(edit.copy), u"Copy off"_s);
    // The same command now selects text, because it follows the chosen tool.
    edit.selectAll->trigger();
    EXPECT_EQ(state(edit.copy), u"Copy on"_s);
    // Emptied first, so the text found below can only come from this copy.
    QGuiApplication::clipboard()->clear();
    edit.copy->trigger();
    // Trimmed because the extracted text may carry spaces or a line end around the word on the
    // page.
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), u"Folvex"_s);
}

TEST_F(DocumentWindowShellTest, TheToolsCommandsChooseTheToolAndShowWhichIsChosen)
{
    DocumentWindow *window = open(write(u"tools.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_NE(window, nullptr);
    const QList<QAction *> tools = window->pageViewCommands().tools()->actions();
    // Found by its text, so the test does not depend on the order of the tools in the group.
    const auto hand = std::find_if(tools.cbegin(), tools.cend(), [](QAction *a) { return a->text() == u"Hand"_s; });
    ASSERT_NE(hand, tools.cend());
    EXPECT_EQ((*hand)->shortcut(), QKeySequence(u"Ctrl+4"_s));
    QTest::keyClick(window->pageView(), Qt::Key_4, Qt::ControlModifier);
    EXPECT_TRUE((*hand)->isChecked());
    tools.first()->trigger();
    // Only one tool can be chosen at a time, so picking the first must clear the mark of the
    // other.
    EXPECT_FALSE((*hand)->isChecked());
    EXPECT_TRUE(tools.first()->isChecked());
}

} // namespace

// A document that refuses changes says why once, as its window opens, not command by command.
TEST_F(DocumentWindowShellTest, ARestrictedDocumentSaysWhyItRefusesChangesOnce)
{
    // An unprotected document for comparison: its window must show no notice.
    DocumentWindow *free = open(write(u"free.pdf"_s, ModelFixtures::pages(2)));
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->editingNotice(), QString());

    // Starts from all permissions granted and clears two: 8 allows changing the contents and 1024
    // allows assembling pages. The result is 0xFFFFFBF4, so other rights such as printing stay
    // granted.
    const quint32 noChanges = 0xFFFFFFFC & ~(8u | 1024u);
    DocumentWindow *window = open(write(u"pages.pdf"_s, ModelFixtures::encrypted(ModelFixtures::pages(2), {}, u"owner"_s, noChanges)));
    ASSERT_NE(window, nullptr);
    window->show();
    // The notice need not be there as soon as the window is shown, so the test waits up to 5
    // seconds for its text.
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->editingNotice().isEmpty(); }, 5000));
    EXPECT_TRUE(window->editingNotice().startsWith(u"This document is protected: its owner does not allow changing it."_s));
    auto *notice = window->findChild<QFrame *>(u"editingNotice"_s);
    ASSERT_NE(notice, nullptr);
    // Clicks the tool button inside the notice, which dismisses it and empties the text.
    QTest::mouseClick(notice->findChild<QToolButton *>(), Qt::LeftButton);
    EXPECT_EQ(window->editingNotice(), QString());
    // Runs the signature check again, an update that could bring the notice back if its dismissal
    // were not remembered.
    window->signatureStatus().updateForDigitalSignatures();
    QApplication::processEvents();
    EXPECT_EQ(window->editingNotice(), QString()) << "dismissed for the window's life";
}
