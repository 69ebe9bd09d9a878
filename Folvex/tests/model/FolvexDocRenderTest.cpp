#include "CorpusChecks.h"
#include "ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "render/PageDrawing.h"
#include "render/PageImageRequests.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "support/PdfBuilder.h"
#include "support/RepeatedFieldKids.h"
#include "support/TestCorpus.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// How many real files (plain ones that qpdf finds sound) folvexdoc renders the first page of.
constexpr int realFiles = 20;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// `bytes` written to `name` in `folder`; the file's path.
QString writtenFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

// What folvexdoc draws is the page as the page view shows it: poppler's own rendering of the
// crop box without annotations.
TEST(FolvexDocRender, RealPagesMatchPopplersOwnAt72And150Dpi)
{
    SKIP_WITHOUT_CORPUS();
    QImageReader::setAllocationLimit(1024); // megabytes: some real pages are large at 150 dpi
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    const QStringList files = soundPlainCorpusFiles(realFiles);
    ASSERT_EQ(files.size(), realFiles);
    for (const QString &file : files)
        for (const int dotsPerInch : {72, 150}) {
            const QString ours = folder.filePath(u"ours.png"_s);
            const QString theirs = folder.filePath(u"theirs"_s);
            ASSERT_TRUE(run(QStringLiteral(FOLVEXDOC_PATH), {u"render"_s, file, u"--page"_s, u"1"_s, u"--dpi"_s,
                                                             QString::number(dotsPerInch), u"-o"_s, ours}))
                << qPrintable(file);
            ASSERT_TRUE(run(u"pdftoppm"_s, {u"-hide-annotations"_s, u"-cropbox"_s, u"-r"_s, QString::number(dotsPerInch),
                                            u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, u"-png"_s, file, theirs}));
            EXPECT_GE(shareOfMatchingPixels(QImage(ours), QImage(theirs + u".png"_s)), 0.99)
                << qPrintable(file) << " at " << dotsPerInch;
        }
}

namespace {

class PageView : public SeqNumberProvider
{
public:
    std::shared_ptr<const std::atomic<qint64>> seqNumberCell() const override { return number.cell(); }
    RenderingSeqNumber number;
};

} // namespace

// folvexdoc and the window ask the same renderer for a page's image: what the command writes is,
// pixel for pixel, the image the page view gets for the page at that scale (both are the
// renderer's own image at the same resolution, so no antialiasing can tell them apart).
TEST(FolvexDocRender, WritesTheImageThePageViewGetsFromTheRenderer)
{
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, "1 0 0 rg 20 20 100 60 re f 0 0 1 rg 150 120 80 50 re f "
                                                       "BT /F1 18 Tf 30 140 Td (Folvex page) Tj ET"}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /CropBox [10 5 290 195] /Rotate 90 "
               "/Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
    const QByteArray bytes = pdf.build();
    QTemporaryDir folder;
    const QString source = ModelFixtures::writeFile(folder, u"page.pdf"_s, bytes);
    const QString written = folder.filePath(u"written.png"_s);
    const ToolRun render = folvexdoc({u"render"_s, source, u"--page"_s, u"1"_s, u"--dpi"_s, u"150"_s, u"-o"_s, written});
    ASSERT_EQ(render.status, 0) << qPrintable(render.err);

    const auto document = ModelFixtures::opened(bytes);
    const auto page = document->pageAtIndex(0);
    RZPDFBackgroundPageRenderer renderer(2, 64 << 20);
    PageView view;
    PageImageRequests requests(renderer, view);
    bool arrived = false;
    QObject::connect(&requests, &PageImageRequests::imageArrived, [&] { arrived = true; });
    requests.ensure(page, 150.0 / 72);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived; }, 30000));
    const std::optional<QImage> shown = renderer.cache().find(PageDrawing::pageImageKey(*page));
    ASSERT_TRUE(shown);
    const QImage ours = QImage(written).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(ours.size(), QSize(396, 584));
    EXPECT_EQ(ours, shown->convertToFormat(QImage::Format_RGB32));
}

