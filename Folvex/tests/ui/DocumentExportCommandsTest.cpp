/*
 * Runs the export, mail and print commands of a document window from the menu action to the
 * finished file. The fixture opens a document built in memory, creates the commands on a plain
 * window and answers their file dialogs by emitting the dialog's own signal. Commands return at
 * once and report their end through the finished signal, with the path and whether it worked, so
 * each run sets up its spy first and then lets the event loop turn until the signal is there.
 */
#include "model/ModelFixtures.h"
#include "model/document/OwnerPassword.h"
#include "model/document/RZPDFDocument.h"
#include "model/export/MailCopy.h"
#include "model/scripting/FakeMailProgram.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/dialogs/RZProgressWindowController.h"
#include "ui/window/DocumentExportCommands.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// How long a test waits for an export to end: a guard against a hang, not a measure of speed
// (a sanitizer build on a loaded machine draws pages many times slower); ctest's own timeout is
// longer still. bench/compare-export measures how fast exports are.
constexpr int slowMs = 240'000;

// Lists one level only: a submenu shows as its own title and a separator as a dash.
QStringList titles(const QMenu &menu)
{
    QStringList shown;
    for (const QAction *action : menu.actions())
        shown.append(action->isSeparator() ? u"-"_s : action->text());
    return shown;
}

// Goes down into submenus and lists their enabled commands in the submenu's place, so the order is
// that of the menu read from top to bottom. The submenu's own title is left out.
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

// Members are destroyed in reverse order: the window goes before the renderer and the preferences
// that its commands were given, and the folder goes last.
class DocumentExportCommandsTest : public ::testing::Test
{
protected:
    // May be called again for another document, but the earlier commands are then only forgotten,
    // not deleted; a test that opens several deletes them itself.
    void open(const QByteArray &pdf)
    {
        m_document = ModelFixtures::opened(pdf);
        m_commands = new DocumentExportCommands(&m_window, m_document, m_defaults, m_renderer);
        m_window.show();
    }
    // Runs the command and answers its file dialog with `path`.
    void answerDialog(QAction *command, const QString &path)
    {
        // The dialog can be looked up right after the trigger only because the command opens it
        // without waiting for an answer.
        command->trigger();
        auto *dialog = qobject_cast<QFileDialog *>(m_commands->dialog());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        // Stands in for the user's choice: no file has to exist and no question about overwriting
        // comes up.
        Q_EMIT dialog->fileSelected(path);
        dialog->close();
    }

    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    RZPDFBackgroundPageRenderer m_renderer{1, 0};
    QWidget m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    // Becomes null by itself when the commands are deleted, which the menu test relies on.
    QPointer<DocumentExportCommands> m_commands;
};

} // namespace

// The File menu holds the commands, each enabled as far as the document's permissions go; a
// window without a document shows them off.
TEST_F(DocumentExportCommandsTest, TheMenuFollowsThePermissions)
{
    const QStringList all{u"Export…"_s, u"Flattened PDF…"_s, u"TIFF…"_s, u"Page Images…"_s, u"Plain Text…"_s, u"Rich Text…"_s,
                          u"Mail Document"_s, u"Mail Flattened Document"_s, u"Print…"_s};
    struct Case
    {
        const char *name;
        // The permission bits to take away: 4 leaves 0xFFFFFFF8, 16 leaves 0xFFFFFFEC and 2048
        // leaves 0xFFFFF7FC.
        quint32 denied;
        QStringList enabled;
    };
    // Without printing, the flattened, TIFF and image exports go too, as does mailing a flattened
    // copy. Restricting the resolution alone gives Print back but none of those. Without copying,
    // only the two text exports go.
    const Case cases[] = {
        {"everything allowed", 0, all},
        {"no printing", 4, {u"Export…"_s, u"Plain Text…"_s, u"Rich Text…"_s, u"Mail Document"_s}},
        {"low resolution only", 2048, {u"Export…"_s, u"Plain Text…"_s, u"Rich Text…"_s, u"Mail Document"_s, u"Print…"_s}},
        {"no copying", 16, {u"Export…"_s, u"Flattened PDF…"_s, u"TIFF…"_s, u"Page Images…"_s, u"Mail Document"_s,
                             u"Mail Flattened Document"_s, u"Print…"_s}},
    };
    for (const Case &c : cases) {
        open(ModelFixtures::encrypted(ModelFixtures::pages(1), {}, u"owner"_s, 0xFFFFFFFC & ~c.denied));
        QMenu file;
        DocumentExportCommands::addToMenu(&file, m_commands);
        // The entries are the same whatever is denied; permissions turn commands off but do not
        // remove them.
        EXPECT_EQ(titles(file), (QStringList{u"Export…"_s, u"Export"_s, u"Mail Document"_s, u"Mail Flattened Document"_s, u"-"_s, u"Print…"_s}))
            << c.name;
        EXPECT_EQ(enabledTitles(file), c.enabled) << c.name;
        // The next case makes its own commands on the same window.
        delete m_commands;
    }
    EXPECT_EQ(m_commands, nullptr);
    QMenu none;
    DocumentExportCommands::addToMenu(&none, nullptr);
    EXPECT_EQ(enabledTitles(none), QStringList());
    open(ModelFixtures::pages(1));
    EXPECT_EQ(m_commands->actions().print->shortcut(), QKeySequence(QKeySequence::Print));
}

