// The offer to recognise a document that opens as a scan without text: shown once the window
// shows it, with the languages, "Recognize Document", "Recognize Page" and "Cancel".
#include "DialogAnswers.h"
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/tools/ToolRegistry.h"
#include "platform/UserDefaults.h"
#include "services/ocr/OcrHelperConnection.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/ocr/OcrCommands.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/window/OwnerPasswordCommand.h"
#include "ui/ocr/OcrLanguageTable.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class OcrOfferTest : public ::testing::Test
{
protected:
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    DocumentWindow *open(const QByteArray &pdf)
    {
        return openInWindow(m_opener, ModelFixtures::writeFile(m_dir, u"in.pdf"_s, pdf));
    }

    // The offer once the window has taken its starting state and the look at its pages, taken
    // off the main thread, has answered; or none.
    QMessageBox *offerOf(DocumentWindow &window)
    {
        QTest::qWait(50);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return OcrCommands::of(window).offer() || m_opener.renderer().pendingCount() == 0; }, 20'000));
        return OcrCommands::of(window).offer();
    }

    // What a run needs that is not here: the OCR helper built beside the program and Tesseract's
    // English data. Without them a run ends in an alert that waits for the user, which no test answers.
    static QString missingForRecognition()
    {
        const QString helper = OcrHelperConnection::defaultHelperProgram();
        if (!QFileInfo(helper).isExecutable())
            return u"the OCR helper is not built (%1)"_s.arg(helper);
        if (!ModelFixtures::hasTesseractData(u"eng"_s))
            return u"Tesseract's English traineddata is not installed"_s;
        return {};
    }

    static QAbstractButton *button(QMessageBox &offer, const QString &title)
    {
        for (QAbstractButton *candidate : offer.buttons())
            if (candidate->text() == title)
                return candidate;
        return nullptr;
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

const QByteArray whiteScan = ModelFixtures::scanPage({612, 792}, {61, 79}, char(0xFF));

TEST_F(OcrOfferTest, AScanIsOfferedWithItsLanguagesAndCancelStartsNothing)
{
    DocumentWindow *window = open(whiteScan);
    ASSERT_NE(window, nullptr);
    QMessageBox *offer = offerOf(*window);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->isVisible());
    EXPECT_EQ(offer->windowModality(), Qt::WindowModal);
    EXPECT_NE(offer->findChild<OcrLanguageTable *>(), nullptr);
    ASSERT_NE(button(*offer, u"Recognize Document"_s), nullptr);
    ASSERT_NE(button(*offer, u"Recognize Page"_s), nullptr);
    QAbstractButton *cancel = button(*offer, u"Cancel"_s);
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return OcrCommands::of(*window).offer() == nullptr; }));
    EXPECT_FALSE(OcrCommands::of(*window).isRunning());
}

TEST_F(OcrOfferTest, RecognizePageStartsARun)
{
    if (const QString missing = missingForRecognition(); !missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing);
    DocumentWindow *window = open(whiteScan);
    ASSERT_NE(window, nullptr);
    QMessageBox *offer = offerOf(*window);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(clickAnswer(offer, u"Recognize Page"_s));
    EXPECT_TRUE(OcrCommands::of(*window).isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OcrCommands::of(*window).isRunning(); }, 60000));
}

TEST_F(OcrOfferTest, NoOfferForTextOrWhenThePreferenceIsOff)
{
    struct Case
    {
        const char *name;
        QByteArray pdf;
        bool preference;
    };
    const Case cases[] = {
        {"pages with text", ModelFixtures::pages(2), true},
        {"a scan with text", ModelFixtures::scanPage({612, 792}, {61, 79}, char(0xFF), true), true},
        {"a scan, the preference off", whiteScan, false},
    };
    for (const Case &c : cases) {
        m_preferences.setOcrOnOpenDocument(c.preference);
        DocumentWindow *window = open(c.pdf);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(offerOf(*window), nullptr) << c.name;
        closeWindowsAndDialogs(m_opener);
    }
}

