/*
 * Checks that the PDF files built for other tests are well formed, or damaged in just the intended
 * way. Some tests compare the bytes at the offsets the builder reports, which describe the latest
 * build(), so they are read after it. Others hand the file to qpdf as an independent judge and
 * skip when it can't be run.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

// An empty result means that qpdf could not be run; callers take it as a reason to skip, not to
// fail.
std::optional<ToolRun> qpdf(const QByteArray &pdf, const QString &option)
{
    return runTool(QStringLiteral("qpdf"), {option, QStringLiteral("{in}")}, pdf);
}

} // namespace

TEST(PdfBuilder, EveryXrefFormPassesQpdfCheck)
{
    for (auto form : {PdfBuilder::XrefForm::Table, PdfBuilder::XrefForm::Stream, PdfBuilder::XrefForm::Hybrid}) {
        for (QByteArray eol : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
            PdfBuilder pdf = PdfBuilder::withPages(std::vector<PdfBuilder::Page>(3), {}, eol);
            pdf.setXrefForm(form);
            // The update replaces object 4, the first page, so each file carries two
            // cross-reference sections and the newer one has to win. The page count stays at 3.
            pdf.startUpdate();
            pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R >>");
            const QByteArray bytes = pdf.build();
            auto check = qpdf(bytes, QStringLiteral("--check"));
            if (!check)
                GTEST_SKIP() << "qpdf is not installed";
            EXPECT_EQ(check->exitCode, 0) << int(form) << " " << check->output.constData();
            auto pages = qpdf(bytes, QStringLiteral("--show-npages"));
            EXPECT_EQ(pages->output.trimmed(), "3");
        }
    }
}

TEST(PdfBuilder, OffsetsPointAtObjectsAndEntriesAreTwentyBytes)
{
    for (QByteArray eol : {QByteArray("\n"), QByteArray("\r\n")}) {
        PdfBuilder pdf(eol);
        pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.set(2, "<< /Type /Pages /Kids [] /Count 0 >>");
        pdf.set(5, "(after a gap)");
        const QByteArray bytes = pdf.build();
        // An entry is 10 offset digits, a space, 5 generation digits, a space and a letter, 18
        // bytes in all. The line end must fill the other two, so a lone LF gets a space before it.
        const QByteArray entryEnd = eol.size() == 2 ? eol : " " + eol;
        EXPECT_TRUE(bytes.mid(pdf.offsetOf(5)).startsWith("5 0 obj" + eol));

        const QByteArray head = "xref" + eol + "0 6" + eol;
        const QByteArray table = bytes.mid(pdf.startxref());
        ASSERT_TRUE(table.startsWith(head));
        auto entry = [&](int n) { return table.mid(head.size() + 20 * n, 20); };
        EXPECT_EQ(entry(0), "0000000000 65535 f" + entryEnd);
        EXPECT_EQ(entry(3), "0000000000 65535 f" + entryEnd);
        EXPECT_EQ(entry(5), QByteArray::number(pdf.offsetOf(5)).rightJustified(10, '0') + " 00000 n" + entryEnd);
        // Entries 0 to 5 take 6 * 20 = 120 bytes, and the trailer must follow at once. /Size is
        // the highest object number, 5, plus one.
        EXPECT_TRUE(table.mid(head.size() + 20 * 6).startsWith("trailer" + eol + "<< /Size 6 /Root 1 0 R >>"));
        EXPECT_TRUE(bytes.endsWith("startxref" + eol + QByteArray::number(pdf.startxref()) + eol + "%%EOF" + eol));
    }
}

TEST(PdfBuilder, FarOutObjectNumberGetsItsOwnSubsection)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // This number fits 32 bits only when unsigned. Filling the gap with 20-byte free entries would
    // take about 80 GB, so the size bound below shows that the table is split instead.
    pdf.set(4000000000u, "(bogus)");
    const QByteArray bytes = pdf.build();
    EXPECT_LT(bytes.size(), 2000);
    const QByteArray table = bytes.mid(pdf.startxref());
    EXPECT_TRUE(table.startsWith("xref\n0 6\n"));
    EXPECT_TRUE(table.contains("\n4000000000 1\n" + QByteArray::number(pdf.offsetOf(4000000000u)).rightJustified(10, '0')));
    EXPECT_TRUE(table.contains("/Size 4000000001 "));
}

TEST(PdfBuilder, UpdateAppendsAfterEofWithPrevAndNewestOffsets)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    const QByteArray original = pdf.build();
    // Read before the second build, after which startxref() gives the position of the new section.
    const qint64 firstStartxref = pdf.startxref();
    pdf.startUpdate();
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseNone >>");
    const quint32 added = pdf.add("(new)");
    const QByteArray updated = pdf.build();
    EXPECT_EQ(added, 6u);
    EXPECT_TRUE(updated.startsWith(original));
    EXPECT_EQ(pdf.offsetOf(1), original.size());
    const QByteArray section = updated.mid(pdf.startxref());
    // Only objects 1 and 6 are in the update; as they aren't adjacent, each gets a subsection with
    // a single entry.
    EXPECT_TRUE(section.startsWith("xref\n1 1\n"));
    EXPECT_TRUE(section.contains("6 1\n"));
    EXPECT_TRUE(section.contains("/Prev " + QByteArray::number(firstStartxref)));
}

TEST(PdfBuilder, DamagedVariants)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    const QByteArray bytes = pdf.build();
    const QByteArray startxref = QByteArray::number(pdf.startxref());

    EXPECT_TRUE(PdfBuilder::shiftStartxref(bytes, 7).endsWith(QByteArray::number(pdf.startxref() + 7) + "\n%%EOF\n"));

    const QByteArray noTable = PdfBuilder::withoutXrefTable(bytes);
    EXPECT_FALSE(noTable.contains("0000000000 65535 f"));
    // With the table cut out, the trailer slides to the very offset that startxref still names.
    EXPECT_EQ(noTable.mid(pdf.startxref(), 7), "trailer");

    EXPECT_EQ(PdfBuilder::truncated(bytes, 10), bytes.left(bytes.size() - 10));
    EXPECT_EQ(PdfBuilder::truncated(bytes, bytes.size() + 1), QByteArray());
    EXPECT_TRUE(PdfBuilder::withJunkBeforeHeader(bytes).endsWith(bytes));

    const QByteArray wrongCount = PdfBuilder::withPages({{}, {}}, 5).build();
    EXPECT_TRUE(wrongCount.contains("/Count 5"));
    // qpdf notices the damaged cross-reference data (it reads the other two variants as they are).
    for (const QByteArray &damaged : {PdfBuilder::shiftStartxref(bytes, 7), noTable, PdfBuilder::truncated(bytes, 30)}) {
        auto check = qpdf(damaged, QStringLiteral("--check"));
        if (!check)
            GTEST_SKIP() << "qpdf is not installed";
        EXPECT_NE(check->exitCode, 0) << check->output.constData();
    }
}

TEST(PdfBuilder, CompressedObjectsAreListedByCrossReferenceStreamsOnly)
{
    // The plain table form is left out: its entries can only give a byte offset, and an object
    // inside an object stream has none of its own.
    for (auto form : {PdfBuilder::XrefForm::Stream, PdfBuilder::XrefForm::Hybrid}) {
        PdfBuilder pdf = PdfBuilder::withPages(1);
        pdf.setXrefForm(form);
        pdf.setCompressed(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.setCompressed(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const QByteArray bytes = pdf.build();
        EXPECT_EQ(pdf.offsetOf(3), -1);
        if (form == PdfBuilder::XrefForm::Hybrid) {
            const QByteArray table = bytes.mid(pdf.startxref());
            // The table lists compressed objects as free. Entry n lies 20 * n bytes after entry 0,
            // so object 1 is at 20 and object 3 at 60; readers find both through /XRefStm instead.
            const qsizetype firstEntry = table.indexOf("0000000000 65535 f");
            for (int compressed : {1, 3})
                EXPECT_EQ(table.mid(firstEntry + 20 * compressed, 20), "0000000000 65535 f \n");
            EXPECT_TRUE(table.contains("/XRefStm "));
        }
        auto check = qpdf(bytes, QStringLiteral("--check"));
        if (!check)
            GTEST_SKIP() << "qpdf is not installed";
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        auto font = runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=3"), QStringLiteral("{in}")}, bytes);
        EXPECT_TRUE(font->output.contains("/BaseFont /Helvetica")) << font->output.constData();
    }
}
