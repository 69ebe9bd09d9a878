/*
 * Runs the layout, zoom and navigate commands of the folvexdoc tool on PDFs that are built on the
 * spot or taken from a corpus, and checks exit statuses and printed text. Small files are compared
 * with exact output. For the 2000-page file and the corpus, layoutOf turns the output into
 * rectangles, and expectSingleColumn and expectPairedRows check the spacing rules on them. The
 * corpus sizes come from pdfinfo through popplerShownSizes, so they do not depend on the tool
 * under test.
 */
#include "CorpusChecks.h"
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"

#include <QRectF>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double kTolerance = 0.011; // two decimals printed

// Frames keep the order in which the tool prints them. Their y grows upwards, so y() is a page's
// lower edge and y() + height() its upper one.
struct Layout
{
    QSizeF bounds;
    QList<QRectF> frames;
};

// Expects lines of the form "bounds W H" and "page N X Y W H". The page number in words[1] is
// dropped, so a frame is known only by its position in the list. A failing run is reported but
// does not stop the test, and the layout then holds whatever was printed.
Layout layoutOf(const QString &file, const QStringList &options = {})
{
    const ToolRun run = folvexdoc(QStringList{u"layout"_s, file} + options);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    Layout layout;
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList words = line.split(u' ');
        if (words.first() == u"bounds")
            layout.bounds = QSizeF(words[1].toDouble(), words[2].toDouble());
        else
            layout.frames.append(QRectF(words[2].toDouble(), words[3].toDouble(), words[4].toDouble(), words[5].toDouble()));
    }
    return layout;
}

// Each page's size as poppler shows it: the crop box, turned by the page's rotation.
QList<QSizeF> popplerShownSizes(const QString &file)
{
    // The last page asked for is far beyond any expected count, so that pdfinfo lists the size and
    // rotation of each page instead of the first page alone.
    const QString info = toolOutput(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1000000"_s, file});
    QList<QSizeF> sizes;
    static const QRegularExpression size(uR"(Page +\d+ size: +([\d.]+) x ([\d.]+))"_s);
    static const QRegularExpression rotation(uR"(Page +\d+ rot: +(\d+))"_s);
    for (auto match = size.globalMatch(info); match.hasNext();) {
        const auto found = match.next();
        sizes.append(QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble()));
    }
    // Sizes and rotations are matched by order of appearance, not by page number. A rotation of 90
    // or 270 leaves 90 modulo 180 and swaps width and height, while 0 and 180 keep them.
    qsizetype index = 0;
    for (auto match = rotation.globalMatch(info); match.hasNext() && index < sizes.size(); ++index)
        if (match.next().captured(1).toInt() % 180 == 90)
            sizes[index].transpose();
    return sizes;
}

// One continuous column: the page sizes given, each page centred in the bounds before their
// widening by 4, the first at the top, 6 between pages, the last at the bottom.
void expectSingleColumn(const Layout &layout, const QList<QSizeF> &sizes)
{
    // The checks below index frames by page, so a wrong count has to end the helper here. It ends
    // only the helper: the calling test goes on. At least one page is needed for last() at the
    // end.
    ASSERT_EQ(layout.frames.size(), sizes.size());
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        const QRectF &frame = layout.frames[index];
        SCOPED_TRACE(index + 1);
        EXPECT_NEAR(frame.width(), sizes[index].width(), kTolerance);
        EXPECT_NEAR(frame.height(), sizes[index].height(), kTolerance);
        EXPECT_NEAR(frame.x(), (layout.bounds.width() - 4 - frame.width()) / 2, kTolerance);
        // The upper edge expected for this page: the top of the bounds for the first, otherwise 6
        // below the previous page's lower edge.
        const double above = index == 0 ? layout.bounds.height() : layout.frames[index - 1].y() - 6;
        EXPECT_NEAR(frame.y() + frame.height(), above, kTolerance);
    }
    EXPECT_NEAR(layout.frames.last().y(), 0, kTolerance);
}

// Pairs (0, 1), (2, 3) …: partners 6 apart and centred on one line, rows 6 apart.
void expectPairedRows(const Layout &layout)
{
    // Lower edge of the row above. Starting 6 over the bounds lets the first row pass the same gap
    // check as the others, which puts its upper edge exactly at the top.
    double rowMinimum = layout.bounds.height() + 6;
    for (qsizetype left = 0; left < layout.frames.size(); left += 2) {
        SCOPED_TRACE(left + 1);
        const QRectF &leftFrame = layout.frames[left];
        QRectF row = leftFrame;
        // An odd page count leaves the last page without a partner, and it then forms a row alone.
        if (left + 1 < layout.frames.size()) {
            const QRectF &rightFrame = layout.frames[left + 1];
            EXPECT_NEAR(rightFrame.x() - (leftFrame.x() + leftFrame.width()), 6, kTolerance);
            EXPECT_NEAR(rightFrame.center().y(), leftFrame.center().y(), kTolerance);
            // The taller partner sets the height of the row. With 792 beside 842, the shorter page
            // stands 25 inside the row at top and bottom, so measuring from the left page alone
            // would give a wrong gap.
            row = row.united(rightFrame);
        }
        EXPECT_NEAR(rowMinimum - (row.y() + row.height()), 6, kTolerance);
        rowMinimum = row.y();
    }
}