// Starting a text selection on a scan recognises the page; on a page with text it selects. A page
// not judged yet is judged off the main thread: the press returns at once, and recognition
// starts when the answer comes. A page judged already (by the look taken on open) starts at once.
TEST_F(OcrOfferTest, SelectingTextOnAScanRecognisesIt)
{
    if (const QString missing = missingForRecognition(); !missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing);
    struct Case
    {
        const char *name;
        QByteArray pdf;
        bool judgedOnOpen;
        bool recognised;
    };
    const Case cases[] = {
        {"text, not judged", ModelFixtures::pages(1), false, false},
        {"a scan, not judged", whiteScan, false, true},
        {"a scan judged on open", whiteScan, true, true},
    };
    for (const Case &c : cases) {
        m_preferences.setOcrOnOpenDocument(c.judgedOnOpen);
        DocumentWindow *window = open(c.pdf);
        ASSERT_NE(window, nullptr) << c.name;
        if (QMessageBox *offer = offerOf(*window)) {
            ASSERT_TRUE(clickAnswer(offer, u"Cancel"_s));
            ASSERT_TRUE(QTest::qWaitFor([&] { return OcrCommands::of(*window).offer() == nullptr; }));
        }
        QTest::qWait(50);
        const qint32 status = window->document()->pageAtIndex(0)->ocrCandidateStatus();
        EXPECT_EQ(status != 0, c.judgedOnOpen) << c.name;
        window->pageView()->findChild<PageViewEditing *>()->dispatch().setPaletteItem(ToolRegistry::selectText);
        QWidget *viewport = window->pageView()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, viewport->rect().center());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->rect().center());
        OcrCommands &commands = OcrCommands::of(*window);
        // The answer of a judgement comes only through the event loop, which the press did not run.
        if (!c.judgedOnOpen)
            EXPECT_FALSE(commands.isRunning()) << c.name;
        if (c.recognised) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return commands.isRunning(); }, 20'000)) << c.name;
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_opener.renderer().pendingCount() == 0; }, 20'000));
            QTest::qWait(50);
            EXPECT_FALSE(commands.isRunning()) << c.name;
            EXPECT_EQ(window->document()->pageAtIndex(0)->ocrCandidateStatus(), -1) << c.name;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.isRunning(); }, 60000));
        closeWindowsAndDialogs(m_opener);
    }
}

// A page that cannot be drawn for the helper (too large to render at its resolution) fails once;
// starting a text selection on it afterwards selects instead of recognising it again.
TEST_F(OcrOfferTest, APageFoundUnreadableIsNotRecognisedAgainOnSelection)
{
    m_preferences.setOcrOnOpenDocument(false);
    DocumentWindow *window = open(ModelFixtures::scanPage({14400, 14400}, {8, 8}, char(0xFF)));
    ASSERT_NE(window, nullptr);
    // Judged a scan, as the look taken on open judges it.
    window->document()->pageAtIndex(0)->setOcrCandidateStatus(1);
    OcrCommands &commands = OcrCommands::of(*window);
    std::optional<bool> outcome;
    commands.recognize({0}, [&outcome](bool succeeded) { outcome = succeeded; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20'000));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(window->document()->pageAtIndex(0)->ocrCandidateStatus(), -1);

    window->pageView()->findChild<PageViewEditing *>()->dispatch().setPaletteItem(ToolRegistry::selectText);
    QWidget *viewport = window->pageView()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, viewport->rect().center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_opener.renderer().pendingCount() == 0; }, 20'000));
    QTest::qWait(50);
    EXPECT_FALSE(commands.isRunning());
    EXPECT_EQ(window->document()->pageAtIndex(0)->ocrCandidateStatus(), -1);
}

// A document that may not be changed asks for the owner password: nothing starts before it.
TEST_F(OcrOfferTest, ALockedScanStartsOnlyWithTheOwnerPassword)
{
    if (const QString missing = missingForRecognition(); !missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing);
    m_preferences.setOcrOnOpenDocument(false);
    // Every right but changing the content (bit 4).
    DocumentWindow *window = open(ModelFixtures::encrypted(whiteScan, {}, u"owner"_s, 0xFFFFFFFC & ~8u));
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->document()->permissions().canModify());
    OcrCommands &commands = OcrCommands::of(*window);
    OwnerPasswordCommand &password = window->ownerPassword();

    bool outcome = true;
    commands.recognize({0}, [&outcome](bool succeeded) { outcome = succeeded; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return password.sheet() != nullptr; }, 5000));
    EXPECT_FALSE(commands.isRunning());
    password.sheet()->reject();
    EXPECT_FALSE(outcome) << "given up";
    EXPECT_FALSE(commands.isRunning());

    commands.recognizePage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return password.sheet() != nullptr; }, 5000));
    password.sheet()->setTextValue(u"owner"_s);
    password.sheet()->accept();
    EXPECT_TRUE(commands.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.isRunning(); }, 60000));
}

} // namespace
