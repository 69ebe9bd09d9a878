#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/window/DocumentExportCommands.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int slowMs = 20'000;

QStringList titles(const QMenu &menu)
{
    QStringList shown;
    for (const QAction *action : menu.actions())
        shown.append(action->isSeparator() ? u"-"_s : action->text());
    return shown;
}

QStringList enabledTitles(const QMenu &menu)
{
    QStringList enabled;
    for (const QAction *action : menu.actions()) {
        if (action->menu())
            enabled += enabledTitles(*action->menu());
        else if (!action->isSeparator() && action->isEnabled())
            enabled.append(action->text());
    }
    return enabled;
}

class DocumentExportCommandsTest : public ::testing::Test
{
protected:
    void open(const QByteArray &pdf)
    {
        m_document = ModelFixtures::opened(pdf);
        m_commands = new DocumentExportCommands(&m_window, m_document, m_defaults);
        m_window.show();
    }
    // Runs the command and answers its file dialog with `path`.
    void answerDialog(QAction *command, const QString &path)
    {
        command->trigger();
        auto *dialog = qobject_cast<QFileDialog *>(m_commands->dialog());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        Q_EMIT dialog->fileSelected(path);
        dialog->close();
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QWidget m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    QPointer<DocumentExportCommands> m_commands;
};

} // namespace

// The File menu holds the commands, each enabled as far as the document's permissions go; a
// window without a document shows them off.
TEST_F(DocumentExportCommandsTest, TheMenuFollowsThePermissions)
{
    const QStringList all{u"Flattened PDF…"_s, u"TIFF…"_s, u"Page Images…"_s, u"Plain Text…"_s, u"Rich Text…"_s,
                          u"Mail Document"_s, u"Mail Flattened Document"_s, u"Print…"_s};
    struct Case
    {
        const char *name;
        quint32 denied;
        QStringList enabled;
    };
    const Case cases[] = {
        {"everything allowed", 0, all},
        {"no printing", 4, {u"Plain Text…"_s, u"Rich Text…"_s, u"Mail Document"_s}},
        {"low resolution only", 2048, {u"Plain Text…"_s, u"Rich Text…"_s, u"Mail Document"_s, u"Print…"_s}},
        {"no copying", 16, {u"Flattened PDF…"_s, u"TIFF…"_s, u"Page Images…"_s, u"Mail Document"_s,
                             u"Mail Flattened Document"_s, u"Print…"_s}},
    };
    for (const Case &c : cases) {
        open(ModelFixtures::encrypted(ModelFixtures::pages(1), {}, u"owner"_s, 0xFFFFFFFC & ~c.denied));
        QMenu file;
        DocumentExportCommands::addToMenu(&file, m_commands);
        EXPECT_EQ(titles(file), (QStringList{u"Export"_s, u"Mail Document"_s, u"Mail Flattened Document"_s, u"-"_s, u"Print…"_s}))
            << c.name;
        EXPECT_EQ(enabledTitles(file), c.enabled) << c.name;
        delete m_commands;
    }
    EXPECT_EQ(m_commands, nullptr);
    QMenu none;
    DocumentExportCommands::addToMenu(&none, nullptr);
    EXPECT_EQ(enabledTitles(none), QStringList());
    open(ModelFixtures::pages(1));
    EXPECT_EQ(m_commands->actions().print->shortcut(), QKeySequence(QKeySequence::Print));
}

// A TIFF is drawn page by page under a progress sheet, without holding up the window; a
// cancelled one leaves no file.
TEST_F(DocumentExportCommandsTest, TiffExportsRunUnderAProgressSheet)
{
    open(ModelFixtures::pages(3));
    for (const bool cancel : {true, false}) {
        const QString path = m_dir.filePath(u"pages.tiff"_s);
        QSignalSpy finished(m_commands, &DocumentExportCommands::finished);
        answerDialog(m_commands->actions().exportTIFF, path);
        ASSERT_TRUE(m_commands->progressSheet());
        EXPECT_EQ(m_commands->progressSheet()->windowModality(), Qt::WindowModal);
        if (cancel)
            m_commands->progressSheet()->cancel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, slowMs));
        EXPECT_EQ(finished.first(), (QVariantList{path, !cancel}));
        EXPECT_EQ(QFile::exists(path), !cancel);
        EXPECT_FALSE(m_commands->progressSheet());
    }
    QImageReader reader(m_dir.filePath(u"pages.tiff"_s), "tiff");
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(qRound(reader.read().dotsPerMeterX() * 0.0254), DocumentExportCommands::tiffPixelsPerInch);
}

// Page images go into the chosen folder, one PNG a page numbered from 1; plain text into a file.
TEST_F(DocumentExportCommandsTest, PageImagesAndTextGoWhereTheUserSaid)
{
    open(ModelFixtures::pages(2));
    QSignalSpy finished(m_commands, &DocumentExportCommands::finished);
    answerDialog(m_commands->actions().exportPageImages, m_dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, slowMs));
    EXPECT_TRUE(finished.takeFirst().at(1).toBool());
    EXPECT_EQ(QDir(m_dir.path()).entryList({u"page-*.png"_s}), (QStringList{u"page-1.png"_s, u"page-2.png"_s}));

    const QString text = m_dir.filePath(u"text.txt"_s);
    answerDialog(m_commands->actions().exportText, text);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first(), (QVariantList{text, true}));
    QFile written(text);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Folvex"));
}

// Print opens the print dialog modal to the window and returns at once; accepted, the pages go
// into the printer's file.
TEST_F(DocumentExportCommandsTest, PrintOpensTheDialogWithoutWaitingForIt)
{
    open(ModelFixtures::pages(2));
    QSignalSpy finished(m_commands, &DocumentExportCommands::finished);
    m_commands->actions().print->trigger();
    QPointer<QPrintDialog> dialog = qobject_cast<QPrintDialog *>(m_commands->dialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    const QString path = m_dir.filePath(u"printed.pdf"_s);
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(path);
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, slowMs));
    EXPECT_TRUE(finished.first().at(1).toBool());
    const auto printed = QBPDFDocument::initWithURL(path);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->pageCount(), 2u);
}
