#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include "codecs/QBPDFZlib.h"
#include "objects/ObjectStreamText.h"

#include <gtest/gtest.h>

using qbpdf::ObjectStreamText;

namespace {
// Text of `size` bytes that differs from that of any other call.
QByteArray textOfSize(qsizetype size)
{
    static int calls = 0;
    const QByteArray line = "(text " + QByteArray::number(++calls) + ")\n";
    return line.repeated(size / line.size() + 1).left(size);
}

// Decodes enough other texts that the cache of recent ones holds none decoded before.
void decodeOthers()
{
    std::vector<std::shared_ptr<ObjectStreamText>> others;
    for (quint64 decoded = 0; decoded <= 2 * ObjectStreamText::kCacheBytes; decoded += ObjectStreamText::kKeptBytes) {
        others.push_back(ObjectStreamText::of(QBPDFMakeStreamByDeflating(textOfSize(qsizetype(ObjectStreamText::kKeptBytes)))));
        others.back()->bytes();
    }
}

// A file whose object stream 2 holds a dictionary with a nested array and dictionary.
QByteArray fileWithObjectStream()
{
    const QByteArray member = "<< /Type /Catalog /A [1 2 3] /B << /C (deep) >> >>";
    const QByteArray header = "1 0 ";
    const QByteArray data = qbpdf::deflateData(header + member);
    QByteArray file = "%PDF-1.7\n";
    const qsizetype streamOffset = file.size();
    file += "2 0 obj\n<< /Type /ObjStm /Filter /FlateDecode /N 1 /First " + QByteArray::number(header.size()) + " /Length "
            + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    QByteArray rows;
    const auto row = [&rows](char type, quint32 second, quint8 third) {
        rows += type;
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += char(second >> shift);
        rows += char(third);
    };
    const qsizetype xref = file.size();
    row(2, 2, 0);
    row(1, quint32(streamOffset), 0);
    row(1, quint32(xref), 0);
    file += "3 0 obj\n<< /Type /XRef /W [1 4 1] /Index [1 3] /Size 4 /Root 1 0 R /Length " + QByteArray::number(rows.size())
            + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}
} // namespace

// The text is held only by those who read it, and by the cache of recent ones: once both let
// it go, reading it through its handle decodes the stream again.
TEST(ObjectStreamText, TextLetGoIsDecodedAgainThroughItsHandle)
{
    const QByteArray plain = textOfSize(300 * 1024);
    const auto text = ObjectStreamText::of(QBPDFMakeStreamByDeflating(plain));
    QBPDFSharedBytes bytes = text->bytes();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, plain);
    const QBPDFSharedBytes handle = text->handle();
    EXPECT_TRUE(handle->isEmpty()) << "a handle holds no text";
    EXPECT_EQ(ObjectStreamText::handleOf(bytes), handle);
    EXPECT_EQ(ObjectStreamText::bytesOf(handle), bytes) << "held bytes are not decoded again";
    // Bytes of no object stream stand for themselves.
    const auto other = std::make_shared<const QByteArray>(plain);
    EXPECT_EQ(ObjectStreamText::handleOf(other), other);
    EXPECT_EQ(ObjectStreamText::bytesOf(other), other);

    const std::weak_ptr<const QByteArray> watched = bytes;
    bytes.reset();
    EXPECT_FALSE(watched.expired()) << "kept by the cache of recent texts";
    decodeOthers();
    EXPECT_TRUE(watched.expired());
    const QBPDFSharedBytes again = ObjectStreamText::bytesOf(handle);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, plain);
}

// Decoding a large text for each object read from it would cost more than keeping it.
TEST(ObjectStreamText, LargeTextStaysForAsLongAsItsHandle)
{
    const auto text = ObjectStreamText::of(QBPDFMakeStreamByDeflating(textOfSize(qsizetype(ObjectStreamText::kKeptBytes) + 1)));
    const std::weak_ptr<const QByteArray> watched = text->bytes();
    decodeOthers();
    EXPECT_FALSE(watched.expired());
}

// Objects read from an object stream, and elements that wait to be parsed, hold the text's
// handle: they parse once the decoded bytes are gone.
TEST(ObjectStreamText, ObjectsParseAfterTheirStreamTextWasLetGo)
{
    auto document = QBPDFDocument::create();
    document->setDataRepresentation(std::make_shared<const QByteArray>(fileWithObjectStream()));
    ASSERT_TRUE(document->workTrailer());
    const QBPDFObjectPtr object = document->objectWithNumber(1, 0, true);
    ASSERT_TRUE(object);
    const auto dictionary = object->asDictionary();
    ASSERT_TRUE(dictionary);
    const QBPDFObjectPtr array = dictionary->storedObject(QStringLiteral("A"));
    const QBPDFObjectPtr nested = dictionary->storedObject(QStringLiteral("B"));
    ASSERT_TRUE(array && nested);
    decodeOthers();
    const QBPDFArrayList elements = array->arrayValue();
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements.at(2)->longLongValue(), 3);
    EXPECT_EQ(nested->asDictionary()->object(QStringLiteral("C"))->directObject(), "(deep)");
}
