/*
 * Drives a document opener with PDF and Word files, as a user or a script would, and checks the
 * windows, sheets and message boxes that come of it. A test writes its input into a temporary
 * folder, hands the path to the opener, and reads the outcome from the opener's window list, its
 * failure signal or the application's top-level widgets. Results due within the call are asserted
 * straight after it; those that need the event loop, such as page images, password sheets,
 * conversion and delayed closing, are polled with QTest::qWaitFor. The widgets need a running
 * QApplication, which must exist before the tests start.
 */
#include "DialogAnswers.h"
#include "core/import/ProcessChecks.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/import/OfficeDocumentConverter.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/PasswordSheet.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/scripts/WindowDocuments.h"
#include "ui/sidebar/ThumbView.h"
#include "model/pages/RZPageSelection.h"
#include "ui/window/DocumentFileCommands.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so a large value
// costs time only when a test fails.
constexpr int slowMs = 20'000;

// GoogleTest builds a new fixture for each test, so folder, preferences and opener start afresh.
// The widgets of the application are shared by the whole process, which is why leftovers need
// clearing away.
class DocumentWindowTest : public ::testing::Test
{
protected:
    // A box left behind would be found by messageBox() in the next test. topLevelWidgets() returns
    // its own list, so deleting a widget does not disturb the list being walked.
    void TearDown() override
    {
        // Boxes the tests left open.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget))
                delete widget;
    }

    QString write(const QString &name, const QByteArray &data) { return ModelFixtures::writeFile(m_dir, name, data); }

    // Returns the last window in the opener's list. Null therefore means failure only when no
    // window was open before the call.
    DocumentWindow *openOne(const QString &path)
    {
        m_opener.openFile(path);
        const auto windows = m_opener.windows();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    // Finds a box without knowing who made it, by searching the top-level widgets. Hidden boxes
    // are passed over, so one that was answered but not yet deleted does not count.
    static QMessageBox *messageBox()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

    // Dark pixels of the page view as it is on screen.
    static int darkPixels(RZPDFDocDisplay *view)
    {
        // Grabbing the viewport paints it at that moment, so the count reflects the current state
        // even if no paint event has been handled yet.
        const QImage shot = view->viewport()->grab().toImage();
        int dark = 0;
        // The comparison adds 1 or 0 per pixel. Gray runs from 0 to 255, so only nearly black
        // pixels fall below 60.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 60;
        return dark;
    }

    // The order of these members matters: the preferences are built on the defaults, whose file
    // lies in the folder, and the opener is built on the preferences. Destruction runs backwards,
    // so the opener goes first and the folder last.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

TEST_F(DocumentWindowTest, AFileOpensIntoAWindowNamedAfterItAndItsPagesAppear)
{
    DocumentWindow *window = openOne(write(u"Two pages.pdf"_s, PdfBuilder::withPages(2).build()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Two pages.pdf[*] (Page 1 of 2)"_s);
    EXPECT_TRUE(window->isVisible());
    RZPDFDocDisplay *view = window->pageView();
    EXPECT_EQ(view->layout().pageCount(), 2);
    // Placeholders first; the black rectangle each page draws once its image is in.
    EXPECT_EQ(darkPixels(view), 0);
    // Page indexes count from 0 while the title counts from 1, so index 0 here is the "Page 1" of
    // the title.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasImage(0); }, slowMs));
    EXPECT_GT(darkPixels(view), 100);
}

// Adds helpers for the password sheet, which is looked up beneath its window in the object tree
// rather than among the top-level widgets.
class PasswordSheetTest : public DocumentWindowTest
{
protected:
    // A sheet that exists but is hidden is reported as null, so callers can wait for this to turn
    // non-null and know that the user could answer.
    PasswordSheet *shownSheet(DocumentWindow *window)
    {
        PasswordSheet *sheet = window->findChild<PasswordSheet *>();
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }
    // Waits for the sheet, fills it in and accepts it directly, without a button click. It returns
    // void because the ASSERT macros need that; a failed one leaves only this helper, and the
    // calling test runs on.
    void answer(DocumentWindow *window, const QString &password)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet(window); }));
        PasswordSheet *sheet = shownSheet(window);
        sheet->passwordField()->setText(password);
        sheet->accept();
    }
    QString lockedFile()
    {
        return write(u"locked.pdf"_s, ModelFixtures::encrypted(PdfBuilder::withPages(2).build(), u"user"_s, u"owner"_s, 0xFFFFFFFC));
    }
};

