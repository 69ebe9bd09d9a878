/*
 * Merges fifty copies of one page into a document and checks that qbpdftool compact makes them
 * share their fonts without changing what is drawn. The page goes from drawnPage() through
 * mergedCopies() to the compact command, and pdffonts, pdftoppm, pdftotext and qpdf compare the
 * documents where they can be run. Input that is no PDF has to end in an ordinary error.
 */
#include "platform/PlatformPDFContext.h"

#include "support/ToolRun.h"

#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCopies = 50;

// A one-page file whose text embeds a font, as office programs and printers make them.
QByteArray drawnPage()
{
    qbpdf::PlatformPDFContext context;
    QPainter &painter = context.beginPage(QRectF(0, 0, 300, 200));
    // The font counts in the test rest on this page using two different families, which gives two
    // fonts per copy.
    painter.setFont(QFont(u"DejaVu Sans"_s, 18));
    painter.drawText(QPointF(20, 60), u"Merged page text"_s);
    painter.setFont(QFont(u"DejaVu Serif"_s, 12));
    painter.drawText(QPointF(20, 120), u"Second font"_s);
    // The page has to be ended before close() hands over the bytes of the document.
    context.endPage();
    return context.close();
}

// The copies merged into one document, each page with its own copy of the fonts.
QByteArray mergedCopies(const QByteArray &page)
{
    // The tool takes the output first and then the inputs; the second list repeats the same input
    // fifty times.
    const auto run = runQbpdftool(QStringList{u"assemble"_s, u"{out}"_s} + QStringList(kCopies, u"{in}"_s), page);
    EXPECT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    return run ? run->outputFile : QByteArray();
}

std::optional<qsizetype> fontCount(const QByteArray &pdf)
{
    const auto run = runTool(u"pdffonts"_s, {u"{in}"_s}, pdf);
    if (!run)
        return std::nullopt;
    // A heading line and a rule come before the fonts.
    return run->output.trimmed().split('\n').size() - 2;
}

std::optional<QByteArray> render(const QByteArray &pdf, int page)
{
    const QString number = QString::number(page);
    // Without a name for its output pdftoppm writes the image to standard output, so two
    // renderings can be compared as bytes.
    const auto run = runTool(u"pdftoppm"_s, {u"-r"_s, u"50"_s, u"-f"_s, number, u"-l"_s, number, u"{in}"_s}, pdf);
    return run ? std::optional(run->output) : std::nullopt;
}

} // namespace

TEST(QbpdftoolCompact, MergedCopiesShareOneObjectPerFontAndDrawAlike)
{
    const QByteArray merged = mergedCopies(drawnPage());
    ASSERT_FALSE(merged.isEmpty());
    const auto run = runQbpdftool({u"compact"_s, u"{in}"_s, u"{out}"_s}, merged);
    ASSERT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    const QByteArray compacted = run->outputFile;
    // Fifty copies of the fonts shrink to one, so even a fifth of the merged size is a generous
    // limit.
    EXPECT_LT(compacted.size(), merged.size() / 5);

    if (const auto before = fontCount(merged)) {
        // Two fonts times fifty copies make 100 before compacting; afterwards 2 remain.
        EXPECT_EQ(*before, 2 * kCopies);
        EXPECT_EQ(fontCount(compacted), 2);
    }
    // The first and last pages stand for the rest, as they are the same page.
    for (const int page : {1, kCopies}) {
        if (const auto before = render(merged, page)) {
            EXPECT_EQ(render(compacted, page), before) << page;
        }
    }
    if (const auto text = runTool(u"pdftotext"_s, {u"{in}"_s, u"-"_s}, compacted)) {
        EXPECT_EQ(text->output.count("Merged page text"), kCopies);
    }
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, compacted)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }

    // A second pass must find the shared fonts in order and keep both.
    const auto again = runQbpdftool({u"compact"_s, u"{in}"_s, u"{out}"_s}, compacted);
    ASSERT_TRUE(again && again->exitCode == 0);
    if (const auto fonts = fontCount(again->outputFile)) {
        EXPECT_EQ(*fonts, 2);
    }
}

TEST(QbpdftoolCompact, DamagedInputFailsCleanly)
{
    const auto run = runQbpdftool({u"compact"_s, u"{in}"_s, u"{out}"_s}, "not a pdf at all");
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->crashed);
    EXPECT_EQ(run->exitCode, 1);
}
