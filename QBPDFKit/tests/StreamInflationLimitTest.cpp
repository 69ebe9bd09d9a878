#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "objects/StreamInflationLimit.h"
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QBPDFObjectDictionary> dictionary(const QByteArray &text)
{
    return std::static_pointer_cast<QBPDFObjectDictionary>(parseText(sharedBytes(text), QBPDFParseOptionInline)->resolvedObject());
}

}

// A cross-reference stream is expected to inflate to its rows, one predictor byte each where a
// PNG predictor is named; an image to its samples, which also bound it.
TEST(StreamInflationLimit, CrossReferenceStreamsAndImagesAreSizedByTheirDictionaries)
{
    const struct
    {
        QByteArray text;
        qsizetype expected;
    } cases[] = {
        {"<< /Type /XRef /W [1 3 1] /Size 10 /DecodeParms << /Predictor 12 /Columns 5 >> >>", 60},
        {"<< /Type /XRef /W [1 3 1] /Size 99 /Index [0 3 10 2] /DecodeParms << /Predictor 12 /Columns 5 >> >>", 30},
        {"<< /Type /XRef /W [1 2 1] /Size 10 >>", 40},
        {"<< /Type /XRef /Size 10 >>", 0},
        {"<< /Type /XRef /W [1 2 1] /Size -5 >>", 0},
        {"<< /Subtype /Image /Width 10 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(qbpdf::inflationLimitFor(*dictionary(c.text)).expectedBytes, c.expected);
    }
    const qbpdf::InflationLimit image = qbpdf::inflationLimitFor(*dictionary(cases[5].text));
    EXPECT_EQ(image.bytes, 4 * (10 * 3 + 1));
    EXPECT_TRUE(image.keepsWhatFits);
}
