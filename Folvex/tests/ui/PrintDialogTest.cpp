/*
 * Tests printing from the options to the finished sheets. The options tab yields a PrintOptions,
 * jobFor turns the printer's settings into a PrintJob with page indexes, and the job is drawn on a
 * printer that writes a PDF, which is then opened again and measured. The print dialog and the
 * preview return at once and report through a callback, so their tests wait for events until the
 * dialog has deleted itself.
 */
#include "model/ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/print/DocumentPrintDialog.h"
#include "ui/print/PrintOptionsTab.h"
#include "ui/print/SheetDelivery.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCheckBox>
#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Finds a check box by the text it shows and returns the first match, or null when no box has that
// title. Changing a title in the tab therefore breaks the tests that look for it.
QCheckBox *box(PrintOptionsTab &tab, const QString &title)
{
    for (auto *candidate : tab.findChildren<QCheckBox *>()) {
        if (candidate->text() == title)
            return candidate;
    }
    return nullptr;
}

} // namespace

TEST(PrintOptionsTab, ShowsAndEditsTheOptions)
{
    PrintOptions given;
    // One option is set to true so that the comparison below shows the tab takes over what it is
    // given.
    given.notes = true;
    PrintOptionsTab tab(given);
    EXPECT_EQ(tab.options(), given);
    QCheckBox *summary = box(tab, u"Print annotations summary"_s);
    QCheckBox *summaryOnly = box(tab, u"Summary only"_s);
    ASSERT_TRUE(summary && summaryOnly);
    // "Summary only" makes sense only with a summary, so it stays disabled until the summary box
    // is ticked.
    EXPECT_FALSE(summaryOnly->isEnabled());

    PrintOptions reported;
    QObject::connect(&tab, &PrintOptionsTab::optionsChanged, [&reported](const PrintOptions &options) { reported = options; });
    summary->setChecked(true);
    EXPECT_TRUE(summaryOnly->isEnabled());
    summaryOnly->setChecked(true);
    EXPECT_TRUE(reported.printsSummaryOnly());
    box(tab, u"Reduce to fit"_s)->setChecked(false);
    EXPECT_FALSE(reported.reduceToFit);
    EXPECT_EQ(reported, tab.options());
}

TEST(DocumentPrintDialog, TheDialogsRangeChoosesThePages)
{
    QPrinter printer;
    const QList<qint64> selection{2, 4};
    // A new printer prints all pages, and a job without a page list means just that, even though a
    // selection was passed in.
    EXPECT_EQ(DocumentPrintDialog::jobFor(printer, {}, selection, 6).pages, std::nullopt);
    printer.setPrintRange(QPrinter::Selection);
    EXPECT_EQ(DocumentPrintDialog::jobFor(printer, {}, selection, 6).pages, selection);
    printer.setPrintRange(QPrinter::PageRange);
    // The printer counts pages from 1 and the job from 0, and the end is cut to the document.
    // Pages 2 to 9 of a document with 4 become 2 to 4, which are the indexes 1, 2 and 3.
    printer.setFromTo(2, 9);
    EXPECT_EQ(DocumentPrintDialog::jobFor(printer, {}, selection, 4).pages, QList<qint64>({1, 2, 3}));
}

// The printer of the dialog prints to a PDF file as to paper.
TEST(DocumentPrintDialog, PrintsThroughAPrinterToAFile)
{
    QTemporaryDir folder;
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{612, 792}, {792, 612}, {300, 300}}));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(u"printed.pdf"_s));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    const PrintJob job = DocumentPrintDialog::jobFor(printer, {}, {}, document->pageCount());
    QString error;
    RZPDFBackgroundPageRenderer renderer(1, 0);
    EXPECT_TRUE(SheetDelivery::deliver(
        printer, u"printed"_s,
        [&](QIODevice &device, QSizeF paper) {
            // print() returns the number of sheets, and the two pages of the range must give two.
            return DocumentPrinter::print(renderer, *document, device, paper, job) == 2;
        },
        &error))
        << qPrintable(error);
    const auto printed = QBPDFDocument::initWithURL(folder.filePath(u"printed.pdf"_s));
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->pageCount(), 2u);
    // A4 is 595 points wide. The second page of the document is 792 wide, so this shows that the
    // sheet follows the paper and not the page.
    EXPECT_NEAR(printed->pageAtIndex(0)->mediaBox().width(), 595, 1);
}

