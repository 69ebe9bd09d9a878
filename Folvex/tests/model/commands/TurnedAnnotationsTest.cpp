#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"

#include "model/annotations/RZPDFAnnotationFileAttachment.h"
#include "model/annotations/RZPDFAnnotationFreeText.h"
#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/commands/PageCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page with an annotation of each kind the window draws: a free text whose appearance is
// placed by its matrix (as pdf.js writes them), ink, a stamp that is no turn of itself, a
// highlight, a square and a line drawn without an appearance, a note, a text field, and a callout
// whose text box is inset on two sides.
QByteArray pageOfAnnotationKinds()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [27 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R 25 0 R 26 0 R 27 0 R 28 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /FreeText /Rect [400 600 500 630] /Contents (Hello World) "
                "/DA (/Helv 12 Tf 0 g) /F 4 /AP << /N 40 0 R >> >>");
    pdf.setStream(40, "/Type /XObject /Subtype /Form /BBox [400 600 500 630] /Matrix [1 0 0 1 -400 -600] "
                      "/Resources << /Font << /Helv 3 0 R >> >>",
                  "q 400 600 100 30 re W n BT 0 g /Helv 12 Tf 402 610 Td (Hello World) Tj ET Q");
    pdf.set(21, "<< /Type /Annot /Subtype /Ink /Rect [100 600 200 700] /InkList [[110 610 190 690 110 690]] "
                "/C [1 0 0] /BS << /W 2 >> /F 4 /AP << /N 41 0 R >> >>");
    pdf.setStream(41, "/Type /XObject /Subtype /Form /BBox [100 600 200 700]",
                  "1 0 0 RG 2 w 110 610 m 190 690 l 110 690 l S");
    pdf.set(22, "<< /Type /Annot /Subtype /Stamp /Rect [100 400 250 450] /F 4 /AP << /N 42 0 R >> >>");
    pdf.setStream(42, "/Type /XObject /Subtype /Form /BBox [100 400 250 450]", "0 0 1 rg 100 400 m 250 400 l 100 450 l f");
    pdf.set(23, "<< /Type /Annot /Subtype /Highlight /Rect [300 300 400 320] /QuadPoints [300 320 400 320 300 300 400 300] "
                "/C [1 1 0] /F 4 /AP << /N 43 0 R >> >>");
    pdf.setStream(43, "/Type /XObject /Subtype /Form /BBox [300 300 400 320] "
                      "/Resources << /ExtGState << /R0 << /BM /Multiply >> >> >>",
                  "1 1 0 rg /R0 gs 300 300 100 20 re f");
    pdf.set(24, "<< /Type /Annot /Subtype /Square /Rect [50 50 150 100] /C [0 0.6 0] /BS << /W 3 >> /F 4 >>");
    pdf.set(25, "<< /Type /Annot /Subtype /Line /L [300 100 450 200] /Rect [295 95 455 205] /C [0 0 0] "
                "/BS << /W 2 >> /F 4 >>");
    pdf.set(26, "<< /Type /Annot /Subtype /Text /Rect [500 100 520 120] /Contents (A note) /Name /Comment /F 4 >>");
    pdf.set(27, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Field text) /Rect [300 500 450 530] "
                "/DA (/Helv 12 Tf 0 g) /F 4 /MK << /BG [0.8 0.9 1] >> >>");
    pdf.set(28, "<< /Type /Annot /Subtype /FreeText /IT /FreeTextCallout /Rect [100 200 250 300] /RD [50 0 0 60] "
                "/CL [105 290 130 260 150 220] /Contents (Callout) /DA (/Helv 10 Tf 0 g) /F 4 /AP << /N 44 0 R >> >>");
    pdf.setStream(44, "/Type /XObject /Subtype /Form /BBox [100 200 250 300] /Resources << /Font << /Helv 3 0 R >> >>",
                  "0 G 1 w 150.5 200.5 99 39 re S 105 290 m 130 260 l 150 220 l S BT 0 g /Helv 10 Tf 155 215 Td (Callout) Tj ET");
    return pdf.build();
}

// What the window shows of the first page: each page object's class and drawn bounds, and the
// page drawn with its objects.
struct Shown
{
    QStringList classes;
    QList<QRectF> bounds;
    QImage image;
};

Shown shownFirstPage(const RZPDFDocument &document)
{
    const auto page = document.pageAtIndex(0);
    Shown shown;
    for (const auto &imprint : *page->imprints()) {
        if (imprint->kind() == ImprintKind::contentImage)
            continue;
        shown.classes << imprint->className();
        shown.bounds << imprint->geometry().drawnBounds();
    }
    const QRectF bounds = page->bounds();
    const double scale = 2;
    shown.image = QImage(QSizeF(bounds.size() * scale).toSize(), QImage::Format_RGB32);
    shown.image.fill(Qt::white);
    QPainter painter(&shown.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setWorldTransform(PageDrawing::pageToView(bounds, scale));
    const PageDrawContext screen{RZPDFImagerTarget::Screen, scale, {}, 1, true, nullptr};
    PageImageCache cache;
    PageDrawing::drawPageOnly(painter, *page, screen);
    PageDrawing::drawImprints(painter, *page, screen, &cache);
    return shown;
}

// The same objects at the same places (within a point) and the same drawing.
void expectShownAlike(const Shown &actual, const Shown &expected, const char *what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.classes, expected.classes);
    for (qsizetype index = 0; index < actual.bounds.size(); ++index) {
        const QRectF a = actual.bounds.at(index), e = expected.bounds.at(index);
        const double off = std::max({std::abs(a.left() - e.left()), std::abs(a.top() - e.top()),
                                     std::abs(a.right() - e.right()), std::abs(a.bottom() - e.bottom())});
        EXPECT_LE(off, 1.0) << qPrintable(actual.classes.at(index)) << " drawn at " << a.x() << ' ' << a.y() << ' '
                            << a.width() << " x " << a.height() << ", expected at " << e.x() << ' ' << e.y() << ' '
                            << e.width() << " x " << e.height();
    }
    EXPECT_GE(shareOfPixelsWithin10Percent(actual.image, expected.image), 0.995);
}