TEST_F(PasswordSheetTest, WrongWrongRightOpensTheDocument)
{
    // The QPointer becomes null when the window is destroyed, so the lambdas below can test it
    // without touching a dead object.
    QPointer<DocumentWindow> window = openOne(lockedFile());
    ASSERT_TRUE(window);
    // The window already exists while the password is outstanding, but its view has no pages to
    // lay out yet.
    EXPECT_EQ(window->pageView()->layout().pageCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet(window); }));
    EXPECT_EQ(shownSheet(window)->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(shownSheet(window)->promptLabel()->font().bold());

    answer(window, u"bad"_s);
    // The sheet is fetched anew after each answer, so the test does not depend on whether the same
    // object is shown again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet(window); }));
    const QLabel *prompt = shownSheet(window)->promptLabel();
    EXPECT_EQ(prompt->text(), u"Password Incorrect. Try Again."_s);
    EXPECT_TRUE(prompt->font().bold());
    EXPECT_EQ(prompt->font().pointSize(), 12);
    EXPECT_TRUE(shownSheet(window)->passwordField()->text().isEmpty());

    answer(window, QString()); // an empty one counts as wrong
    answer(window, u"user"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pageView()->layout().pageCount() == 2; }));
    EXPECT_EQ(window->document()->documentPassword(), u"user"_s);
    EXPECT_FALSE(shownSheet(window));
}

TEST_F(PasswordSheetTest, ThreeWrongPasswordsCloseTheDocumentASecondLater)
{
    // The spy has to be connected before the file is opened, or an early signal would be missed.
    QSignalSpy failed(&m_opener, &DocumentOpener::openFailed);
    QPointer<DocumentWindow> window = openOne(lockedFile());
    for (const QString &password : {u"a"_s, u"b"_s, u"c"_s})
        answer(window, password);
    // The failure is reported with the third wrong answer, while the window is still there; only
    // the closing is delayed.
    EXPECT_EQ(failed.count(), 1);
    // Brackets the delay: the window must outlive the first 300 ms and be gone within 3000 ms
    // after that.
    QTest::qWait(300);
    EXPECT_TRUE(window) << "closed too soon";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }, 3000));
    EXPECT_EQ(messageBox(), nullptr);
}

TEST_F(PasswordSheetTest, CancelClosesTheDocumentAtOnce)
{
    QPointer<DocumentWindow> window = openOne(lockedFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet(window); }));
    shownSheet(window)->reject();
    // The limit of 500 ms is kept short so that a close delayed as after three wrong passwords
    // would not pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }, 500));
}

// A script's password serves its own open alone: right, the window opens without a sheet;
// wrong, the script hears an error at once and nothing waits for anyone. A script that gives
// no password leaves the user to answer the sheet, and hears that answer; a cancelled sheet
// answers an error.
TEST_F(PasswordSheetTest, AScriptsPasswordOpensItsFileOrIsRefusedAtOnce)
{
    WindowDocuments documents(m_opener);
    // Holds three states: empty while no answer has come, a pair with a document on success, and a
    // pair with a null document and an error text on refusal.
    std::optional<std::pair<std::shared_ptr<RZPDFDocument>, QString>> answer;
    const auto record = [&answer](const std::shared_ptr<RZPDFDocument> &document, const ScriptingError &error) {
        answer = std::pair(document, error.text);
    };
    documents.openAnswering(lockedFile(), u"user"_s, record);
    // No event loop runs between the call and this check, so the answer must have arrived before
    // openAnswering returned.
    ASSERT_TRUE(answer && answer->first);
    DocumentWindow *window = m_opener.windows().last();
    EXPECT_EQ(window->windowTitle(), u"locked.pdf[*] (Page 1 of 2)"_s);
    EXPECT_EQ(shownSheet(window), nullptr);
    window->closeWithoutAsking();

    // Clears the last answer, so that a value found later can only come from the next call.
    answer.reset();
    const QString other = write(u"other.pdf"_s, ModelFixtures::encrypted(PdfBuilder::withPages(1).build(), u"user"_s,
                                                                         u"owner"_s, 0xFFFFFFFC));
    // Counted just before the call, so the comparison below does not depend on whether the window
    // closed above has already left the list.
    const qsizetype windows = m_opener.windows().size();
    documents.openAnswering(other, u"wrong"_s, record);
    ASSERT_TRUE(answer) << "a wrong password is answered at once";
    EXPECT_EQ(answer->first, nullptr);
    EXPECT_TRUE(answer->second.contains(u"locked"_s)) << qPrintable(answer->second);
    EXPECT_EQ(m_opener.windows().size(), windows) << "no sheet waits for anyone";

    answer.reset();
    // An empty password stands for none given, which takes the path through the sheet instead of
    // an immediate refusal.
    documents.openAnswering(other, QString(), record);
    EXPECT_FALSE(answer) << "the answer waits for the sheet";
    window = m_opener.windows().last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet(window); }));
    EXPECT_TRUE(shownSheet(window)->windowTitle().contains(u"Password"_s));
    // The local variable hides the fixture's method of the same name, hence the explicit this.
    this->answer(window, u"user"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->first, window->document());

    answer.reset();
    const QString third = write(u"third.pdf"_s, ModelFixtures::encrypted(PdfBuilder::withPages(1).build(), u"user"_s,
                                                                         u"owner"_s, 0xFFFFFFFC));
    documents.openAnswering(third, QString(), record);
    window = m_opener.windows().last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownSheet(window); }));
    shownSheet(window)->reject();
    // Rejecting the sheet reaches the script within the call, so nothing is waited for here.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->first, nullptr);
    EXPECT_TRUE(answer->second.contains(u"locked"_s)) << qPrintable(answer->second);
}

