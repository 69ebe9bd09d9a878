#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A file whose catalog holds `value` under `key`, with or without a page tree beside it.
QByteArray catalogHolding(const QByteArray &key, const QByteArray &value, bool withPages)
{
    // An empty page: the repair that redraws pages needs no fonts for it.
    PdfBuilder pdf = withPages ? PdfBuilder::withPages({{612, 792, ""}}) : PdfBuilder();
    pdf.set(1, "<< /Type /Catalog " + (withPages ? QByteArray("/Pages 2 0 R ") : QByteArray()) + key + ' ' + value + " >>");
    return pdf.build();
}

}

// Nesting deeper than the readers follow is damage: an error, or a repair around it, and the
// tool exits; it never dies of a signal (a stack overflow).
TEST(QbpdftoolDeepNesting, EndsWithAnErrorOrARepairNeverASignal)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        QByteArray input;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {"lex of 100,000 [", {"lex", QString(100'000, u'[')}, {}, 1, "error: Objects nested more than 256 levels deep"},
        // An argument stays below the system's 128 KiB limit.
        {"lex of 20,000 dictionaries", {"lex", QString("<< /A ").repeated(20'000)}, {}, 1,
         "error: Objects nested more than 256 levels deep"},
        {"catalog of 50,000 nested arrays", {"info", "{in}"}, catalogHolding("/Pages", nestedArrays(50'000), false), 1,
         "in.pdf: The file is damaged beyond repair"},
        {"nested arrays beside the page tree", {"info", "{in}"}, catalogHolding("/Deep", nestedArrays(50'000), true), 0,
         "pages: 1"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto run = runQbpdftool(entry.arguments, entry.input);
        ASSERT_TRUE(run);
        EXPECT_FALSE(run->crashed);
        EXPECT_EQ(run->exitCode, entry.exitCode) << run->output.right(2000).constData();
        EXPECT_TRUE(run->output.contains(entry.output)) << run->output.right(2000).constData();
    }
}
