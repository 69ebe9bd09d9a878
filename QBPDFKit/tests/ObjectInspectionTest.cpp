/*
 * Renders single PDF objects as indented text with attributes, and checks both the characters and
 * their colours and links. A helper builds a small document in memory, each test asks it for one
 * object by number, and qbpdf::attributedObject turns that object into text. The attributes are
 * then looked up at a position found by searching that text.
 */
#include "support/PdfBuilder.h"
#include "text/ObjectInspection.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectProtocol.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<QBPDFDocument> documentWithObjects()
{
    PdfBuilder pdf("\r\n");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    // The keys stand here as /Subtype, /Type, /Border, /A and are expected as /Type, /Subtype, /A,
    // /Border, so a listing in file order would fail. The backslash and r in the string are an
    // escape of two characters, which must not turn into a real line break in the listing.
    pdf.set(6, "<< /Subtype /Link /Type /Annot /Border [0 0 1] /A << /S /URI /URI (a\\rb) >> /Empty << >> /P 4 0 R >>");
    pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "0 g");
    return QBPDFDocument::initWithData(pdf.build());
}

} // namespace

TEST(ObjectInspection, DictionariesListTypeAndSubtypeFirstOneIndentedEntryALine)
{
    const auto document = documentWithObjects();
    ASSERT_TRUE(document);
    const qbpdf::AttributedString text = qbpdf::attributedObject(document->objectWithNumber(6, 0, true));
    EXPECT_EQ(text.string(), u"<<\r\n"
                             "   /Type /Annot\r\n"
                             "   /Subtype /Link\r\n"
                             "   /A <<\r\n"
                             "      /S /URI\r\n"
                             "      /URI (a\\rb)\r\n"
                             "   >>\r\n"
                             "   /Border [ 0 0 1 ]\r\n"
                             "   /Empty << >>\r\n"
                             "   /P 4 0 R\r\n"
                             ">>"_s);
    const qsizetype reference = text.string().indexOf(u"4 0 R"_s);
    const qbpdf::TextAttributes attributes = text.attributesAt(reference);
    EXPECT_EQ(attributes.foregroundColor, QColor(Qt::blue));
    // The link's path carries the number and generation of the reference, so 4 0 R gives /4/0.
    EXPECT_EQ(attributes.link, QUrl(u"pdfobject:///4/0"_s));
    EXPECT_FALSE(text.attributesAt(0).link);
}

TEST(ObjectInspection, StreamsShowTheirDecodedBytesInGreen)
{
    const auto document = documentWithObjects();
    ASSERT_TRUE(document);
    const qbpdf::AttributedString text = qbpdf::attributedObject(document->objectWithNumber(7, 0, true));
    EXPECT_EQ(text.string(), u"<<\r\n   /Type /XObject\r\n   /Subtype /Form\r\n   /BBox [ 0 0 1 1 ]\r\n   /Length 3\r\n>>"
                             "\r\nstream\r\n0 g\r\nendstream"_s);
    EXPECT_EQ(text.attributesAt(text.string().indexOf(u"0 g"_s)).foregroundColor, QColor::fromRgbF(0, 0.5, 0));
}
