#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What `obj` prints for the object of the file, failing the test when it fails.
QByteArray objectText(const QByteArray &pdf, const QStringList &arguments)
{
    const auto run = runQbpdftool(QStringList{u"obj"_s, u"{in}"_s} + arguments, pdf);
    EXPECT_TRUE(run && run->exitCode == 0) << (run ? run->output.constData() : "no run");
    return run ? run->output : QByteArray();
}

} // namespace

// A comment put in before page 1's dictionary moves it and every later object away from the
// offsets the cross-reference table gives, as in files that were edited by hand.
TEST(QbpdftoolObj, ReadsObjectsOfAFileWithMovedObjectsAsTheRepairFindsThem)
{
    PdfBuilder builder = PdfBuilder::withPages(1);
    const QByteArray intact = builder.build();
    const qint64 pageOffset = builder.offsetOf(4);
    ASSERT_GT(pageOffset, 0);
    const QByteArray comment = "% moved\n";
    const QByteArray moved =
        PdfBuilder::shiftStartxref(QByteArray(intact).insert(pageOffset, comment), comment.size());

    const QList<QStringList> reads{{u"1"_s}, {u"4"_s}, {u"5"_s, u"--decoded"_s}, {u"4"_s, u"--gen"_s, u"0"_s}};
    for (const QStringList &arguments : reads) {
        const QByteArray expected = objectText(intact, arguments);
        ASSERT_FALSE(expected.isEmpty()) << arguments.join(u' ').toStdString();
        EXPECT_EQ(objectText(moved, arguments), expected) << arguments.join(u' ').toStdString();
    }
}

TEST(QbpdftoolObj, MissingObjectsAndFilesBeyondRepairFailWithAnError)
{
    const QByteArray pdf = PdfBuilder::withPages(1).build();
    const QList<std::pair<QByteArray, QStringList>> failing{
        {pdf, {u"9"_s}},
        {pdf, {u"4"_s, u"--gen"_s, u"1"_s}},
        {"not a PDF file at all", {u"1"_s}},
    };
    for (const auto &[input, arguments] : failing) {
        const auto run = runQbpdftool(QStringList{u"obj"_s, u"{in}"_s} + arguments, input);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, 1) << run->output.constData();
        EXPECT_TRUE(run->output.contains("error: ")) << run->output.constData();
    }
}
