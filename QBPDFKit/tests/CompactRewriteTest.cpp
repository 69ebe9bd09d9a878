/*
 * Checks that a compact rewrite packs small objects into object streams without changing what they
 * say, and that the recompress command never hands back a larger file. Synthetic documents are
 * built in memory, rewritten through the library or the command line tool, and then read again by
 * the library and, where it is installed, by qpdf. One fixture packs well and another is made to
 * grow, so both outcomes are covered. The last test repeats the size check on corpus files.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/writer/CompactRewrite.h>

#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"
#include "support/ToolRun.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Forty pages, each with its own annotation whose strings and names a tight layout must keep
// byte for byte, and one content stream shared by all.
PdfBuilder manySmallObjectsBuilder()
{
    PdfBuilder pdf;
    QByteArray kids;
    for (quint32 page = 0; page < 40; ++page) {
        // Pages take the even numbers from 10 and their annotations the odd ones after them: page
        // 0 is 10 and 11, page 39 is 88 and 89. Numbers 4 to 9 stay free for tests that add
        // objects.
        const quint32 number = 10 + 2 * page;
        kids += QByteArray::number(number) + " 0 R ";
        pdf.set(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R /Annots [" +
                            QByteArray::number(number + 1) + " 0 R] >>");
        // Escaped and nested parentheses, runs of spaces, a hex string and a #20 in a name are all
        // places where squeezing white space or rewriting tokens carelessly would change the
        // value.
        pdf.set(number + 1, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (a \\) b  (c) \\\\ ) "
                            "/NM <20 41> /T (  two  spaces ) /F 4 /Name /Note#20A >>");
    }
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count 40 >>");
    pdf.setStream(3, "", "BT /F1 12 Tf 72 720 Td (Hello) Tj ET");
    return pdf;
}

QByteArray manySmallObjects()
{
    return manySmallObjectsBuilder().build();
}

// Forty kilobytes of names that hardly compress, inherited by three pages: a rewrite gives each
// page its own copy, which no packing can make as small as the one of the input.
QByteArray inheritedResourcesEveryPageCopies()
{
    PdfBuilder pdf;
    QByteArray fonts;
    // A fixed seed gives the same names on every run, so the sizes compared later do not vary.
    quint32 state = 12345;
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int entry = 0; entry < 2000; ++entry) {
        fonts += "/F";
        for (int letter = 0; letter < 12; ++letter) {
            state = state * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after short
            // periods. Twelve letters out of 62 carry about 71 bits, so 2000 names need some
            // 18,000 bytes however well they are packed, and three separately packed copies about
            // 54,000. The entries take 21 bytes each, 42,000 in the input.
            fonts += alphabet.at((state >> 16) % alphabet.size());
        }
        fonts += " 3 0 R ";
    }
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 /MediaBox [0 0 612 792] /Resources << /Font << " + fonts
                   + ">> >> >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The pages have neither resources nor a media box of their own, so both come from the Pages
    // node.
    for (quint32 page = 4; page <= 6; ++page)
        pdf.set(page, "<< /Type /Page /Parent 2 0 R >>");
    return pdf.build();
}

} // namespace

TEST(CompactRewrite, PacksObjectsIntoObjectStreamsAndReadsBackTheSame)
{
    const QByteArray original = manySmallObjects();
    // Each way of writing gets its own document, so neither starts from one the other has already
    // written.
    const auto plainDocument = QBPDFDocument::initWithData(original);
    const auto document = QBPDFDocument::initWithData(original);
    ASSERT_TRUE(plainDocument && document);
    const QByteArray plain = plainDocument->dataRepresentationForUpdatedDocument();
    const QByteArray packed = qbpdf::compactRewrite(*document);
    EXPECT_TRUE(packed.contains("/ObjStm")) << packed.left(400).constData();
    EXPECT_TRUE(packed.contains("/XRef"));
    // Being merely smaller is not enough: packing has to save more than half against the ordinary
    // rewrite.
    EXPECT_LT(packed.size(), plain.size() / 2);

    const auto reread = QBPDFDocument::initWithData(packed);
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->pages().size(), 40);
    // 89 is the annotation of the last page, 10 + 2 * 39 + 1.
    const auto annotation = reread->objectWithNumber(89, 0, true)->resolvedDictionary();
    ASSERT_TRUE(annotation);
    EXPECT_EQ(annotation->directObject(), plainDocument->objectWithNumber(89, 0, true)->resolvedDictionary()->directObject());
    EXPECT_EQ(QBPDFStringValueOf(annotation->object(u"T"_s)), u"  two  spaces "_s);
    EXPECT_EQ(reread->objectWithNumber(3, 0, true)->asStream()->decodedData()->data(), "BT /F1 12 Tf 72 720 Td (Hello) Tj ET");
    // Without a result from the tool this check is passed over and the test still counts.
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, packed)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

// A comment in an object's text reads as white space: packed into an object stream, where
// the objects' line ends go, it would swallow the rest of its object for every other reader.
// The page labels and the layer are never parsed, so their text is what goes in.
TEST(QbpdftoolRecompress, CommentsInsideObjectsSwallowNothing)
{
    PdfBuilder pdf = manySmallObjectsBuilder();
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 5 0 R /OCProperties << /OCGs [6 0 R] /D << /Order [6 0 R] >> >> >>");
    // The comment holds closing brackets of its own and ends at the line feed. If that line end
    // were lost, the real closing brackets after it would become part of the comment.
    pdf.set(5, "<< /Nums [0 << /S /D /P <FEFF0041> % a comment >> ]\n>>] >>");
    // Here a lone carriage return ends the comment, which PDF counts as a line end too.
    pdf.set(6, "<< /Type /OCG /Name <FEFF004C0061007900650072> % a comment\r>>");
    const auto run = runQbpdftool({u"recompress"_s, u"{in}"_s, u"{out}"_s, u"--dpi"_s, u"72"_s}, pdf.build());
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    // Had the tool returned its input unpacked, the checks below would prove nothing about object
    // streams.
    ASSERT_TRUE(run->outputFile.contains("/ObjStm")) << "the objects were not packed";
    const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, run->outputFile);
    if (!check)
        GTEST_SKIP() << "qpdf is not installed: the packed file is not read by another reader";
    EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    // qpdf prints dictionary keys in sorted order and hex strings in lower case, so /P comes
    // before /S although the input has them the other way round.
    const struct
    {
        const char *object;
        QByteArray shown;
    } cases[] = {{"--show-object=5", "<< /Nums [ 0 << /P <feff0041> /S /D >> ] >>"},
                 {"--show-object=6", "<< /Name <feff004c0061007900650072> /Type /OCG >>"}};
    for (const auto &c : cases) {
        const auto shown = runTool(u"qpdf"_s, {QString::fromLatin1(c.object), u"{in}"_s}, run->outputFile);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->output.trimmed(), c.shown) << c.object;
    }
}

TEST(QbpdftoolRecompress, AFileWithNothingToResampleNeverGrows)
{
    const QByteArray original = inheritedResourcesEveryPageCopies();
    const auto document = QBPDFDocument::initWithData(original);
    ASSERT_TRUE(document);
    // Makes sure the plain rewrite really grows; otherwise the equality below would not show that
    // the tool falls back to its input.
    ASSERT_GT(qbpdf::compactRewrite(*document).size(), original.size()) << "the fixture no longer needs the guard";
    const auto run = runQbpdftool({u"recompress"_s, u"{in}"_s, u"{out}"_s, u"--dpi"_s, u"72"_s}, original);
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    EXPECT_EQ(run->outputFile, original);
}

// Real files that grew when their object streams were written out one object at a time.
TEST(QbpdftoolRecompress, RealFilesWithObjectStreamsNoLongerGrow)
{
    SKIP_WITHOUT_CORPUS();
    for (const char *name : {"pdfminer__samples_contrib_2b.pdf", "pdfjs__test_pdfs_bug1703683_page2_reduced.pdf",
                             "pdfcpu__pkg_samples_stamp_mixed_AlternatingPageNumbersViaWatermarkMap.pdf"}) {
        SCOPED_TRACE(name);
        QFile file(TestCorpus::filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        const auto run = runQbpdftool({u"recompress"_s, u"{in}"_s, u"{out}"_s, u"--dpi"_s, u"72"_s}, original);
        ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
        // Equal size is allowed, since the tool may give the input back unchanged.
        EXPECT_LE(run->outputFile.size(), original.size());
        if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, run->outputFile)) {
            EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        }
    }
}