// Exports work page by page under a progress sheet, without holding up the window; a cancelled
// one leaves no file, and one that cannot write its file says so and leaves none either.
TEST_F(DocumentExportCommandsTest, ExportsRunUnderAProgressSheet)
{
    open(ModelFixtures::pages(3));
    struct Case
    {
        // A pointer to member, so that a row can name its action before there is an object to take
        // it from; the loop applies it to the actions of m_commands.
        QAction *DocumentExportCommands::Actions::*command;
        QString name;
        std::function<void(const QString &path)> check;
    };
    const Case cases[] = {
        {&DocumentExportCommands::Actions::exportTIFF, u"pages.tiff"_s,
         [](const QString &path) {
             // One file holds all the pages, as three images. The reader gives dots per metre as a
             // whole number, so the way back to inches is rounded: 150 per inch is stored as 5906,
             // which gives 150.01 and then 150.
             QImageReader reader(path, "tiff");
             EXPECT_EQ(reader.imageCount(), 3);
             EXPECT_EQ(qRound(reader.read().dotsPerMeterX() * 0.0254), DocumentExportCommands::tiffPixelsPerInch);
         }},
        {&DocumentExportCommands::Actions::exportFlattened, u"flat.pdf"_s,
         [](const QString &path) {
             const auto flat = QBPDFDocument::initWithURL(path);
             ASSERT_TRUE(flat);
             EXPECT_EQ(flat->pageCount(), 3u);
             // Index 2 is the last of the three pages. Its text must still be text after
             // flattening, and be there once, not doubled.
             EXPECT_EQ(flat->pageAtIndex(2)->pageString().count(u"Folvex"_s), 1);
         }},
        {&DocumentExportCommands::Actions::exportText, u"text.txt"_s,
         [](const QString &path) {
             QFile written(path);
             ASSERT_TRUE(written.open(QIODevice::ReadOnly));
             // Each page carries the word once, so three finds mean that no page was lost or
             // written twice.
             EXPECT_EQ(written.readAll().count("Folvex"), 3);
         }},
        {&DocumentExportCommands::Actions::exportRichText, u"text.rtf"_s,
         [](const QString &path) {
             QFile written(path);
             ASSERT_TRUE(written.open(QIODevice::ReadOnly));
             const QByteArray rtf = written.readAll();
             EXPECT_TRUE(rtf.startsWith("{\\rtf"));
             EXPECT_EQ(rtf.count("Folvex"), 3);
         }},
    };
    enum Outcome { cancelled, written, unwritable };
    for (const Case &c : cases) {
        // The written outcome comes last, so that its file is the one left for the check after the
        // loop.
        for (const Outcome outcome : {cancelled, unwritable, written}) {
            // The folder "missing" is never created, so no file can be opened at this path.
            const QString path = m_dir.filePath((outcome == unwritable ? u"missing/"_s : QString()) + c.name);
            // A new spy for each outcome starts at zero, and it must listen before the dialog is
            // answered, because a failure may be reported at once.
            QSignalSpy finished(m_commands, &DocumentExportCommands::finished);
            answerDialog(m_commands->actions().*c.command, path);
            // A TIFF's file is opened first: one that cannot be fails before any page.
            if (outcome != unwritable) {
                ASSERT_TRUE(m_commands->progressSheet()) << qPrintable(c.name);
                EXPECT_EQ(m_commands->progressSheet()->windowModality(), Qt::WindowModal);
            }
            // Cancelled before the event loop turns again. The export must still report its end,
            // with false.
            if (outcome == cancelled)
                m_commands->progressSheet()->cancel();
            ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, slowMs)) << qPrintable(c.name);
            EXPECT_EQ(finished.first(), (QVariantList{path, outcome == written})) << qPrintable(c.name);
            EXPECT_EQ(QFile::exists(path), outcome == written) << qPrintable(c.name);
            // The sheet has to be gone by the time the end is reported, or the next outcome would
            // find the old one.
            EXPECT_FALSE(m_commands->progressSheet());
            // Only the failure is told, in an alert over the window.
            auto *alert = m_window.findChild<QMessageBox *>();
            EXPECT_EQ(alert != nullptr, outcome == unwritable) << qPrintable(c.name);
            // Removed so that the next outcome does not find this alert; deleting null does
            // nothing.
            delete alert;
        }
        c.check(m_dir.filePath(c.name));
        // The preferences file is the fixture's own. Anything else beside the target would be a
        // partial or temporary file left by one of the three outcomes.
        QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        files.removeAll(u"prefs.conf"_s);
        EXPECT_EQ(files, QStringList{c.name}) << "no file left beside the target";
        // The next command's listing must hold its own file alone.
        QFile::remove(m_dir.filePath(c.name));
    }
    EXPECT_FALSE(m_document->autosaveActivity().performingExport);
}

