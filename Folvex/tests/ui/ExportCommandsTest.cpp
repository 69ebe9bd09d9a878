/*
 * Drives exports from the menu action to the finished file. The fixture opens a generated PDF,
 * triggers the action, picks a target in the panel and then follows whichever dialog the commands
 * show next, casting it to the type expected at that stage: progress sheet, save panel or alert.
 * open() has to come first, because it makes the document and the commands object that the helpers
 * use. Results and preferences live in one temporary folder and the exports' working folders in
 * another, so an empty second folder shows that an export has cleaned up.
 */
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/export/ExportChoices.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/export/ExportCommands.h"
#include "ui/export/ExportPanel.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper bound for one wait, in milliseconds. The waits return as soon as their condition holds, so
// the full time is spent only when a test is about to fail.
constexpr int slowMs = 20'000;

class ExportCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Private temporary folders of exports go here, where the test can see them go.
        m_hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so the
        // flag above is needed to tell them apart in TearDown.
        m_oldTemp = qgetenv("TMPDIR");
        // m_dir and m_temp were created as members before SetUp runs, so neither of them lands
        // inside the redirected folder and shows up in temporaryFolders().
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so later tests would inherit the change. A
        // variable that was unset is removed again, not left behind empty.
        if (m_hadTemp)
            qputenv("TMPDIR", m_oldTemp);
        else
            qunsetenv("TMPDIR");
    }

    // A second call in one test replaces the document and m_commands, while a signal spy made
    // earlier still watches the previous commands object.
    void open(const QByteArray &pdf)
    {
        m_document = ModelFixtures::opened(pdf);
        // Only the URL is set and no file is written here. The save panel takes its folder and the
        // base name "Report" from it.
        m_document->setFileURL(m_dir.filePath(u"Report.pdf"_s));
        // The callback records the path it is asked to open, so no other application starts.
        m_commands = new ExportCommands(&m_window, m_document, m_defaults, m_renderer,
                                        [this](const QString &path) { m_opened.append(path); });
        m_window.show();
    }
    // Opens the panel and picks the target.
    ExportPanel *panelWith(int tag)
    {
        m_commands->exportAction()->trigger();
        auto *panel = qobject_cast<ExportPanel *>(m_commands->dialog());
        // Targets are found by the tag stored as item data, so the tests do not depend on the
        // order of the list.
        if (panel)
            panel->targets()->setCurrentIndex(panel->targets()->findData(tag));
        // Null when the dialog now showing is not an export panel.
        return panel;
    }
    // The save panel once the export has run; none when it does not come.
    QFileDialog *savePanel()
    {
        (void)QTest::qWaitFor([this] { return qobject_cast<QFileDialog *>(m_commands->dialog()) != nullptr; }, slowMs);
        // The result of the wait is dropped because this cast repeats its check: after a timeout
        // it gives null, which the callers assert on.
        return qobject_cast<QFileDialog *>(m_commands->dialog());
    }
    QStringList temporaryFolders() const { return QDir(m_temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    QTemporaryDir m_dir;
    QTemporaryDir m_temp;
    QByteArray m_oldTemp;
    bool m_hadTemp = false;
    // Its file lies in m_dir, so it must stay declared after that member.
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    RZPDFBackgroundPageRenderer m_renderer{1, 0};
    QWidget m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    // Turns null by itself if the commands object is deleted.
    QPointer<ExportCommands> m_commands;
    QStringList m_opened;
};

} // namespace