// A field tree that lists each kid twice at every level has 2^40 paths through it: the page is
// drawn all the same, and the command ends.
TEST(FolvexDocRender, AFieldTreeListingEachKidTwiceStillDraws)
{
    QTemporaryDir folder;
    const QString source = ModelFixtures::writeFile(folder, u"kids.pdf"_s, withRepeatedFieldKids(40).build());
    const QString written = folder.filePath(u"written.png"_s);
    const ToolRun render = folvexdoc({u"render"_s, source, u"--page"_s, u"1"_s, u"--dpi"_s, u"72"_s, u"-o"_s, written});
    ASSERT_EQ(render.status, 0) << qPrintable(render.err);
    // The page's black rectangle lies at x 72..272, y 620..720 of the image.
    EXPECT_LT(qGray(QImage(written).pixel(170, 670)), 64);
}

// A text field without a stored appearance shows its value from "DA" as poppler shows it, and
// a check box without one still shows its glyph; the file is not changed by drawing.
TEST(FolvexDocRender, FieldsWithoutAppearanceShowTheirValue)
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, ""}});
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 21 0 R] /DR << /Font << /Helv 3 0 R >> >> "
               "/DA (/Helv 0 Tf 0 g) >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Annots [20 0 R 21 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Hello Folvex) /DA (/Helv 14 Tf 0 0 1 rg) "
                "/Rect [20 120 220 150] /F 4 >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /V /Yes /Rect [20 40 50 70] /F 4 >>");
    QTemporaryDir folder;
    const QString source = writtenFile(folder, u"form.pdf"_s, pdf.build());
    const QString ours = folder.filePath(u"ours.png"_s);
    const QString theirs = folder.filePath(u"theirs"_s);
    const ToolRun rendered = folvexdoc({u"render"_s, source, u"--page"_s, u"1"_s, u"--objects"_s, u"-o"_s, ours});
    ASSERT_EQ(rendered.status, 0) << qPrintable(rendered.err);
    ASSERT_TRUE(run(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-singlefile"_s, u"-png"_s, source, theirs}));
    const QImage ourPage(ours), theirPage(theirs + u".png"_s);
    const auto white = [](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    };
    const QRect textField(20, 50, 200, 30); // y down at 72 dpi
    EXPECT_GE(shareOfMatchingPixels(ourPage.copy(textField), theirPage.copy(textField)), 0.98);
    EXPECT_LT(shareOfMatchingPixels(ourPage.copy(textField), white(textField.size())), 0.95);
    const QRect checkBox(20, 130, 30, 30);
    EXPECT_LT(shareOfMatchingPixels(ourPage.copy(checkBox), white(checkBox.size())), 0.9);
    QFile after(source);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_FALSE(after.readAll().contains("/AP"));
}

// While the form asks readers to make appearances, a text field whose stored look is empty shows
// its value, on the page and in a flattened copy; without that flag the stored (empty) look is
// kept. Neither drawing nor flattening changes the file's stored look.
TEST(FolvexDocRender, NeedAppearancesDrawsTextFieldsFromTheirValue)
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const QRect field(20, 50, 200, 30); // y down at 72 dpi
    const auto darkPixels = [&](const QImage &page) {
        qint64 dark = 0;
        for (int y = field.top(); y <= field.bottom(); ++y)
            for (int x = field.left(); x <= field.right(); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        return dark;
    };
    for (const bool need : {true, false}) {
        SCOPED_TRACE(need ? "NeedAppearances true" : "no NeedAppearances");
        PdfBuilder pdf = PdfBuilder::withPages({{300, 200, ""}});
        pdf.set(1, QByteArray("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R] ")
                       + (need ? "/NeedAppearances true " : "") + "/DR << /Font << /Helv 3 0 R >> >> >> >>");
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Annots [20 0 R] >>");
        pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (abc) /DA (/Helv 14 Tf 0 g) "
                    "/Rect [20 120 220 150] /F 4 /AP << /N 21 0 R >> >>");
        pdf.setStream(21, "/Type /XObject /Subtype /Form /BBox [0 0 200 30]", "");
        QTemporaryDir folder;
        const QString source = writtenFile(folder, u"form.pdf"_s, pdf.build());
        const QString ours = folder.filePath(u"ours.png"_s);
        const ToolRun rendered = folvexdoc({u"render"_s, source, u"--page"_s, u"1"_s, u"--objects"_s, u"-o"_s, ours});
        ASSERT_EQ(rendered.status, 0) << qPrintable(rendered.err);
        const QString flat = folder.filePath(u"flat.pdf"_s);
        ASSERT_EQ(folvexdoc({u"flatten"_s, source, u"-o"_s, flat}).status, 0);
        const QString flatPage = folder.filePath(u"flat"_s);
        ASSERT_TRUE(run(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-singlefile"_s, u"-png"_s, flat, flatPage}));
        for (const QString &image : {ours, flatPage + u".png"_s}) {
            const qint64 dark = darkPixels(QImage(image).convertToFormat(QImage::Format_RGB32));
            if (need)
                EXPECT_GT(dark, 30) << qPrintable(image);
            else
                EXPECT_EQ(dark, 0) << qPrintable(image);
        }
        QFile after(source);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after.readAll().contains("/AP << /N 21 0 R >>"));
    }
}

// An empty signature field shows its corner marks and the sign-here stamp, whose label needs
// fonts, as the page view shows them.
TEST(FolvexDocRender, AnEmptySignatureFieldShowsTheSignHereStamp)
{
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, ""}});
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [20 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sign) /Rect [40 40 260 120] /F 4 >>");
    QTemporaryDir folder;
    const QString source = writtenFile(folder, u"sign.pdf"_s, pdf.build());
    const QString ours = folder.filePath(u"ours.png"_s);
    const ToolRun rendered = folvexdoc({u"render"_s, source, u"--page"_s, u"1"_s, u"--objects"_s, u"-o"_s, ours});
    ASSERT_EQ(rendered.status, 0) << qPrintable(rendered.err);
    const QImage page = QImage(ours).convertToFormat(QImage::Format_RGB32);
    qint64 stamp = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            stamp += qRed(pixel) > 200 && qGreen(pixel) < 170 && qBlue(pixel) < 170;
        }
    EXPECT_GT(stamp, 300) << "the stamp's red tag";
}