class FolvexDocView : public FolderTest
{
};

} // namespace

TEST_F(FolvexDocView, LayoutPrintsTheBoundsThenEachPageFrame)
{
    const QString letters = file(u"four.pdf"_s, ModelFixtures::pagesOfSizes({{612, 792}, {612, 792}, {612, 792}, {612, 792}}));
    struct Case
    {
        QStringList options;
        QString output;
    };
    // Two pages side by side take 612 + 6 + 612 = 1230, and the bounds add 4 to make 1234. Three
    // rows take 3 × 792 + 2 × 6 = 2388. With margins, a single page gets 150 on both sides: 612 +
    // 300 + 4 = 916. In the last case page 4 has no partner, yet the bounds keep the width of a
    // pair.
    const Case cases[] = {
        {{u"--facing"_s, u"--first-alone"_s},
         u"bounds 1234.00 2388.00\npage 1 621.00 1596.00 612.00 792.00\npage 2 3.00 798.00 612.00 792.00\n"
         "page 3 621.00 798.00 612.00 792.00\npage 4 3.00 0.00 612.00 792.00\n"_s},
        {{u"--single-page"_s, u"--start"_s, u"2"_s, u"--margins"_s}, u"bounds 916.00 792.00\npage 2 150.00 0.00 612.00 792.00\n"_s},
        {{u"--single-page"_s, u"--facing"_s, u"--rtl"_s, u"--start"_s, u"2"_s},
         u"bounds 1234.00 792.00\npage 1 618.00 0.00 612.00 792.00\npage 2 0.00 0.00 612.00 792.00\n"_s},
        {{u"--single-page"_s, u"--facing"_s, u"--first-alone"_s, u"--start"_s, u"4"_s},
         u"bounds 1234.00 792.00\npage 4 0.00 0.00 612.00 792.00\n"_s},
    };
    for (const Case &each : cases) {
        const ToolRun run = folvexdoc(QStringList{u"layout"_s, letters} + each.options);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, each.output) << each.options.join(u' ').toStdString();
    }
    // A page number that this file lacks gives status 1, while arguments that are wrong for every
    // file give 2.
    EXPECT_EQ(folvexdoc({u"layout"_s, letters, u"--start"_s, u"5"_s}).status, 1) << "no page 5";
    EXPECT_EQ(folvexdoc({u"layout"_s, letters, u"--start"_s, u"0"_s}).status, 2);
    EXPECT_EQ(folvexdoc({u"layout"_s, letters, u"--sideways"_s}).status, 2);
}

TEST_F(FolvexDocView, ZoomAnswersTheZoomAndWhetherItCanGoFurther)
{
    const QString letter = file(u"letter.pdf"_s, ModelFixtures::pagesOfSizes({{612, 792}}));
    struct Case
    {
        QStringList options;
        QString output;
    };
    // The zoom stays between 0.15 and 16, and a step multiplies or divides by 1.1. From 15.5 a
    // step in would reach 17.05 and is cut to 16; from 0.16 a step out would reach about 0.145 and
    // is raised to 0.15. At a limit the matching "ok" line turns to no.
    const Case cases[] = {
        {{u"--set"_s, u"20"_s}, u"zoom 16\nin-ok no\nout-ok yes\n"_s},
        {{u"--set"_s, u"0.1"_s}, u"zoom 0.15\nin-ok yes\nout-ok no\n"_s},
        {{u"--zoom"_s, u"15.5"_s, u"--in"_s}, u"zoom 16\nin-ok no\nout-ok yes\n"_s},
        {{u"--zoom"_s, u"0.16"_s, u"--out"_s}, u"zoom 0.15\nin-ok yes\nout-ok no\n"_s},
        {{u"--in"_s}, u"zoom 1.1\nin-ok yes\nout-ok yes\n"_s},
    };
    for (const Case &each : cases)
        EXPECT_EQ(folvexdoc(QStringList{u"zoom"_s, letter} + each.options).out, each.output) << each.options.join(u' ').toStdString();

    // Fitting: the page fits and one step of 1.1 more would not.
    for (const QString &fit : {u"--fit-page"_s, u"--fit-width"_s}) {
        // Starting from 3, both fits have to zoom out: the width allows about 1.63 (1000 / 612)
        // and the height about 0.88 (700 / 792).
        const ToolRun run = folvexdoc({u"zoom"_s, letter, u"--zoom"_s, u"3"_s, fit, u"1000"_s, u"700"_s});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const double zoom = run.out.section(u'\n', 0, 0).section(u' ', 1).toDouble();
        const auto fits = [&](double z) { return 612 * z <= 1000 && (fit == u"--fit-width" || 792 * z <= 700); };
        EXPECT_TRUE(fits(zoom)) << fit.toStdString() << " " << zoom;
        EXPECT_FALSE(fits(zoom * 1.1)) << fit.toStdString() << " " << zoom;
    }
    // Exactly one zoom command with all its numbers is required; none, two, or a fit with only a
    // width are refused.
    EXPECT_EQ(folvexdoc({u"zoom"_s, letter}).status, 2) << "one zoom command is needed";
    EXPECT_EQ(folvexdoc({u"zoom"_s, letter, u"--in"_s, u"--out"_s}).status, 2);
    EXPECT_EQ(folvexdoc({u"zoom"_s, letter, u"--fit-page"_s, u"100"_s}).status, 2);
}