// Rich text keeps each run's font and size; text and font names are escaped.
TEST_F(DocumentExportCommandsTest, RichTextKeepsTheFontsAndSizesOfTheRuns)
{
    // Two runs that differ in font and size. The octal 351 in the second is 233, the code of é in
    // the encoding given to F2, and the braces in the first have a meaning of their own in RTF.
    PdfBuilder pdf = ModelFixtures::onePage("/MediaBox [0 0 400 400] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >>",
                                            "BT /F1 24 Tf 20 300 Td (Big {x}) Tj ET BT /F2 10 Tf 20 200 Td (caf\\351) Tj ET");
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The numbers 5 and 6 are the objects that the page's resources name as F1 and F2.
    pdf.set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
    open(pdf.build());
    const QString path = m_dir.filePath(u"text.rtf"_s);
    QSignalSpy finished(m_commands, &DocumentExportCommands::finished);
    answerDialog(m_commands->actions().exportRichText, path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, slowMs));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromLatin1(written.readAll());

    const auto runBefore = [&rtf](const QString &text) {
        // Captures the font number and the size that stand before the text; other control words
        // may come between, as long as no space does.
        return QRegularExpression(u"\\\\f(\\d+)\\\\fs(\\d+)[^ ]* "_s + QRegularExpression::escape(text)).match(rtf);
    };
    // The expected text is in its escaped form: braces with a backslash, é as its decimal code
    // 233.
    const QRegularExpressionMatch big = runBefore(u"Big \\{x\\}"_s);
    const QRegularExpressionMatch small = runBefore(u"caf\\u233 "_s);
    ASSERT_TRUE(big.hasMatch()) << qPrintable(rtf);
    ASSERT_TRUE(small.hasMatch()) << qPrintable(rtf);
    // RTF counts sizes in half points, so 24 becomes 48 and 10 becomes 20.
    EXPECT_EQ(big.captured(2), u"48"_s);
    EXPECT_EQ(small.captured(2), u"20"_s);
    EXPECT_NE(big.captured(1), small.captured(1));
    for (const QRegularExpressionMatch &run : {big, small})
        EXPECT_TRUE(rtf.contains(u"\\f"_s + run.captured(1) + u"\\fnil "_s)) << "each font is in the table";
}