// A TIFF save holds one directory per page, each the page's size at the asked resolution and
// drawn as poppler draws the page.
TEST(FolvexDocRender, TiffSaveHoldsEveryPageAtItsResolution)
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    const QString source = folder.filePath(u"source.pdf"_s);
    QFile pdf(source);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(PdfBuilder::withPages({{200, 300, "1 0 0 rg 20 20 100 150 re f"},
                                     {300, 200, "0 0 1 rg 50 50 200 100 re f"},
                                     {}})
                  .build());
    pdf.close();
    for (const int pixelsPerInch : {72, 200}) {
        const QString tiff = folder.filePath(u"out.tiff"_s);
        const ToolRun saved = folvexdoc({u"save"_s, source, u"-o"_s, tiff, u"--format"_s, u"tiff"_s, u"--ppi"_s,
                                         QString::number(pixelsPerInch)});
        ASSERT_EQ(saved.status, 0) << qPrintable(saved.err);
        QImageReader reader(tiff, "tiff");
        ASSERT_EQ(reader.imageCount(), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString theirs = folder.filePath(u"theirs"_s);
            ASSERT_TRUE(run(u"pdftoppm"_s, {u"-r"_s, QString::number(pixelsPerInch), u"-f"_s, QString::number(page), u"-l"_s,
                                            QString::number(page), u"-singlefile"_s, u"-png"_s, source, theirs}));
            const QImage ours = reader.read();
            EXPECT_NEAR(ours.dotsPerMeterX(), pixelsPerInch / 0.0254, 1);
            EXPECT_GE(shareOfMatchingPixels(ours, QImage(theirs + u".png"_s)), 0.99)
                << "page " << page << " at " << pixelsPerInch << ": " << ours.width() << "x" << ours.height();
            reader.jumpToNextImage();
        }
    }
}

namespace {

// A page of blue content under a red square annotation, a yellow note and an empty text field,
// the two annotations with appearances of their own.
QByteArray pageWithAnnotations()
{
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, "0 0 1 rg 20 120 60 50 re f"}});
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [8 0 R] /DA (/Helv 12 Tf 0 g) "
               "/DR << /Font << /Helv 3 0 R >> >> >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [6 0 R 7 0 R 8 0 R] >>");
    pdf.set(6, "<< /Type /Annot /Subtype /Square /Rect [40 30 140 90] /F 4 /C [1 0 0] /BS << /W 4 >> "
               "/AP << /N 9 0 R >> >>");
    pdf.setStream(9, "/Type /XObject /Subtype /Form /BBox [0 0 100 60]", "1 0 0 RG 4 w 2 2 96 56 re S");
    pdf.set(7, "<< /Type /Annot /Subtype /Text /Rect [200 140 220 160] /F 4 /Contents (Look here) "
               "/AP << /N 10 0 R >> >>");
    pdf.setStream(10, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "1 0.9 0 rg 0 0 0 RG 1 w 0.5 0.5 19 19 re B");
    pdf.set(8, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [160 30 290 70] /F 4 "
               "/DA (/Helv 14 Tf 0 g) /P 4 0 R >>");
    return pdf.build();
}

} // namespace