TEST_F(FolvexDocView, TwoThousandPagesLayOutInOneColumnOrInPairs)
{
    std::vector<PdfBuilder::Page> pages;
    const QList<QSizeF> kinds{{612, 792}, {595, 842}, {842, 595}, {301, 401}};
    QList<QSizeF> sizes;
    for (int index = 0; index < 2000; ++index) {
        // The size changes after every three pages, so some pairs mix sizes: pages 3 and 4 are 612
        // × 792 and 595 × 842. This exercises the centring of partners as well as the gaps.
        const QSizeF size = kinds[(index / 3) % kinds.size()];
        pages.push_back({size.width(), size.height(), "0 0 0 rg 10 10 50 50 re f"});
        sizes.append(size);
    }
    const QString stress = file(u"stress.pdf"_s, PdfBuilder::withPages(pages).build());
    expectSingleColumn(layoutOf(stress), sizes);
    expectPairedRows(layoutOf(stress, {u"--facing"_s}));
}

TEST_F(FolvexDocView, RealFilesLayOutAtTheSizesPopplerGives)
{
    SKIP_WITHOUT_CORPUS();
    if (!have(u"pdfinfo"_s))
        GTEST_SKIP() << "needs pdfinfo (poppler-utils)";
    const QStringList files = soundPlainCorpusFiles();
    ASSERT_FALSE(files.isEmpty());
    qsizetype compared = 0;
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const QList<QSizeF> sizes = popplerShownSizes(path);
        const Layout column = layoutOf(path);
        // A page tree read differently is the reader's business, not the layout's.
        if (column.frames.size() != sizes.size())
            continue;
        expectSingleColumn(column, sizes);
        expectPairedRows(layoutOf(path, {u"--facing"_s}));
        ++compared;
    }
    // Files skipped for a differing page count must stay rare, or the test could pass while
    // comparing hardly anything. With 20 files the limit is 18, so at least 19 have to be
    // compared.
    EXPECT_GT(compared, files.size() * 9 / 10);
}

TEST_F(FolvexDocView, NavigatePrintsThePageAfterEachStep)
{
    const QString six = file(u"six.pdf"_s, ModelFixtures::pages(6));
    struct Case
    {
        QStringList arguments;
        QString pages;
    };
    // Steps past either end stay on the first or last page. In facing mode a step moves by two
    // pages, cut off at page 1. A link to page 7 of six stays on 5. The closing back returns to 5
    // because home was recorded as a jump too; otherwise it would lead to page 1.
    const Case cases[] = {
        {{u"up"_s, u"down"_s, u"end"_s, u"down"_s}, u"1 2 6 6"_s},
        {{u"--facing"_s, u"--start"_s, u"4"_s, u"up"_s, u"up"_s, u"up"_s}, u"2 1 1"_s},
        {{u"--facing"_s, u"--first-alone"_s, u"down"_s, u"down"_s, u"up"_s}, u"3 5 3"_s},
        {{u"link"_s, u"5"_s, u"link"_s, u"2"_s, u"back"_s, u"back"_s, u"forward"_s, u"link"_s, u"7"_s, u"home"_s, u"back"_s},
         u"5 2 5 1 5 5 1 5"_s},
    };
    for (const Case &each : cases) {
        const ToolRun run = folvexdoc(QStringList{u"navigate"_s, six} + each.arguments);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        QStringList expected;
        for (const QString &page : each.pages.split(u' '))
            expected << u"page "_s + page;
        EXPECT_EQ(run.out, expected.join(u'\n') + u'\n') << each.arguments.join(u' ').toStdString();
    }
    EXPECT_EQ(folvexdoc({u"navigate"_s, six}).status, 2) << "no step";
    // The valid first step must print nothing, because the unknown second one makes the tool
    // refuse the whole list.
    const ToolRun unknown = folvexdoc({u"navigate"_s, six, u"down"_s, u"sideways"_s});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.out.isEmpty()) << "steps are checked before any runs";
}
