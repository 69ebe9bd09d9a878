/*
 * Checks that a redraw in a helper process returns a PDF, and that a timeout or unusable input
 * returns nothing and logs why.
 */
#include "platform/RedrawProcess.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(RedrawProcess, TheHelperDrawsWithinItsLimitsAndIsStoppedBeyondThem)
{
    const QByteArray pdf = PdfBuilder::withPages(2).build();
    EXPECT_TRUE(qbpdf::redrawInHelperProcess(pdf).startsWith("%PDF-"));

    LogCapture log;
    // The same document was drawn above under the default limits, so only the one millisecond can
    // stop it.
    EXPECT_TRUE(qbpdf::redrawInHelperProcess(pdf, {1ms}).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("The redraw of the document failed: it did not finish in time")))
        << qPrintable(log.lines().join(u'\n'));

    log.clear();
    EXPECT_TRUE(qbpdf::redrawInHelperProcess("not a pdf").isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("The redraw of the document failed: it found no page to draw")));
}
