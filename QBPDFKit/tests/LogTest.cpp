/*
 * Checks that a logged line reaches the capture word for word, and that an exception caught as its
 * base class still gives the thrown type's name and the reason text.
 */
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(Log, LinesReachTheMessageHandlerVerbatim)
{
    LogCapture capture;
    qbpdf::logLine(QStringLiteral("Unable to parse array element at index: 3"));
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Unable to parse array element at index: 3")});
}

TEST(NamedException, CarriesNameAndReason)
{
    try {
        throw qbpdf::FolvexParseFailure(QStringLiteral("Array must start with '['."));
    } catch (const qbpdf::NamedException &e) {
        EXPECT_STREQ(e.name(), "FolvexParseFailure");
        EXPECT_EQ(e.reason(), QStringLiteral("Array must start with '['."));
    }
}