// The panel shows what each target asks for and keeps the image options by its rules.
TEST_F(ExportCommandsTest, ThePanelShowsTheTargetsOptions)
{
    open(ModelFixtures::pages(2));
    EXPECT_EQ(m_commands->exportAction()->shortcut(), QKeySequence(u"Ctrl+Shift+E"_s));
    ExportPanel *panel = panelWith(ExportChoices::docx);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->targets()->count(), 7);
    EXPECT_TRUE(panel->options()->isVisible());
    EXPECT_TRUE(panel->options()->currentWidget()->isAncestorOf(panel->languageTable()));
    EXPECT_EQ(panel->languageTable()->count(), 21);
    // Plain text has nothing to choose, so the whole options stack hides, not just one of its
    // pages.
    panel->targets()->setCurrentIndex(panel->targets()->findData(ExportChoices::plainText));
    EXPECT_FALSE(panel->options()->isVisible());
    panel->targets()->setCurrentIndex(panel->targets()->findData(ExportChoices::tiff));
    EXPECT_TRUE(panel->options()->isVisible());
    // One-bit is chosen under TIFF so that the switch to JPEG has a choice to correct.
    panel->colorModes()->button(ExportChoices::oneBit)->click();
    EXPECT_TRUE(panel->separateFiles()->isEnabled());
    // JPEG has no one-bit images and holds one image per file. The one-bit choice therefore moves
    // to grayscale, and separate files is ticked and locked.
    panel->targets()->setCurrentIndex(panel->targets()->findData(ExportChoices::jpeg));
    EXPECT_FALSE(panel->colorModes()->button(ExportChoices::oneBit)->isEnabled());
    EXPECT_TRUE(panel->colorModes()->button(ExportChoices::grayscale)->isChecked());
    EXPECT_FALSE(panel->separateFiles()->isEnabled());
    EXPECT_TRUE(panel->separateFiles()->isChecked());
    // The button's id is the resolution itself, which is the number expected under exportDPI
    // below.
    panel->resolutions()->button(300)->click();
    QSignalSpy ended(panel, &QDialog::finished);
    panel->reject();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.first().first().toInt(), ExportChoices::cancelled);
    // The stored values are the corrected ones: grayscale is saved, not the one-bit mode clicked
    // earlier.
    EXPECT_EQ(m_defaults.integerForKey(u"exportOption"_s), ExportChoices::jpeg) << "Cancel saves the choices too";
    EXPECT_EQ(m_defaults.integerForKey(u"exportDPI"_s), 300);
    EXPECT_EQ(m_defaults.integerForKey(u"exportColorMode"_s), ExportChoices::grayscale);
}

// Export runs under a progress sheet, then the save panel offers the result's name and puts it
// in place; the private temporary folder goes, and the result opens when asked.
TEST_F(ExportCommandsTest, AnExportIsSavedAndOpened)
{
    open(ModelFixtures::pages(3));
    QSignalSpy finished(m_commands.data(), &ExportCommands::finished);
    struct Case
    {
        int tag;
        bool openIt;
        // Separate JPEG files go into a folder, so that name has no extension, while plain text is
        // a single file.
        QString offered;
    };
    // The order matters: the second case leaves the opening preference stored as off, and the
    // check after the loop starts from that.
    const Case cases[] = {{ExportChoices::jpeg, true, u"Report"_s}, {ExportChoices::plainText, false, u"Report.txt"_s}};
    for (const Case &c : cases) {
        ExportPanel *panel = panelWith(c.tag);
        ASSERT_TRUE(panel);
        panel->convert();
        QFileDialog *save = savePanel();
        ASSERT_TRUE(save);
        EXPECT_EQ(save->selectedFiles().value(0), m_dir.filePath(c.offered)) << c.tag;
        ASSERT_TRUE(m_commands->openAfterSaving());
        EXPECT_TRUE(m_commands->openAfterSaving()->isChecked()) << "on while the key is absent";
        m_commands->openAfterSaving()->setChecked(c.openIt);
        const QString target = m_dir.filePath(u"Out "_s + c.offered);
        // The signal is sent by hand with the chosen path, which takes the place of typing a name
        // into the dialog.
        Q_EMIT save->fileSelected(target);
        save->close();
        // There is no wait, so the result must be in place and reported by the time close()
        // returns.
        ASSERT_EQ(finished.size(), 1);
        // Taking the entry out empties the spy, so the next round again expects a size of 1.
        EXPECT_EQ(finished.takeFirst(), (QVariantList{target, true}));
        EXPECT_EQ(temporaryFolders(), QStringList()) << c.tag;
        // The key is stored only for "off": after the first case, with the box on, it is absent,
        // and after the second it exists.
        EXPECT_EQ(m_defaults.hasStoredValue(u"CNVOpenImmediately"_s), !c.openIt);
    }
    // Three pages give three image files inside the chosen folder.
    EXPECT_EQ(QDir(m_dir.filePath(u"Out Report"_s)).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(QFileInfo(m_dir.filePath(u"Out Report.txt"_s)).isFile());
    EXPECT_EQ(m_opened, QStringList{m_dir.filePath(u"Out Report"_s)});

    // With the key off the box starts off; cancelling a local export's save panel asks nothing.
    panelWith(ExportChoices::png)->convert();
    QFileDialog *save = savePanel();
    ASSERT_TRUE(save);
    EXPECT_FALSE(m_commands->openAfterSaving()->isChecked());
    save->reject();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.takeFirst().at(1).toBool(), false);
    EXPECT_EQ(qobject_cast<QMessageBox *>(m_commands->dialog()), nullptr);
    EXPECT_EQ(temporaryFolders(), QStringList());
}

