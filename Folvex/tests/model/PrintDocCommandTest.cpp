#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class PrintDocCommandTest : public FolderTest
{
};

TEST_F(PrintDocCommandTest, PrintsTheChosenPagesAsTheyAreDrawn)
{
    if (!have(u"qpdf"_s) || !have(u"pdftoppm"_s))
        GTEST_SKIP() << "needs qpdf and pdftoppm";
    // Five pages, each filled with its own shade: a sheet renders like its page when its shade
    // and placement match.
    std::vector<PdfBuilder::Page> pages;
    for (int index = 0; index < 5; ++index)
        pages.push_back({612, 792, QByteArray::number(index * 0.2, 'f', 1) + " g 100 100 300 500 re f"});
    const QString source = file(u"in.pdf"_s, PdfBuilder::withPages(pages).build());
    const QString out = path(u"out.pdf"_s);
    const ToolRun printed = folvexdoc({u"print-doc"_s, source, u"-o"_s, out, u"--pages"_s, u"3-5"_s});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.out, u"pages 3\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));

    const auto render = [&](const QString &pdf, int page, const QString &name) {
        runProgram(u"pdftoppm"_s, {u"-r"_s, u"18"_s, u"-gray"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                   QString::number(page), u"-singlefile"_s, pdf, path(name)});
        return QImage(path(name + u".pgm"_s));
    };
    for (const auto &[sheet, page] : {std::pair{1, 3}, std::pair{3, 5}}) {
        const QImage expected = render(source, page, u"page"_s);
        const QImage actual = render(out, sheet, u"sheet"_s);
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(actual.size(), expected.size());
        qsizetype different = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x)
                different += std::abs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y))) > 16;
        }
        // Edges may fall on neighbouring pixels.
        EXPECT_LT(different, expected.width() * expected.height() / 50) << "sheet " << sheet;
    }

    EXPECT_EQ(folvexdoc({u"print-doc"_s, source, u"-o"_s, out, u"--pages"_s, u"6"_s}).status, 1);
    EXPECT_EQ(folvexdoc({u"print-doc"_s, source, u"-o"_s, out, u"--pages"_s, u"x"_s}).status, 2);
}