// A script's close of a changed document asks in its window as the user's close does, and the
// script hears the user's answer.
TEST_F(DocumentWindowTest, AScriptsCloseOfAChangedDocumentAsksTheUser)
{
    WindowDocuments documents(m_opener);
    QPointer<DocumentWindow> window = openOne(write(u"changed.pdf"_s, PdfBuilder::withPages(1).build()));
    ASSERT_TRUE(window);
    // The edited mark is what makes the close ask; no real change to the document is needed.
    window->document()->setDocumentEdited(true);
    // The outer optional tells whether an answer came, the inner whether it is an error. Empty
    // means still waiting, set with an empty inside means closed, and set with an error inside
    // means refused.
    std::optional<std::optional<ScriptingError>> answer;
    const auto record = [&answer](const std::optional<ScriptingError> &error) { answer = error; };

    documents.closeAnswering(window->document(), record);
    ASSERT_NE(window->fileCommands().question(), nullptr);
    EXPECT_FALSE(answer) << "the answer waits for the user's";
    ASSERT_TRUE(clickAnswer(window->fileCommands().question(), QMessageBox::Cancel));
    // Cancelling counts as an error for the script, and the window stays open for the second
    // round.
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->number, ScriptingError::kCommandFailed);
    EXPECT_TRUE(window->isVisible());

    answer.reset();
    documents.closeAnswering(window->document(), record);
    ASSERT_TRUE(clickAnswer(window->fileCommands().question(), QMessageBox::Discard));
    // Carries out pending deleteLater() calls now, as no event loop runs here to do it; only then
    // does the QPointer become null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
}

TEST_F(DocumentWindowTest, TheRepairQuestionDecidesWhetherTheFileOpens)
{
    const QString path = write(u"damaged.pdf"_s, ModelFixtures::readableOnlyByRedrawing());
    QSignalSpy failed(&m_opener, &DocumentOpener::openFailed);
    // Both answers are given to the same file, Cancel first. The totals after the loop, one
    // failure and one window, then show that each answer had its own effect.
    for (const auto button : {QMessageBox::Cancel, QMessageBox::Ok}) {
        m_opener.openFile(path);
        QMessageBox *box = messageBox();
        ASSERT_NE(box, nullptr) << "no repair question";
        // The text is checked before any button is clicked, so that an unrelated error box cannot
        // be answered as if it were the question.
        ASSERT_TRUE(box->text().startsWith(u"Folvex was unable to process the original document."_s))
            << "another box in its place: " << qPrintable(box->text());
        EXPECT_TRUE(m_opener.hasDocuments()); // the read waits for the answer
        ASSERT_TRUE(clickAnswer(box, button));
    }
    // Cancel: no window and no second error; OK: the repaired document in a window.
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(m_opener.windows().size(), 1);
    EXPECT_EQ(messageBox(), nullptr);
}

TEST_F(DocumentWindowTest, AnUnreadableFileGetsOneErrorAndNoWindow)
{
    const QString path = write(u"garbage.pdf"_s, "not a PDF at all");
    m_opener.openFile(path);
    EXPECT_TRUE(m_opener.windows().isEmpty());
    QMessageBox *box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), u"garbage.pdf"_s);
    EXPECT_FALSE(m_opener.hasDocuments());
}