// Form fields, notes and annotations show in the page's drawing as other readers draw them.
TEST(FolvexDocRender, PageObjectsShowAsPopplerDrawsThem)
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    const QString source = folder.filePath(u"source.pdf"_s);
    const QString filled = folder.filePath(u"filled.pdf"_s);
    QFile pdf(source);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(pageWithAnnotations());
    pdf.close();
    const ToolRun fill = folvexdoc({u"fill"_s, source, u"name=Folvex"_s, u"-o"_s, filled});
    ASSERT_EQ(fill.status, 0) << qPrintable(fill.err);
    const QString ours = folder.filePath(u"ours.png"_s);
    const QString bare = folder.filePath(u"bare.png"_s);
    const QString theirs = folder.filePath(u"theirs"_s);
    for (const auto &[output, objects] : {std::pair(ours, true), std::pair(bare, false)}) {
        QStringList arguments{u"render"_s, filled, u"--page"_s, u"1"_s, u"--dpi"_s, u"144"_s, u"-o"_s, output};
        if (objects)
            arguments << u"--objects"_s;
        const ToolRun render = folvexdoc(arguments);
        ASSERT_EQ(render.status, 0) << qPrintable(render.err);
    }
    ASSERT_TRUE(run(u"pdftoppm"_s, {u"-r"_s, u"144"_s, u"-singlefile"_s, u"-png"_s, filled, theirs}));
    const QImage drawn(ours);
    const QImage expected(theirs + u".png"_s);
    EXPECT_GE(shareOfMatchingPixels(drawn, expected), 0.995);
    // Without the objects, a good part of the page is missing.
    EXPECT_LT(shareOfMatchingPixels(QImage(bare), expected), 0.98);
    // The square's red edge, the note's yellow and the field's text (y from the page's top).
    EXPECT_EQ(drawn.pixelColor(QPoint(42 * 2, (200 - 60) * 2)), QColor(Qt::red));
    const QColor note = drawn.pixelColor(QPoint(210 * 2, (200 - 150) * 2));
    EXPECT_TRUE(note.red() == 255 && std::abs(note.green() - 230) <= 1 && note.blue() == 0) << qPrintable(note.name());
    int dark = 0;
    for (int y = (200 - 70) * 2; y < (200 - 30) * 2; ++y)
        for (int x = 160 * 2; x < 290 * 2; ++x)
            dark += qGray(drawn.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100) << "the field's value shows";
}

namespace {

// folvexdoc's drawing of the first page of `pdf` with its objects at `dotsPerInch`, on white.
QImage oursFirstPage(const QTemporaryDir &folder, const QString &pdf, int dotsPerInch)
{
    const QString ours = folder.filePath(u"ours.png"_s);
    const ToolRun render = folvexdoc({u"render"_s, pdf, u"--page"_s, u"1"_s, u"--objects"_s, u"--dpi"_s,
                                      QString::number(dotsPerInch), u"-o"_s, ours});
    EXPECT_EQ(render.status, 0) << qPrintable(pdf) << qPrintable(render.err);
    QImage drawn(QImage(ours).size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter(&drawn).drawImage(0, 0, QImage(ours));
    return drawn;
}

// Of the pixels where poppler's drawings with and without annotations differ, the share where
// `ours` has poppler's colour with them (each channel within 25).
double agreementWithPopplersAnnotations(const QImage &ours, const QImage &with, const QImage &without)
{
    if (ours.size() != with.size() || with.size() != without.size())
        return 0;
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 25 && std::abs(qGreen(a) - qGreen(b)) <= 25
            && std::abs(qBlue(a) - qBlue(b)) <= 25;
    };
    qint64 changed = 0, agreeing = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            ++changed;
            agreeing += near(ours.pixel(x, y), with.pixel(x, y));
        }
    }
    return changed > 0 ? double(agreeing) / double(changed) : 0;
}

