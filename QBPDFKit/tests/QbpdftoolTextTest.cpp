#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

TEST(QbpdftoolText, PagesInReadingOrderSeparatedByFormFeeds)
{
    const QByteArray pdf = PdfBuilder::withPages({{300, 300, "BT /F1 12 Tf 10 50 Td (two) Tj 0 100 Td (one) Tj ET"},
                                                  {300, 300, "BT /F1 12 Tf 10 50 Td (three) Tj ET"},
                                                  {300, 300, ""}})
                               .build();
    const struct
    {
        QStringList options;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {{}, 0, "one\ntwo\n\fthree\n\f"},
        {{"--page", "2"}, 0, "three\n"},
        {{"--first", "2", "--last", "9"}, 0, "three\n\f"},
        {{"--last", "1"}, 0, "one\ntwo\n"},
        {{"--first", "4"}, 1, "in.pdf: the document has no page 4"},
        {{"--page", "0"}, 2, "--page must be a page number from 1"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.options.join(u' ').toStdString());
        const auto run = runTool(QStringLiteral(QBPDFTOOL_PATH), QStringList{"text", "{in}"} + entry.options, pdf);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, entry.exitCode) << run->output.constData();
        EXPECT_TRUE(run->output.contains(entry.output)) << run->output.constData();
    }
}