// The preview shows the sheets; printing from it writes them as any print does, text as text.
// It is modal to its window and runs no event loop of its own.
TEST(DocumentPrintDialog, ThePreviewShowsTheJobsSheets)
{
    QTemporaryDir folder;
    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    PrintJob job;
    job.pages = QList<qint64>{0, 2};
    QWidget window;
    window.show();
    // Empty until the callback has run, which keeps "not answered yet" apart from the answer
    // false.
    std::optional<bool> printed;
    RZPDFBackgroundPageRenderer renderer(1, 0);
    QPointer<QPrintPreviewDialog> dialog =
        DocumentPrintDialog::openPreview(renderer, &window, document, job, [&printed](bool answer) { printed = answer; });
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
    const auto *view = dialog->findChild<QPrintPreviewWidget *>();
    ASSERT_TRUE(view);
    // The preview fills in once events are handled, so the test waits for its two sheets instead
    // of reading the count at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->pageCount() == 2; }));
    QPrinter file;
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(folder.filePath(u"printed.pdf"_s));
    // The signal carries the printer to draw on. Given the file printer, the same handler that
    // fills the preview writes the PDF.
    emit dialog->paintRequested(&file);
    dialog->reject();
    // The dialog is closed by a reject, but the answer is still true because the job was printed
    // before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed.has_value() && !dialog; }));
    EXPECT_TRUE(*printed);
    const auto pdf = QBPDFDocument::initWithURL(folder.filePath(u"printed.pdf"_s));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 2u);
    EXPECT_TRUE(pdf->pageAtIndex(1)->pageString().contains(u"Folvex"_s));
}

// The print dialog is modal to its window; accepted, it prints the range it was given into the
// printer's file and keeps the options chosen; cancelled, it prints nothing.
TEST(DocumentPrintDialog, TheDialogPrintsWhenAcceptedAndAnswersOnce)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"defaults.conf"_s));
    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    QWidget window;
    window.show();
    RZPDFBackgroundPageRenderer renderer(1, 0);
    // The cancelled round has to come first. Both rounds use the same file name, so a file from
    // the accepted round would make the check that cancelling prints nothing fail.
    for (const bool accept : {false, true}) {
        QList<bool> answers;
        QPointer<QPrintDialog> dialog = DocumentPrintDialog::open(renderer, &window, document, {}, defaults,
                                                                  [&answers](bool printed) { answers.append(printed); });
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
        QPrinter *printer = dialog->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(folder.filePath(u"printed.pdf"_s));
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        box(*dialog->findChild<PrintOptionsTab *>(), u"Print notes"_s)->setChecked(true);
        dialog->done(accept ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }));
        // The list must hold exactly one entry, so a second answer would be noticed as well as a
        // wrong one.
        EXPECT_EQ(answers, QList<bool>{accept});
        EXPECT_EQ(QFile::exists(folder.filePath(u"printed.pdf"_s)), accept);
        // Kept as soon as it changed, so a cancelled dialog keeps it too.
        EXPECT_TRUE(PrintOptions::fromUserDefaults(defaults).notes);
    }
    const auto pdf = QBPDFDocument::initWithURL(folder.filePath(u"printed.pdf"_s));
    ASSERT_TRUE(pdf);
    // The range 2 to 3 of the three pages gives two sheets.
    EXPECT_EQ(pdf->pageCount(), 2u);
}