// Poppler's drawing of page 1 of `pdf` at `dpi`, the crop box as the page (as ours), with
// `options`.
QImage popplers(const QTemporaryDir &folder, const QString &pdf, int dpi, const QStringList &options = {})
{
    const QString prefix = folder.filePath(u"poppler"_s);
    EXPECT_TRUE(run(u"pdftoppm"_s, QStringList{u"-cropbox"_s, u"-r"_s, QString::number(dpi), u"-f"_s, u"1"_s, u"-l"_s,
                                                u"1"_s, u"-singlefile"_s, u"-png"_s}
                                       + options + QStringList{pdf, prefix}));
    return QImage(prefix + u".png"_s).convertToFormat(QImage::Format_RGB32);
}

// How much of what poppler's annotations change on page 1 of `source` at `dpi` (its drawings
// `with` and `without` them) our `render --objects` draws as poppler does.
double annotationAgreement(const QTemporaryDir &folder, const QString &source, int dpi, const QImage &with,
                           const QImage &without)
{
    return agreementWithPopplersAnnotations(oursFirstPage(folder, source, dpi), with, without);
}

// Each corpus file in `names` shows its page 1 annotations at 72 dpi at least half as poppler
// draws them.
void expectAnnotationsAgreeAt72(std::initializer_list<const char *> names)
{
    QTemporaryDir folder;
    for (const char *name : names) {
        const QString source = TestCorpus::filePath(QString::fromLatin1(name));
        const QImage with = popplers(folder, source, 72);
        const QImage without = popplers(folder, source, 72, {u"-hide-annotations"_s});
        EXPECT_GE(annotationAgreement(folder, source, 72, with, without), 0.5) << name;
    }
}

} // namespace

// Squiggly markups, with and without appearance streams, show as poppler draws them: on the
// page and in a flattened copy.
TEST(FolvexDocRender, SquigglesAgreeWithPopplersDrawing)
{
    SKIP_WITHOUT_CORPUS();
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    for (const char *name : {"pdfjs__test_pdfs_annotation-squiggly-without-appearance.pdf",
                             "pdfjs__test_pdfs_annotation-squiggly.pdf",
                             "pdfcpu__pkg_samples_annotations_SquigglyAnnotation.pdf"}) {
        const QString source = TestCorpus::filePath(QString::fromLatin1(name));
        const QImage with = popplers(folder, source, 150);
        const QImage without = popplers(folder, source, 150, {u"-hide-annotations"_s});
        EXPECT_GE(annotationAgreement(folder, source, 150, with, without), 0.55) << name;

        const QString flat = folder.filePath(u"flat.pdf"_s);
        ASSERT_EQ(folvexdoc({u"flatten"_s, source, u"-o"_s, flat}).status, 0) << name;
        EXPECT_GE(agreementWithPopplersAnnotations(popplers(folder, flat, 150), with, without), 0.55) << name;
    }
}

// Annotations that carry appearance streams show them as poppler draws them: as they are (an
// opacity inside them is not applied twice), crisp at fractional places, turned by their form
// matrix, thin strokes at the renderer's weight. The crop box is the page.
TEST(FolvexDocRender, StoredAppearancesAgreeWithPopplersDrawing)
{
    SKIP_WITHOUT_CORPUS();
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    expectAnnotationsAgreeAt72({
        "pdfjs__test_pdfs_bug1885505.pdf",                   // markups with /CA and ca inside
        "pdfjs__test_pdfs_file_pdfjs_test.pdf",              // free text and notes at fractional places
        "pdfcpu__pkg_samples_annotations_SquigglyAnnotation.pdf", // free text
        "qpdf__qpdf_qtest_qpdf_fields-two-pages.pdf",        // turned forms, file attachment
        "qpdf__qpdf_qtest_qpdf_overlay-copy-annotations-p5.pdf",
        "pdfjs__test_pdfs_issue7014.pdf",                    // markups
        "pdfjs__test_pdfs_issue13447.pdf",
        "pypdf__resources_example.pdf",
        "pdfjs__test_pdfs_issue7821.pdf",                    // a crop box far from the media box
        "pdfium__testing_resources_linearized_bug_1055.pdf", // a thin stroked circle
        "pdfjs__test_pdfs_annotation-caret-ink.pdf",
    });
}

