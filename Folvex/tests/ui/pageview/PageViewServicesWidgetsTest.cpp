/*
 * Checks the parts around a page view one by one: the accessibility tree, printing, word look-up,
 * attachment previews and the signature indicator. They are built directly from a document or
 * data, without the page view itself, and a plain widget or function fills in where a view is
 * needed. Printing and signature checking finish through the event loop, so the tests poll for the
 * outcome. The signature test needs a file from the test corpus and is skipped without it.
 */
#include "model/ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/pageview/services/AttachmentPreviewDialog.h"
#include "ui/pageview/services/LookUpPanel.h"
#include "ui/pageview/services/PageViewAccessibility.h"
#include "ui/pageview/services/PageViewPrinter.h"
#include "ui/forms/CertificateDialog.h"
#include "ui/forms/SignatureIndicator.h"
#include "services/pageview/SignatureStatus.h"
#include "services/pageview/TrustedCertificates.h"
#include "support/TestCorpus.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/signatures/QBPDFDigitalSignature.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pages side by side, 1 pixel a point, in a view at the screen's origin.
QRect besideEachOther(qint64 pageIndex, const QRectF &rect)
{
    // Page 1 begins at x 700, so its point (10, 10) lands on (710, 10).
    return rect.translated(700.0 * pageIndex, 0).toRect();
}

} // namespace

TEST(PageViewAccessible, OneElementPerPageHoldingThePageText)
{
    const auto document = ModelFixtures::opened(
        ModelFixtures::pagesWithFields({{ModelFixtures::textField("name")}, {"/FT /Btn /T (agree)"}}));
    QWidget view;
    PageViewAccessible accessible(&view, document, besideEachOther);
    std::shared_ptr<RZPDFImprint> pressed;
    // Stands in for the view, which would act on the pressed field; here the field is just kept
    // for comparison.
    accessible.pressed = [&pressed](const std::shared_ptr<RZPDFImprint> &field) { pressed = field; };

    ASSERT_EQ(accessible.childCount(), 2);
    for (int index = 0; index < 2; ++index) {
        QAccessibleInterface *page = accessible.child(index);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->role(), QAccessible::Grouping);
        EXPECT_EQ(page->parent(), &accessible);
        EXPECT_EQ(accessible.indexOfChild(page), index);
        // Child 0 of a page is its text and the form fields follow from child 1, an order the
        // lookups further down rely on.
        QAccessibleInterface *text = page->child(0);
        ASSERT_TRUE(text && text->textInterface());
        const QString pageText = document->pageAtIndex(index)->pdfPage()->pageString();
        EXPECT_FALSE(pageText.trimmed().isEmpty());
        EXPECT_EQ(text->textInterface()->text(0, text->textInterface()->characterCount()), pageText);
        EXPECT_EQ(text->parent(), page);
    }
    QAccessibleInterface *field = accessible.child(0)->child(1);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), u"name"_s);

    QAccessibleInterface *checkBox = accessible.child(1)->child(1);
    ASSERT_EQ(checkBox->role(), QAccessible::CheckBox);
    ASSERT_TRUE(checkBox->actionInterface());
    // A press through the accessibility interface has to hand over the document's own widget
    // object, not a copy: the pointers are compared.
    checkBox->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, document->pageAtIndex(1)->widgets().value(0));

    // The second page lies 700 points to the right; its field is at (10, 10) on it.
    EXPECT_EQ(accessible.childAt(720, 20), accessible.child(1));
    // Each level answers for its own children: the root gives the page, and the page gives the
    // field. x 720 less 700 is 20, inside the field that starts at 10.
    EXPECT_EQ(accessible.child(1)->childAt(720, 20), checkBox);
}

// The folder takes the printed file and the defaults, so neither touches the user's own and both
// go with the test.
class PageViewPrinterTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    RZPDFBackgroundPageRenderer renderer{1, 0};
};

TEST_F(PageViewPrinterTest, PrintsTheChosenPagesOnePageASheet)
{
    // None of the chosen pages has the paper's size (500 by 200 and 300 by 400), so sheets of 612
    // by 792 show that the paper sets the size, not the page.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{300, 400}, {612, 792}, {500, 200}}));
    PageViewPrinter printer(renderer, document, {});
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(folder.filePath(u"out.pdf"_s));
    file.setPageSize(QPageSize(QPageSize::Letter));
    QString error;
    // The pages are given by index from 0, here the third and the first. The call returns when the
    // printing is over, so the file can be read back at once.
    EXPECT_TRUE(printer.print(file, {2, 0}, &error)) << qPrintable(error);
    EXPECT_FALSE(printer.isPrinting());

    const auto printed = QBPDFDocument::initWithURL(folder.filePath(u"out.pdf"_s));
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed->pageCount(), 2u);
    // Each sheet is the paper's size.
    EXPECT_EQ(printed->pageAtIndex(0)->mediaBox().size().toSize(), QSize(612, 792));
    EXPECT_EQ(printed->pageAtIndex(1)->mediaBox().size().toSize(), QSize(612, 792));
}

// The view's Print command opens the window's print dialog without a loop of its own; printing
// lasts until the dialog has closed, even when it is cancelled.
TEST_F(PageViewPrinterTest, ACancelledPrintPanelEndsThePrinting)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(2));
    UserDefaults defaults(folder.filePath(u"defaults.conf"_s));
    PageViewPrinter printer(renderer, document, {});
    QWidget window;
    window.show();
    // Returns with the dialog still open. The dialog deletes itself after closing, so it is held
    // in a QPointer, which turns null at that point.
    QPointer<QPrintDialog> dialog = printer.printDocument(&window, defaults);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(printer.isPrinting());
    dialog->reject();
    // Rejecting doesn't have to end the printing within the call, so both the end and the dialog's
    // deletion are waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printer.isPrinting(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }));
}