// The dark pixels of a 72 dpi render within `box` (page space from the lower left).
qsizetype darkPixelsIn(const QImage &render, const QRectF &box)
{
    const QRect area = QRectF(box.x(), render.height() - box.bottom(), box.width(), box.height()).toAlignedRect();
    qsizetype dark = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), render.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), render.width() - 1); ++x)
            dark += qGray(render.pixel(x, y)) < 128;
    return dark;
}

using Preparation = std::function<void(const RZPDFDocument &)>;

std::shared_ptr<RZPDFDocument> prepared(const QByteArray &pdf, const Preparation &prepare)
{
    const auto document = ModelFixtures::opened(pdf);
    if (document && prepare)
        prepare(*document);
    return document;
}

// Turning a page right: the window shows its annotations where, and as, the saved file read
// again has them; poppler draws the saved free text as much as it draws it saved unturned
// (whole, not redrawn upright into its turned box); undo shows the page as it was.
void checkTurnRight(const QByteArray &pdf, const QString &folder, const Preparation &prepare = {})
{
    const auto document = prepared(pdf, prepare);
    ASSERT_TRUE(document);
    const Shown original = shownFirstPage(*document);
    const double width = document->pageAtIndex(0)->bounds().width();
    ASSERT_FALSE(PageCommands::rotatePages(*document, {0}, PageCommands::right));
    const Shown turned = shownFirstPage(*document);
    // A quarter turn clockwise takes (x, y) to (y, width - x).
    Shown expected = turned;
    for (qsizetype index = 0; index < original.bounds.size(); ++index) {
        const QRectF box = original.bounds.at(index);
        expected.bounds[index] = QRectF(box.y(), width - box.right(), box.height(), box.width());
    }
    expectShownAlike(turned, expected, "turned, against the objects' places turned");

    const QString saved = folder + u"/saved.pdf"_s;
    ASSERT_TRUE(document->writeSafelyToURL(saved, SaveOperation::saveTo, {}));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    expectShownAlike(turned, shownFirstPage(*ModelFixtures::opened(file.readAll())), "turned, against the saved file");

    const qsizetype freeText = turned.classes.indexOf(u"RZPDFAnnotationFreeText"_s);
    if (have(u"pdftoppm"_s) && freeText >= 0) {
        const QString source = folder + u"/source.pdf"_s;
        ASSERT_TRUE(prepared(pdf, prepare)->writeSafelyToURL(source, SaveOperation::saveTo, {}));
        const qsizetype before = darkPixelsIn(firstPageRender(source, folder + u"/source"_s, 72), original.bounds.at(freeText));
        const qsizetype after = darkPixelsIn(firstPageRender(saved, folder + u"/saved"_s, 72), turned.bounds.at(freeText));
        ASSERT_GT(before, 20);
        // Turned glyphs fall on the pixel grid otherwise; "Hello" alone would leave half.
        EXPECT_NEAR(double(after), double(before), 0.2 * double(before)) << "the saved free text's dark pixels";
    }

    document->undoManager().undo();
    expectShownAlike(shownFirstPage(*document), original, "undone");
    document->undoManager().redo();
    expectShownAlike(shownFirstPage(*document), turned, "redone");
}

} // namespace

TEST(TurnedAnnotations, APageTurnedRightShowsItsAnnotationsAsTheSavedFileAndUndoesThem)
{
    QTemporaryDir folder;
    checkTurnRight(pageOfAnnotationKinds(), folder.path());
}

// Annotations added in the window are not yet listed by the page the engine turns.
TEST(TurnedAnnotations, AnnotationsAddedBeforeTheTurnTurnToo)
{
    QTemporaryDir folder;
    checkTurnRight(pageOfAnnotationKinds(), folder.path(), [](const RZPDFDocument &document) {
        const auto page = document.pageAtIndex(0);
        page->insertImprint(RZPDFAnnotationFileAttachment::attachmentAt({60, 700}, page));
        page->insertImprint(RZPDFAnnotationLink::linkWithType(RZPDFAnnotationLink::urlLink, {200, 200, 80, 30}, page));
    });
}

TEST(TurnedAnnotations, AFreeTextEditedBeforeTheTurnTurnsWhole)
{
    QTemporaryDir folder;
    checkTurnRight(pageOfAnnotationKinds(), folder.path(), [](const RZPDFDocument &document) {
        for (const auto &imprint : *document.pageAtIndex(0)->imprints()) {
            if (imprint->className() == u"RZPDFAnnotationFreeText"_s)
                std::static_pointer_cast<RZPDFAnnotationFreeText>(imprint)->typeText(u"!"_s);
        }
    });
}

TEST(TurnedAnnotations, ACorpusPageTurnedRightShowsItsAnnotationsAsTheSavedFile)
{
    SKIP_WITHOUT_CORPUS();
    QFile file(TestCorpus::filePath(u"pdfjs__test_pdfs_tracemonkey_with_annotations.pdf"_s));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the corpus has no tracemonkey_with_annotations";
    QTemporaryDir folder;
    checkTurnRight(file.readAll(), folder.path());
}