// Stop ends the export between pages: no save panel, nothing left in the temporary folder.
TEST_F(ExportCommandsTest, StopEndsTheExport)
{
    // Twenty pages at 300 DPI give the export enough work to be still running when Stop is
    // clicked.
    open(ModelFixtures::pages(20));
    m_defaults.setObject(u"exportDPI"_s, 300);
    QSignalSpy finished(m_commands.data(), &ExportCommands::finished);
    panelWith(ExportChoices::png)->convert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(qobject_cast<RZProgressWindowController *>(m_commands->dialog())); }, slowMs));
    auto *sheet = qobject_cast<RZProgressWindowController *>(m_commands->dialog());
    // Waiting for one completed unit makes Stop land in the middle of the work and not before it
    // has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->progress()->completedUnitCount() >= 1; }, slowMs));
    EXPECT_FALSE(m_commands->exportAction()->isEnabled()) << "one export at a time";
    sheet->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, slowMs));
    EXPECT_EQ(finished.first().at(1).toBool(), false);
    EXPECT_EQ(qobject_cast<QFileDialog *>(m_commands->dialog()), nullptr);
    EXPECT_EQ(temporaryFolders(), QStringList());
    EXPECT_TRUE(m_commands->exportAction()->isEnabled());
}

// A flattened PDF of a document that may not be printed in full is refused with an alert.
TEST_F(ExportCommandsTest, FlatteningNeedsFullPrinting)
{
    // In the PDF permission flags 2048 is bit 12, full-quality printing. Clearing it turns
    // 0xFFFFFFFC into 0xFFFFF7FC, so the other permissions stay granted and the refusal rests on
    // this bit alone.
    open(ModelFixtures::encrypted(ModelFixtures::pages(1), {}, u"owner"_s, 0xFFFFFFFC & ~2048u));
    QSignalSpy finished(m_commands.data(), &ExportCommands::finished);
    panelWith(ExportChoices::flattenedPDF)->convert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(qobject_cast<QMessageBox *>(m_commands->dialog())); }, slowMs));
    // While the alert is still up the export has not been reported as finished.
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(temporaryFolders(), QStringList());
}

// DOCX is made by the OCR helper from the document as it is; an encrypted document is refused
// before anything is sent.
TEST_F(ExportCommandsTest, DOCXComesFromTheHelper)
{
    open(ModelFixtures::pages(1));
    QSignalSpy finished(m_commands.data(), &ExportCommands::finished);
    panelWith(ExportChoices::docx)->convert();
    QFileDialog *save = savePanel();
    ASSERT_TRUE(save);
    // Cancelling a conversion's save panel asks first; keeping the result shows the panel again.
    save->reject();
    auto *question = qobject_cast<QMessageBox *>(m_commands->dialog());
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), u"Are you sure you want to discard the converted document?"_s);
    for (QAbstractButton *button : question->buttons()) {
        if (button->text() == u"Save Converted Document"_s)
            button->click();
    }
    save = savePanel();
    ASSERT_TRUE(save);
    // Neither the rejected panel nor the question has ended the export, so the converted result is
    // still there to save.
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(save->selectedFiles().value(0), m_dir.filePath(u"Report.docx"_s));
    m_commands->openAfterSaving()->setChecked(false);
    const QString target = m_dir.filePath(u"Out.docx"_s);
    Q_EMIT save->fileSelected(target);
    // done() is protected in QFileDialog but public in QDialog, so the call goes through the base
    // class and still reaches the override.
    static_cast<QDialog *>(save)->done(QDialog::Accepted);
    ASSERT_EQ(finished.size(), 1);
    QFile docx(target);
    ASSERT_TRUE(docx.open(QIODevice::ReadOnly));
    EXPECT_TRUE(docx.read(2) == "PK") << "a zip archive";
    EXPECT_EQ(temporaryFolders(), QStringList());

    // The permission flags are all granted this time, so the refusal comes from the encryption
    // itself.
    open(ModelFixtures::encrypted(ModelFixtures::pages(1), {}, u"owner"_s, 0xFFFFFFFC));
    panelWith(ExportChoices::docx)->convert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(qobject_cast<QMessageBox *>(m_commands->dialog())); }, slowMs));
    EXPECT_EQ(qobject_cast<QMessageBox *>(m_commands->dialog())->text(), u"Encrypted documents cannot be converted."_s);
}