TEST(LookUpPanel, NamesTheWordUnderThePointerOrNothing)
{
    // The default page draws "Folvex" at (72, 600) in 24-point Helvetica.
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    QBPDFPage &page = *document->pageAtIndex(0)->pdfPage();
    LookUpPanel panel;
    EXPECT_TRUE(panel.lookUp(page, {100, 607}, {10, 10}));
    EXPECT_EQ(panel.word(), u"Folvex"_s);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.definitionText().contains(u"turned off"_s));
    // Hidden first, so that the look-up on an empty spot is seen not to bring the panel back.
    panel.hide();
    EXPECT_FALSE(panel.lookUp(page, {300, 300}, {10, 10}));
    EXPECT_FALSE(panel.isVisible());
}

TEST(AttachmentPreviewDialog, ShowsPicturesPdfPagesAndText)
{
    // Larger than the preview allows: 1200 by 600 is scaled by 0.75 to 900 by 450, keeping its
    // proportions.
    QImage red(1200, 600, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");

    RZPDFBackgroundPageRenderer renderer(1, 0);
    const AttachmentPreviewDialog picture(renderer, u"photo.png"_s, png);
    EXPECT_EQ(picture.kind(), AttachmentPreviewDialog::Kind::Image);
    EXPECT_EQ(picture.shownImage().size(), QSize(900, 450));

    const AttachmentPreviewDialog pdf(renderer, u"report.pdf"_s, ModelFixtures::pagesOfSizes({{200, 100}, {200, 100}}));
    EXPECT_EQ(pdf.kind(), AttachmentPreviewDialog::Kind::Pdf);
    // One page of the two, at one pixel a point; a small page isn't enlarged.
    EXPECT_EQ(pdf.shownImage().size(), QSize(200, 100));

    const AttachmentPreviewDialog text(renderer, u"notes.txt"_s, "first line\nsecond line\n");
    EXPECT_EQ(text.kind(), AttachmentPreviewDialog::Kind::Text);
    EXPECT_EQ(text.shownText(), u"first line\nsecond line\n"_s);

    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape. The length is given because the data ends in a zero byte, where a plain C
    // string would stop.
    const AttachmentPreviewDialog other(renderer, u"tool.bin"_s, QByteArray("\x7f" "ELF\x02\x01\x01\x00", 8));
    EXPECT_EQ(other.kind(), AttachmentPreviewDialog::Kind::None);
    // A file that claims to be a picture but is not one has no preview either.
    EXPECT_EQ(AttachmentPreviewDialog(renderer, u"broken.png"_s, "\x89PNG\r\n\x1a\n broken").kind(),
              AttachmentPreviewDialog::Kind::None);
}

TEST(SignatureIndicator, ShowsWithSignaturesAndTrustsACertificateWhenAsked)
{
    SKIP_WITHOUT_CORPUS();
    const QString path = TestCorpus::filePath(
        u"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_minimal-signed-twice-both-created.pdf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto document = ModelFixtures::opened(file.readAll());
    QTemporaryDir folder;
    // A fresh folder, so the store starts with no trusted certificate and the test can't change
    // the user's own.
    TrustedCertificates store(folder.path());
    SignatureStatus status(document, store);
    SignatureIndicator indicator(status, store);
    // The signatures are gathered first and then processed. The indicator stays hidden until a
    // result comes in, hence the wait.
    status.updateForDigitalSignatures();
    status.processDigitalSignatures();
    ASSERT_TRUE(QTest::qWaitFor([&indicator] { return !indicator.isHidden(); }, 10000));
    EXPECT_TRUE(indicator.toolTip().startsWith(u"This document contains 2 signatures"_s));

    EXPECT_EQ(indicator.size(), QSize(60, 60));
    // The colour before a certificate has been trusted.
    EXPECT_EQ(indicator.summary().colorName(), u"yellow"_s);
    const auto menu = indicator.signaturesMenu();
    ASSERT_EQ(menu->actions().size(), 2);

    // A click on the transparent half reaches nothing; one on the triangle offers the menu.
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(5, 55));
    EXPECT_EQ(indicator.summary().mouseState(), SignatureSummary::MouseState::normal);

    const auto signature = status.digitalSignatures().first();
    CertificateDialog *shown = nullptr;
    // Connected before the click, since the dialog is handed out through this signal and has to be
    // known when signatureClicked() returns.
    QObject::connect(&indicator, &SignatureIndicator::certificateShown,
                     [&shown](QWidget *dialog) { shown = qobject_cast<CertificateDialog *>(dialog); });
    // Called directly, in place of opening the menu and choosing an entry.
    indicator.signatureClicked(signature);
    ASSERT_TRUE(shown);
    // The dialog is about the first certificate of the chain, which is also the one that
    // setTrusted() puts in the store.
    EXPECT_EQ(shown->fingerprintText(), TrustedCertificates::fingerprint(signature->chain().first()));
    EXPECT_FALSE(shown->subjectText().isEmpty());
    EXPECT_FALSE(shown->validityText().isEmpty());
    EXPECT_TRUE(store.certificates().isEmpty());
    // Asserted, as the checks that follow make no sense if the certificate could not be stored.
    // The validation afterwards takes its time, so the status is asked for its signatures anew on
    // each poll instead of using the one held from before.
    ASSERT_TRUE(shown->setTrusted(true));
    EXPECT_TRUE(store.isTrusted(signature->chain().first()));
    // Trusting validates again: the signer is trusted now.
    EXPECT_TRUE(QTest::qWaitFor([&status] { return status.digitalSignatures().first()->trusted(); }, 10000));
    shown->close();
}