// Page images go into the chosen folder, one PNG a page numbered from 1.
TEST_F(DocumentExportCommandsTest, PageImagesGoWhereTheUserSaid)
{
    open(ModelFixtures::pages(2));
    QSignalSpy finished(m_commands, &DocumentExportCommands::finished);
    // This dialog is answered with a folder; the command makes up the file names.
    answerDialog(m_commands->actions().exportPageImages, m_dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, slowMs));
    EXPECT_TRUE(finished.takeFirst().at(1).toBool());
    EXPECT_EQ(QDir(m_dir.path()).entryList({u"page-*.png"_s}), (QStringList{u"page-1.png"_s, u"page-2.png"_s}));
}

// Print opens the print dialog modal to the window and returns at once; accepted, the pages go
// into the printer's file.
TEST_F(DocumentExportCommandsTest, PrintOpensTheDialogWithoutWaitingForIt)
{
    open(ModelFixtures::pages(2));
    QSignalSpy finished(m_commands, &DocumentExportCommands::finished);
    m_commands->actions().print->trigger();
    // Without a printer the user is told so first, and offered a file.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        auto *box = qobject_cast<QMessageBox *>(m_commands->dialog());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), u"No printer is set up."_s);
        // The button is found by its role, so the test does not depend on its label.
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QPrintDialog *>(m_commands->dialog()) != nullptr; }));
    }
    // Guarded, because the dialog may be deleted once it is done.
    QPointer<QPrintDialog> dialog = qobject_cast<QPrintDialog *>(m_commands->dialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    // Printing counts as under way from the moment the dialog is open, not only while pages are
    // drawn.
    EXPECT_TRUE(m_commands->printer().isPrinting());
    const QString path = m_dir.filePath(u"printed.pdf"_s);
    // The file is set before the dialog is accepted, since the pages go to the printer as it
    // stands then. With PDF output no device is needed.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(path);
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, slowMs));
    EXPECT_TRUE(finished.first().at(1).toBool());
    EXPECT_FALSE(m_commands->printer().isPrinting());
    const auto printed = QBPDFDocument::initWithURL(path);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->pageCount(), 2u);
}

// Where printing is restricted, Mail Flattened Document asks for the owner password first and
// goes on once it is granted; the mail program gets the flattened copy titled after the document.
TEST_F(DocumentExportCommandsTest, MailFlattenedAsksForTheOwnerPasswordWherePrintingIsRestricted)
{
    open(ModelFixtures::encrypted(ModelFixtures::pages(2), {}, u"owner"_s, 0xFFFFFFFC & ~4u));
    // Only the name matters here: it becomes the subject of the mail.
    m_document->setFileURL(m_dir.filePath(u"Form.pdf"_s));
    int asked = 0;
    // Takes the place of the password dialog. The password is entered before granted() is called,
    // so the command goes on with a document that already allows it.
    m_commands->setOwnerPasswordAsker([&](std::function<void()> granted) {
        ++asked;
        ASSERT_TRUE(OwnerPassword::enter(*m_document, u"owner"_s));
        granted();
    });
    // With printing denied the command is off in the menu test; with an asker set it has to be on,
    // and the actions learn of that here.
    m_commands->updateActions();
    ASSERT_TRUE(m_commands->actions().mailFlattened->isEnabled());
    QTemporaryDir shim;
    // Has to be in place before the command is triggered.
    const FakeMailProgram mail(shim.path());
    QSignalSpy finished(m_commands, &DocumentExportCommands::finished);
    m_commands->actions().mailFlattened->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, slowMs));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(finished.first().at(1).toBool());
    const QStringList received = mail.receivedArguments();
    ASSERT_EQ(received.size(), 4);
    EXPECT_EQ(received.mid(0, 3), (QStringList{u"--subject"_s, u"Form.pdf"_s, u"--attach"_s}));
    // The copy outlives the export, since the mail program still has to read it. It goes only when
    // the temporary folders are removed, so it is opened before that.
    const auto flat = QBPDFDocument::initWithURL(received.at(3));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->pageCount(), 2u);
    MailCopy::removeTemporaryFolders();
    EXPECT_FALSE(QFile::exists(received.at(3)));
}