// Real files whose annotations carry no appearance show at 72 dpi as poppler draws them, where
// our own drawing and poppler's agree on what such an annotation looks like.
TEST(FolvexDocRender, AnnotationsWithoutAppearanceAgreeWithPopplersDrawing)
{
    SKIP_WITHOUT_CORPUS();
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    expectAnnotationsAgreeAt72({"pdfjs__test_pdfs_issue20062.pdf", "pdfium__testing_resources_polygon_annot.pdf",
                                "pdfjs__test_pdfs_annotation-polyline-polygon-without-appearance.pdf",
                                "pdfjs__test_pdfs_annotation-line-without-appearance.pdf",
                                "pdfjs__test_pdfs_annotation-squiggly-without-appearance.pdf",
                                "pdfjs__test_pdfs_issue12504.pdf"});
}

namespace {

// Of the dark pixels poppler's annotations add to the page, the share near which (2 pixels
// either way) `ours` is dark too: whether the annotations put their ink where poppler does,
// whatever their fonts' small differences.
double inkNearPopplers(const QImage &ours, const QImage &with, const QImage &without)
{
    if (ours.size() != with.size() || with.size() != without.size())
        return 0;
    qint64 inked = 0, near = 0;
    for (int y = 2; y < with.height() - 2; ++y) {
        for (int x = 2; x < with.width() - 2; ++x) {
            if (with.pixel(x, y) == without.pixel(x, y) || qGray(with.pixel(x, y)) >= 128)
                continue;
            ++inked;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = qGray(ours.pixel(x + dx, y + dy)) < 160;
            near += found;
        }
    }
    return inked > 0 ? double(near) / double(inked) : 0;
}

} // namespace

// Forms that ask readers to make their fields' looks (NeedAppearances) show the fields' values
// where poppler draws them, not their empty stored looks: on the page and in a flattened copy.
TEST(FolvexDocRender, NeedAppearancesFormsShowTheirValuesWherePopplerDoes)
{
    SKIP_WITHOUT_CORPUS();
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    // The list box's chosen row is filled in our selection blue where poppler fills it black,
    // so about half of poppler's ink is ours.
    const struct
    {
        const char *name;
        double ink;
    } files[] = {{"qpdf__qpdf_qtest_qpdf_need-appearances-more.pdf", 0.45}};
    for (const auto &[name, ink] : files) {
        const QString source = TestCorpus::filePath(QString::fromLatin1(name));
        const QImage drawn = oursFirstPage(folder, source, 72);
        const QImage with = popplers(folder, source, 72);
        const QImage without = popplers(folder, source, 72, {u"-hide-annotations"_s});
        EXPECT_GE(inkNearPopplers(drawn, with, without), ink) << name;

        const QString flat = folder.filePath(u"flat.pdf"_s);
        ASSERT_EQ(folvexdoc({u"flatten"_s, source, u"-o"_s, flat}).status, 0) << name;
        EXPECT_GE(inkNearPopplers(popplers(folder, flat, 72), with, without), ink) << name << " flattened";
    }
}

// A line's stored appearance is fitted into its /Rect, as readers place it, not into the
// smaller box of its two points: it keeps its length and width.
TEST(FolvexDocRender, LineAppearanceFillsItsRectangle)
{
    QTemporaryDir folder;
    PdfBuilder pdf = PdfBuilder::withPages({{300, 300, ""}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Annots [6 0 R] >>");
    pdf.set(6, "<< /Type /Annot /Subtype /Line /Rect [100 100 300 200] /L [120 150 280 150] /BS << /W 8 >> "
               "/C [1 0 0] /F 4 /AP << /N 7 0 R >> >>");
    pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 100]", "1 0 0 RG 8 w 20 50 m 180 50 l S");
    const QString source = writtenFile(folder, u"line.pdf"_s, pdf.build());
    const QString ours = folder.filePath(u"ours.png"_s);
    ASSERT_EQ(folvexdoc({u"render"_s, source, u"--page"_s, u"1"_s, u"--objects"_s, u"-o"_s, ours}).status, 0);
    const QImage drawn(ours);
    // (x, y) of page space at 72 dpi, y from the top.
    const auto at = [&](int x, int y) { return drawn.pixelColor(x, 300 - y); };
    EXPECT_EQ(at(125, 150), QColor(Qt::red));
    EXPECT_EQ(at(275, 150), QColor(Qt::red));
    EXPECT_EQ(at(200, 153), QColor(Qt::red));
    EXPECT_NE(at(200, 156), QColor(Qt::red));
}
