/*
 * Opens generated PDF files in real document windows and checks the layout, zoom and archive
 * locking those windows end up with. The first tests set a preference, or store settings for a
 * file's path, open the file and then read the page view's layout. Another drives the layout menu
 * items and follows the result into the page frames, the stored preferences and the next window.
 * The archive tests reuse the same fixture with documents that declare PDF/A in their metadata,
 * answer the alert and check the document's permissions. The opener, the preferences and the tests
 * share one UserDefaults, so a value set before open() is the one the new window starts from.
 */
#include "DialogAnswers.h"
#include "OpenWindowsCleanup.h"
#include "core/LogCapture.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/view/DocSpecificSettingsStore.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/PDFArchiveLock.h"
#include "ui/window/PageLayoutCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DocumentWindowLayoutTest : public ::testing::Test
{
protected:
    // Runs while the opener and the preferences still exist, since gtest calls TearDown before it
    // destroys the fixture's members.
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    QString write(const QString &name, const QByteArray &data) { return ModelFixtures::writeFile(m_dir, name, data); }
    QString fourPages() { return write(u"four.pdf"_s, PdfBuilder::withPages(std::vector<PdfBuilder::Page>(4, {300, 400})).build()); }

    DocumentWindow *open(const QString &path) { return openInWindow(m_opener, path); }

    // Closes the window and lets it go, so that its file opens into a new one.
    static void closeNow(DocumentWindow *window)
    {
        // processEvents() does not deliver deferred deletions, so they are sent separately;
        // otherwise the window would outlive this call.
        window->closeWithoutAsking();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QRectF frame(DocumentWindow *window, qint64 page) { return window->pageView()->layout().viewRectForPageNo(page); }
    // The first page lies left of the second, both on one row.
    static bool sideBySide(const QRectF &left, const QRectF &right)
    {
        // Touching edges count as side by side, but the vertical ranges must truly overlap. Frames
        // spanning x 0 to 300 and 300 to 600 at the same height pass; the same pair in separate
        // rows fails.
        return left.right() <= right.left() && left.top() < right.bottom() && right.top() < left.bottom();
    }

    // The order matters: each of the following members is built from the one before it and
    // destroyed ahead of it. The preferences file lies in the temporary directory, so each test
    // starts with its own.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(DocumentWindowLayoutTest, ANewWindowStartsWithThePreferredLayoutUnlessTheDocumentRemembersItsOwn)
{
    const QString path = fourPages();
    m_preferences.setDefaultView(2);
    m_preferences.setContinuousScrolling(false);
    DocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    // The reference belongs to the window's page view, so it may not be used after closeNow()
    // below.
    const PageLayout &layout = window->pageView()->layout();
    EXPECT_EQ(layout.viewState(), ViewState::facing);
    EXPECT_FALSE(layout.continuousScrolling());
    EXPECT_TRUE(sideBySide(frame(window, 0), frame(window, 1)));
    // Both pages of the pair are on screen, not only laid out.
    const QList<qint64> inSight = window->pageView()->pagesInSight();
    EXPECT_TRUE(inSight.contains(0) && inSight.contains(1));
    closeNow(window);

    // The document's own settings win over the preference.
    ViewSettings single;
    // Saved only after the first window is gone, so nothing a closing window stores can replace
    // these settings. The preference still asks for facing pages here, which makes the single view
    // below proof that the file's entry was used.
    DocSpecificSettingsStore(m_defaults).saveForFile(path, single.toVariantMap());
    window = open(path);
    EXPECT_EQ(window->pageView()->layout().viewState(), ViewState::single);
    EXPECT_EQ(window->pageView()->pagesInSight(), QList<qint64>{0}); // one page at a time

    // 0, 1 and numbers that name no layout give single pages.
    m_preferences.setRememberDocs(false);
    // Each number gets a file of its own (view0.pdf, view1.pdf, view3.pdf), because the earlier
    // windows stay open until TearDown.
    for (const qint64 preference : {0, 1, 3}) {
        m_preferences.setDefaultView(preference);
        window = open(write(u"view%1.pdf"_s.arg(preference), PdfBuilder::withPages(2).build()));
        EXPECT_EQ(window->pageView()->layout().viewState(), ViewState::single) << preference;
    }
}

TEST_F(DocumentWindowLayoutTest, ANewWindowTakesThePreferredZoomAndARememberedZoomWins)
{
    const QString path = fourPages();
    m_preferences.setRememberDocs(false);
    struct Case
    {
        qint64 preference;
        std::optional<float> zoom; // none: fitted
        bool width;
    };
    // Preferences 0 and 1 stand for fixed zooms of 100% and 150%, 2 for fitting the whole page and
    // 3 for fitting its width. The fitted zoom depends on the window's size, so those rows carry
    // no number.
    for (const Case &c : {Case{0, 1.0f, false}, Case{1, 1.5f, false}, Case{2, {}, false}, Case{3, {}, true}}) {
        m_preferences.setDefaultZoom(c.preference);
        DocumentWindow *window = open(path);
        RZPDFDocDisplay *view = window->pageView();
        const float zoom = view->zoom();
        if (c.zoom) {
            EXPECT_FLOAT_EQ(zoom, *c.zoom) << c.preference;
        } else {
            // The largest step at which the page (or its width) fits the sight.
            const QSizeF sight = view->viewport()->size();
            // The pages measure 300 by 400. In a sight of 900 by 600 the whole page fits up to
            // zoom 1.5, limited by its height, while its width alone fits up to 3.
            const auto fits = [&](double z) {
                return 300 * z <= sight.width() && (c.width || 400 * z <= sight.height());
            };
            EXPECT_TRUE(fits(zoom)) << c.preference;
            // Two further steps of 1.1 make a factor of 1.21, so the zoom may stop a little short
            // of the exact fit. With a limit of 1.5, a zoom of 1.3 passes and 1.2 fails, as 1.2 *
            // 1.21 is still only 1.452.
            EXPECT_FALSE(fits(zoom * 1.1 * 1.1)) << c.preference;
        }
        closeNow(window);
    }

    m_preferences.setRememberDocs(true);
    ViewSettings remembered;
    remembered.zoom = 2.5f;
    DocSpecificSettingsStore(m_defaults).saveForFile(path, remembered.toVariantMap());
    // The preference is still 3, fit to width, from the last round of the loop, so 2.5 can only
    // come from the stored settings.
    EXPECT_FLOAT_EQ(open(path)->pageView()->zoom(), 2.5f);
}

TEST_F(DocumentWindowLayoutTest, TheLayoutItemsChangeTheLayoutShowItAndAreKeptForNewWindows)
{
    m_preferences.setRememberDocs(false);
    DocumentWindow *window = open(fourPages());
    ASSERT_NE(window, nullptr);
    PageLayoutCommands &commands = window->layoutCommands();
    const PageLayoutCommands::Actions &items = commands.actions();
    // Brings the checks and enabled states in line with the window before they are read.
    commands.updateActions();
    EXPECT_TRUE(items.singlePage->isChecked());
    EXPECT_FALSE(items.twoPages->isChecked());
    EXPECT_TRUE(items.continuousScrolling->isChecked());
    // Only the two-page layout reads right to left or has a cover.
    EXPECT_FALSE(items.rightToLeft->isEnabled());
    EXPECT_FALSE(items.startWithCover->isEnabled());

    // From here on the test does not call updateActions() again, so triggering an item must itself
    // refresh the states checked below.
    items.twoPages->trigger();
    EXPECT_TRUE(sideBySide(frame(window, 0), frame(window, 1)));
    EXPECT_TRUE(items.twoPages->isChecked());
    EXPECT_FALSE(items.singlePage->isChecked());
    ASSERT_TRUE(items.rightToLeft->isEnabled());

    items.rightToLeft->trigger();
    // The arguments are swapped compared with the check above: page 1 now lies to the left of page
    // 0.
    EXPECT_TRUE(sideBySide(frame(window, 1), frame(window, 0)));
    EXPECT_TRUE(items.rightToLeft->isChecked());
    EXPECT_EQ(m_defaults.stringForKey(PageLayoutCommands::pagesRightToLeftKey), u"true"_s);

    // With a cover, page 0 stands alone and pages 1 and 2 pair, right to left.
    items.startWithCover->trigger();
    EXPECT_TRUE(sideBySide(frame(window, 2), frame(window, 1)));
    // In view space y grows upward, so the row higher on the screen has the larger values and
    // top() is a page's lower edge. The cover in the row above the pair therefore starts where
    // page 1 ends, or beyond.
    EXPECT_GE(frame(window, 0).top(), frame(window, 1).bottom());
    EXPECT_EQ(m_preferences.facingPagesStart(), 1);

    items.continuousScrolling->trigger();
    EXPECT_FALSE(window->pageView()->layout().continuousScrolling());
    EXPECT_FALSE(items.continuousScrolling->isChecked());
    EXPECT_FALSE(m_preferences.continuousScrolling());

    // A new window reads the stored choices back (the page layout itself has its own preference).
    DocumentWindow *next = open(write(u"next.pdf"_s, PdfBuilder::withPages(3).build()));
    // Remembering documents is off and the file is a new one, so these choices can reach the
    // window only through the preferences.
    const PageLayout &layout = next->pageView()->layout();
    EXPECT_FALSE(layout.continuousScrolling());
    EXPECT_TRUE(layout.pagesRightToLeft());
    EXPECT_FALSE(layout.facingPageOne());

    // These items belong to the first window, so they change its layout even though a newer window
    // is open.
    items.singlePage->trigger();
    EXPECT_EQ(window->pageView()->layout().viewState(), ViewState::single);
    EXPECT_TRUE(items.singlePage->isChecked());
    EXPECT_FALSE(items.rightToLeft->isEnabled());
}

class PDFArchiveLockTest : public DocumentWindowLayoutTest
{
protected:
    // A two-page document whose metadata declares PDF/A (or does not).
    QString archive(bool declared = true)
    {
        PdfBuilder pdf = PdfBuilder::withPages(2);
        // Replaces the catalog to add the metadata reference. Number 8 comes after the objects of
        // a two-page document, so the stream overwrites none of them.
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 8 0 R >>");
        // Both variants keep the prefix pdfaid and differ only in the namespace bound to it. A
        // check that looked at the prefix alone would take the plain document for an archive.
        const QByteArray schema = declared ? "http://www.aiim.org/pdfa/ns/id/" : "http://purl.org/dc/elements/1.1/";
        pdf.setStream(8, "/Type /Metadata /Subtype /XML",
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                      "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"" + schema + "\"><pdfaid:part>1</pdfaid:part>"
                      "</rdf:Description></rdf:RDF></x:xmpmeta>");
        return write(declared ? u"archive.pdf"_s : u"plain.pdf"_s, pdf.build());
    }
    static bool mayChange(DocumentWindow *window) { return window->document()->permissions().canModify(); }
};

TEST_F(PDFArchiveLockTest, APDFADocumentAsksAndLocksAndUnlockLetsItChange)
{
    LogCapture log;
    DocumentWindow *window = open(archive());
    ASSERT_NE(window, nullptr);
    // open() has returned with the alert still showing, so the alert does not block its caller and
    // the test can inspect it before answering.
    QMessageBox *alert = window->archiveLock().alert();
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(mayChange(window)); // nothing is locked before the answer
    ASSERT_TRUE(clickAnswer(alert, u"Lock"_s));
    QApplication::processEvents();
    EXPECT_TRUE(window->document()->isLocked());
    EXPECT_FALSE(mayChange(window));
    EXPECT_TRUE(log.lines().contains(u"Locking document, as it indicates it is in an archive PDF/A format."_s));
    // The preferences stay as they were.
    EXPECT_TRUE(m_preferences.showLockPDFArchiveDocumentsAlert());

    QAction *unlock = window->archiveLock().unlockAction();
    ASSERT_TRUE(unlock->isEnabled());
    unlock->trigger();
    EXPECT_TRUE(mayChange(window));
    EXPECT_FALSE(unlock->isEnabled());
}

TEST_F(PDFArchiveLockTest, DontLockWithTheBoxTickedStoresTheAnswerAndTheNextOneOpensWithoutAsking)
{
    DocumentWindow *window = open(archive());
    QMessageBox *alert = window->archiveLock().alert();
    ASSERT_NE(alert, nullptr);
    // The box has to be ticked before the button is clicked, as the click ends the alert and the
    // tick decides whether the answer is stored.
    alert->checkBox()->setChecked(true);
    ASSERT_TRUE(clickAnswer(alert, u"Don't Lock"_s));
    QApplication::processEvents();
    EXPECT_FALSE(window->document()->isLocked());
    EXPECT_FALSE(m_preferences.showLockPDFArchiveDocumentsAlert());
    EXPECT_FALSE(m_preferences.lockPDFArchiveDocuments());
    closeNow(window);

    window = open(archive());
    EXPECT_EQ(window->archiveLock().alert(), nullptr);
    EXPECT_FALSE(window->document()->isLocked());
    closeNow(window);

    // Locking without the alert: locked at once.
    m_preferences.setLockPDFArchiveDocuments(true);
    // The alert is still turned off by the stored answer, so only the lock preference changed, and
    // the document must be locked by the time open() returns.
    window = open(archive());
    EXPECT_EQ(window->archiveLock().alert(), nullptr);
    EXPECT_TRUE(window->document()->isLocked());
    EXPECT_FALSE(mayChange(window));

    // A document that is not PDF/A is never locked.
    window = open(archive(false));
    // Locking without asking is still in force here, so only the missing PDF/A declaration keeps
    // this document changeable.
    EXPECT_FALSE(window->document()->isLocked());
    EXPECT_TRUE(mayChange(window));
}

} // namespace