// A Word document opens while the program goes on: a stand-in LibreOffice converts it under a
// progress sheet, whose Cancel ends the converter, what it started and its folder.
TEST_F(DocumentWindowTest, AWordDocumentConvertsWhileTheProgramGoesOnAndCancelEndsTheConverter)
{
    const QByteArray path = qgetenv("PATH");
    // The guard restores PATH however the test ends, including an early return from a failed
    // ASSERT. It refers to the saved value, which is declared before it and so outlives it.
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"bin"_s));
    // PATH now holds this folder alone, so a LibreOffice installed on the machine is not found
    // through it. The script has to set its own PATH to reach sleep, mv and cp.
    qputenv("PATH", QFile::encodeName(m_dir.filePath(u"bin"_s)));
    const QByteArray converted = QFile::encodeName(write(u"converted.pdf"_s, PdfBuilder::withPages(2).build()));
    const QString started = m_dir.filePath(u"started"_s);
    // Records its folder, its pid and its child's, then hands back the PDF after `seconds`.
    const auto installConverter = [&](const QByteArray &seconds) {
        // The record is written under a temporary name and then renamed, so once the file exists
        // it is complete. The sleep runs in the background to give the script a child whose pid it
        // can note. The closing loop remembers the previous argument: for "--outdir /x" it reaches
        // "/x" with prev set to "--outdir" and copies the PDF to "/x/document.pdf".
        const QByteArray record = QFile::encodeName(started);
        write(u"bin/soffice"_s, "#!/bin/sh\nPATH=/usr/bin:/bin\nsleep " + seconds + " & echo \"$TMPDIR\" $$ $! > '" + record
                                  + ".new'; mv '" + record + ".new' '" + record + "'; wait\n"
                                  "for a in \"$@\"; do [ \"$prev\" = --outdir ] && cp '" + converted
                                  + "' \"$a/document.pdf\"; prev=\"$a\"; done\n");
        // A file written as plain data is not executable, and the converter could not be started
        // without this.
        QFile::setPermissions(m_dir.filePath(u"bin/soffice"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const auto progressSheet = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<RZProgressWindowController *>(widget); sheet && sheet->isVisible())
                return sheet;
        return static_cast<RZProgressWindowController *>(nullptr);
    };
    // An OLE2 compound file with a Word document stream.
    const QString letter = write(u"letter.doc"_s, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')
                                                      + QByteArray("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24));
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "converted");
        // The record of the first pass would otherwise satisfy the wait below before the second
        // converter has started.
        QFile::remove(started);
        // Thirty seconds is far beyond the 5 seconds allowed for the processes to vanish, so in
        // the cancelled pass they cannot have ended by running out.
        installConverter(cancel ? "30" : "1");
        // The converter takes a second at least: an open that waited for it would have its window.
        m_opener.openFile(letter);
        RZProgressWindowController *sheet = progressSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->cancelButton()->isVisible());
        // An open still under way counts as a document although it has no window yet.
        EXPECT_TRUE(m_opener.hasDocuments());
        EXPECT_TRUE(m_opener.windows().isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started); }, slowMs));
        QFile record(started);
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        // Splits the record into the job's folder, the script's pid and the pid of its sleep;
        // simplified() drops the newline at the end.
        const QStringList job = QString::fromUtf8(record.readAll()).simplified().split(u' ');
        ASSERT_EQ(job.size(), 3);
        if (cancel) {
            sheet->cancelButton()->click();
            // Skips the folder and checks both pids, since ending the script alone would leave its
            // child running.
            for (const QString &pid : job.mid(1))
                EXPECT_TRUE(QTest::qWaitFor([pid] { return !processIsRunning(pid_t(pid.toInt())); }, 5000)) << qPrintable(pid);
            EXPECT_FALSE(QFileInfo::exists(job[0])) << "the job's folder is removed";
            EXPECT_TRUE(m_opener.windows().isEmpty());
            EXPECT_EQ(messageBox(), nullptr) << "a cancelled open says nothing more";
            EXPECT_FALSE(m_opener.hasDocuments());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m_opener.windows().isEmpty(); }, slowMs));
            const auto document = m_opener.windows().last()->document();
            EXPECT_EQ(document->pageCount(), 2);
            EXPECT_TRUE(document->wasCreatedFromImage());
            EXPECT_EQ(progressSheet(), nullptr);
            // The job's folder must go after a successful conversion too, not just after a cancel.
            EXPECT_FALSE(QFileInfo::exists(job[0]));
        }
    }
    // A converter that fails ends the open with the alert that says so.
    write(u"bin/soffice"_s, "#!/bin/sh\nexit 1\n");
    m_opener.openFile(letter);
    ASSERT_TRUE(QTest::qWaitFor([] { return messageBox() != nullptr; }, slowMs));
    EXPECT_EQ(messageBox()->informativeText(), OfficeDocumentConverter::failedMessage);
    EXPECT_EQ(progressSheet(), nullptr);
    // The one window is that of the conversion that succeeded; the failed open added none.
    EXPECT_EQ(m_opener.windows().size(), 1);
}

