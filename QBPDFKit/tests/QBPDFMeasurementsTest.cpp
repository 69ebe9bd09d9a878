/*
 * Checks how measured distances are turned into text from the viewports of a page. The viewport
 * holding the start point is chosen, its /X factor scales the distance, and the /D formats split
 * the result into units and a last fraction. The final test reads the same data through a page.
 */
#include <QBPDFKit/annotations/QBPDFMeasurements.h>
#include "support/ParseSupport.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<QBPDFMeasurements> measurements(const QByteArray &viewports)
{
    return QBPDFMeasurements::measurementsWithViewports(parseText(sharedBytes(viewports), QBPDFParseOptionInline));
}

// The /X factor is about 1/72, so 72 points make one foot; /D then takes whole feet and passes the
// rest on as inches, in sixteenths.
const QByteArray kFeetAndInches =
    "[<< /BBox [0 0 1000 1000] /Measure << /R (1 in = 1 ft) /X [<< /U (ft) /C 0.0138889 >>]"
    " /D [<< /U (ft) /C 1 >> << /U (in) /C 12 /F /F /D 16 >>] >> >>]";

}

TEST(QBPDFMeasurements, FeetInchesAndAFractionOfAnInch)
{
    // 999 × 0.0138889 is about 13.875 ft. The 0.875 left is 10.5 in, and the half inch is 8/16,
    // reduced to 1/2.
    EXPECT_EQ(measurements(kFeetAndInches)->distanceStringFrom(QPointF(0, 0), QPointF(999, 0)), u"13 ft 10 1/2 in "_s);
}

TEST(QBPDFMeasurements, DistanceTexts)
{
    struct Case
    {
        const char *name;
        QByteArray measure;
        double distance;
        QString text;
    };
    // With 100 as the denominator, 0.05 becomes 5 and is padded to 05, while 0.996 becomes 99.6,
    // rounds to 100 and carries into 3.00. With quarters, 0.1 is 0.4 of a step and rounds to
    // nothing.
    const Case cases[] = {
        {"no X answers the scale", "<< /R (1:100) >>", 10, u"1:100"_s},
        {"without D the factor of X applies once", "<< /X [<< /U (in) /C 0.0138889 >>] >>", 144, u"2 in "_s},
        {"a whole unit stops", "<< /X [<< /U (in) /C 0.0138889 >>] /D [<< /U (in) /C 1 >> << /U (pt) /C 72 >>] >>", 72,
         u"1 in "_s},
        {"decimals keep their places", "<< /X [<< /U (m) /C 1 >>] /D [<< /U (m) /C 1 /F /D /D 100 >>] >>", 2.05, u"2.05 m "_s},
        {"a rounded remainder carries", "<< /X [<< /U (m) /C 1 >>] /D [<< /U (m) /C 1 /F /D /D 100 >>] >>", 2.996, u"3.00 m "_s},
        {"less than one step writes no fraction", "<< /X [<< /U (in) /C 1 /F /F /D 4 >>] >>", 3.1, u"3 in "_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto found = measurements("[<< /BBox [0 0 500 500] /Measure " + test.measure + " >>]");
        EXPECT_EQ(found->distanceStringFrom(QPointF(0, 0), QPointF(test.distance, 0)), test.text);
    }
}

TEST(QBPDFMeasurements, TheLastViewportHoldingTheStartPointWins)
{
    const auto found = measurements("[<< /BBox [0 0 100 100] /Measure << /R (A) >> >> << /BBox [50 50 200 200] /Measure << /R (B) >> >>]");
    // The point (60, 60) lies in both boxes and the later one wins. The end point plays no part,
    // as it is outside the second box.
    EXPECT_EQ(found->distanceStringFrom(QPointF(60, 60), QPointF(0, 0)), u"B"_s);
    EXPECT_EQ(found->distanceStringFrom(QPointF(10, 10), QPointF(0, 0)), u"A"_s);
    // The point is the upper corner of the second box, so the upper edges do not belong to a
    // viewport.
    EXPECT_TRUE(found->distanceStringFrom(QPointF(200, 200), QPointF(0, 0)).isNull());
}

TEST(QBPDFMeasurements, APageReadsItsViewportsOnFirstRequest)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /VP " + kFeetAndInches + " >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    const auto page = document->pages().first();
    const auto first = page->measurements();
    ASSERT_TRUE(first);
    // The same pointer shows that the result is kept after the first request.
    EXPECT_EQ(first, page->measurements());
    EXPECT_EQ(first->distanceStringFrom(QPointF(0, 0), QPointF(999, 0)), u"13 ft 10 1/2 in "_s);
    // A page without /VP gives null.
    EXPECT_FALSE(document->pages().at(1)->measurements());
    // A replaced page dictionary is read again.
    page->setPageDictionary(page->pageDictionary());
    // Setting even the same dictionary drops the kept result. The variable first still holds the
    // old object, so the new one cannot share its address.
    EXPECT_NE(page->measurements(), first);
}