TEST_F(DocumentWindowTest, APageOpenScriptRunsOnlyWhenScriptingIsOn)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // Replaces object 4, the page, with one whose additional actions (/AA) hold a script for the
    // page being opened (/O). Parent and contents still point to objects 2 and 5.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
               "/AA << /O << /S /JavaScript /JS (var opened = 1;) >> >> >>");
    const QString path = write(u"script.pdf"_s, pdf.build());
    for (const bool enabled : {false, true}) {
        // Set before the file is opened, so the preference is in force by the time the page first
        // opens.
        m_preferences.setRunPageOpenScripts(enabled);
        DocumentWindow *window = openOne(path);
        window->pageView()->viewport()->grab(); // draws the page once
        const auto engine = window->document()->pageAtIndex(0)->pdfPage();
        // The engine's own record is read, so the script needs no visible effect to be detected.
        EXPECT_EQ(engine->jsOpenPageActionWasPerformed(), enabled);
        window->close();
    }
}

// Page commands act on the page the user means: the thumbnails selected, else the page in view,
// not the page last clicked on.
TEST_F(DocumentWindowTest, PageCommandsActOnTheSelectedThumbnailsElseThePageInView)
{
    // Four upright pages, 432 wide and 648 high, so that a quarter turn shows in the width alone.
    DocumentWindow *window = openOne(write(u"Book.pdf"_s, ModelFixtures::pagesOfSizes({{432, 648}, {432, 648}, {432, 648}, {432, 648}})));
    ASSERT_NE(window, nullptr);
    const auto document = window->document();
    auto *rotateRight = window->findChild<QAction *>(u"rotateRight:"_s);
    ASSERT_NE(rotateRight, nullptr);
    ThumbView *thumbs = window->thumbView();
    // The thumbnails may be absent or hidden, in which case only the rule for the page in view is
    // tested.
    const bool thumbsShown = thumbs && thumbs->isVisible();
    if (thumbsShown)
        thumbs->setPageSelection(RZPageSelection());
    // Zero-based, so this is the third page. It is neither the first nor the last, which tells it
    // apart from a default.
    window->pageView()->goToPage(2);
    ASSERT_EQ(window->pageView()->pageInView(), 2);
    // A turn is baked into the page: a turned page of the book is wider than high.
    const auto turned = [&document](qsizetype index) { return document->pageAtIndex(index)->bounds().width() > 432; };
    rotateRight->trigger();
    EXPECT_TRUE(turned(2));
    EXPECT_FALSE(turned(0));
    if (thumbsShown) {
        // Selects pages 1 and 3 and leaves out page 2, which is still in view, so the two rules
        // would give different results.
        RZPageSelection selection;
        selection.select({1, 1});
        selection.toggleSelect({3, 1});
        thumbs->setPageSelection(selection);
        rotateRight->trigger();
        EXPECT_TRUE(turned(1));
        EXPECT_TRUE(turned(3));
        // Page 2 was turned once above and is 648 wide. A second turn would bring it back to 432
        // and fail here, so this shows that the selection took the place of the page in view.
        EXPECT_TRUE(turned(2));
    }
    // Rotating changed the document; with the edited mark cleared, the close has nothing to ask
    // about.
    window->document()->setDocumentEdited(false);
    window->close();
}

} // namespace

// The window shows the annotations a file holds over the page's content.
TEST_F(DocumentWindowTest, AnnotationsShowOnThePages)
{
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, ""}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Annots [6 0 R] >>");
    // The rectangle measures 200 by 100, the same as the /BBox of its appearance in object 7, so
    // the appearance is placed without scaling.
    pdf.set(6, "<< /Type /Annot /Subtype /Square /Rect [50 50 250 150] /F 4 /AP << /N 7 0 R >> >>");
    // Sets the fill colour to pure red and fills the whole box with it.
    pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 100]", "1 0 0 rg 0 0 200 100 re f");
    DocumentWindow *window = openOne(write(u"Annotated.pdf"_s, pdf.build()));
    ASSERT_NE(window, nullptr);
    const auto redPixels = [&] {
        const QImage shot = window->pageView()->viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                red += shot.pixelColor(x, y) == QColor(Qt::red);
        return red;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pageView()->hasImage(0); }, slowMs));
    // At one pixel per point the square covers 200 × 100 = 20,000 pixels. Even at a quarter of
    // that scale, 50 × 25 = 1,250 remain, so the limit leaves room for the zoom of the view.
    EXPECT_GT(redPixels(), 1000);
}
