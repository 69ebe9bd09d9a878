/*
 * Pins the bytes that content stream elements write and the links they form once they sit in a
 * structure. Small builders make operands, text blobs and structures, which go into the element
 * factories; dataForStream then turns an element back into operands followed by its operator, and
 * writes the child structure in place where a block holds one. Further tests cover recognising
 * artifacts, mapping integers to text operations, binding payloads to nodes, and replacing the
 * data of a form while its dictionary stays.
 */
#include <QBPDFKit/content/QBPDFArtifactType.h>
#include <QBPDFKit/graphics/NodeRef.h>
#include <QBPDFKit/content/QBPDFContentPath.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "support/LogCapture.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Element = QBPDFStreamElement;

namespace {

// The real keeps the spelling it was parsed from, which is why 0.50 is written as 0.50 and .5 as
// .5 in the cases below. Matrices are given as doubles and are formatted afresh instead.
std::shared_ptr<QBPDFObjectReal> real(const char *text)
{
    return QBPDFObjectReal::realWithPtr(QByteArrayView(text), nullptr);
}

std::shared_ptr<QBPDFObjectName> name(const QString &text)
{
    return QBPDFMakeName(text);
}

// Builds an array whose entries keep their spelling, for operators that take a run of numbers or
// an array operand.
std::shared_ptr<QBPDFObjectArray> numbers(std::initializer_list<const char *> texts)
{
    QBPDFArrayList elements;
    for (const char *text : texts)
        elements.append(real(text));
    return QBPDFMakeArray(elements);
}

// Type is given first here, but the dictionary is written with Subtype before Type, so expected
// bytes must follow the order of the keys and not the order of insertion.
std::shared_ptr<QBPDFObjectDictionary> artifactProperties(const QString &subtype)
{
    return QBPDFMakeDictionary({{u"Type"_s, name(u"Pagination"_s)}, {u"Subtype"_s, name(subtype)}});
}

std::shared_ptr<QBPDFStreamStructure> structureOf(std::initializer_list<Element> elements)
{
    const auto structure = QBPDFStreamStructure::create();
    for (const Element &element : elements)
        structure->append(element);
    return structure;
}

// The range is a start and a length within the decoded content. It should cover the operands
// without the operator, because the element writes the operator itself.
std::shared_ptr<QBPDFTextBlob> blobOver(const QByteArray &content, qbpdf::Range range)
{
    return QBPDFTextBlob::textBlobAt({}, 0, 0, {}, QBPDFObjectStream::streamByDeflatingData(content), range, u"x"_s);
}

}

TEST(QBPDFStreamElementTest, EveryKindWritesItsOperator)
{
    // No XObject is needed to write an image: the Do operator takes just the resource name set on
    // the next line.
    const auto image = QBPDFImage::imageWithXObject(nullptr);
    image->setName(u"Im0"_s);
    // The 22 bytes run from the opening to the closing bracket and stop before the space and TJ.
    // The same blob can therefore be written with TJ, ' or \", depending on the text operation
    // passed with it.
    const auto blob = blobOver("[(Hello) -500 (World)] TJ", {0, 22});
    // Cases worth knowing before changing the writer: matrix numbers are rounded to six decimals,
    // so 0.1234567 gives 0.123457, and -0.0000004 and -0.0 both give a plain 0. Raw data gets a
    // closing line feed, without which a trailing comment would swallow the next operator.
    // Operands that are empty still leave their separating space, as in \" sc\". When a marked
    // sequence has both inline properties and a properties name, the name is written. An empty
    // child leaves two spaces, as in \"BMC  EMC\".
    const struct
    {
        Element element;
        // Compared byte for byte, including doubled spaces and the missing space before >>.
        QByteArray written;
    } cases[] = {
        {Element::data("0 0 m % note"), "0 0 m % note\n"},
        {Element::path(std::make_shared<QBPDFContentPath>(QPainterPath(), "0 0 m 1 1 l S")), "0 0 m 1 1 l S"},
        {Element::showText(QBPDFStreamTextOperation::showArray, blob), "[(Hello) -500 (World)] TJ"},
        {Element::showText(QBPDFStreamTextOperation::singleQuote, blob), "[(Hello) -500 (World)] '"},
        {Element::showText(QBPDFStreamTextOperation::doubleQuote, blob), "[(Hello) -500 (World)] \""},
        {Element::doX(u"Fm0"_s, QBPDFStreamStructure::create()), "/Fm0 Do"},
        {Element::image(image), "/Im0 Do"},
        {Element::cm(QTransform(1, 0, 0, 1, 72.5, -10)), "1 0 0 1 72.5 -10 cm"},
        {Element::cm(QTransform(0.1234567, 0, 0, 100, -0.0000004, -0.0)), "0.123457 0 0 100 0 0 cm"},
        {Element::textMatrix(QTransform(12, 0, 0, 12, 0.5, 700)), "12 0 0 12 0.5 700 Tm"},
        {Element::charSpacing(real("0.50")), "0.50 Tc"},
        {Element::wordSpacing(real("3")), "3 Tw"},
        {Element::hScale(real("90")), "90 Tz"},
        {Element::leading(real("14.4")), "14.4 TL"},
        {Element::font(name(u"F1"_s), real("12")), "/F1 12 Tf"},
        {Element::textRenderMode(3), "3 Tr"},
        {Element::textRise(real("-2")), "-2 Ts"},
        {Element::td(real("10"), real("-14")), "10 -14 Td"},
        {Element::tD(real("0"), real(".5")), "0 .5 TD"},
        {Element::lineWidth(real("2")), "2 w"},
        {Element::lineCap(1), "1 J"},
        {Element::lineJoin(-2), "-2 j"},
        {Element::miterLimit(real("10")), "10 M"},
        {Element::dashPattern(numbers({"3", "1"}), real("0")), "[ 3 1 ] 0 d"},
        {Element::renderIntent(name(u"Perceptual"_s)), "/Perceptual ri"},
        {Element::flatness(real("1")), "1 i"},
        {Element::gs(name(u"GS0"_s)), "/GS0 gs"},
        {Element::colorSpace(name(u"CS0"_s), true), "/CS0 CS"},
        {Element::colorSpace(name(u"CS0"_s), false), "/CS0 cs"},
        {Element::sc(numbers({"0.1", "0.2"}), true), "0.1 0.2 SC"},
        {Element::sc(QBPDFMakeArray({}), false), " sc"},
        {Element::scn(QBPDFMakeArray({real("1"), name(u"P0"_s)}), false), "1 /P0 scn"},
        {Element::scn(numbers({"1"}), true), "1 SCN"},
        {Element::shade(name(u"Sh0"_s)), "/Sh0 sh"},
        {Element::color(0, {real("0.5")}, false), "0.5 g"},
        {Element::color(0, {}, false), " g"},
        {Element::color(1, {real("1"), real("0"), real("0")}, true), "1 0 0 RG"},
        {Element::color(2, {real("0"), real("0"), real("0"), real("1")}, false), "0 0 0 1 k"},
        {Element::markedPoint(name(u"Tag"_s), nullptr, nullptr), "/Tag MP"},
        {Element::markedPoint(name(u"Tag"_s), artifactProperties(u"Header"_s), nullptr),
         "/Tag << /Subtype /Header /Type /Pagination>> DP"},
        {Element::markedPoint(name(u"Tag"_s), nullptr, name(u"P0"_s)), "/Tag /P0 DP"},
        {Element::markedSequence(name(u"Artifact"_s), nullptr, nullptr, QBPDFStreamStructure::create()),
         "/Artifact BMC  EMC"},
        {Element::markedSequence(name(u"OC"_s), artifactProperties(u"Header"_s), name(u"MC0"_s),
                                 structureOf({Element::noop()})),
         "/OC /MC0 BDC n EMC"},
        // A properties name that the resources do not define is kept.
        {Element::markedSequence(name(u"OC"_s), nullptr, name(u"MC1"_s), QBPDFStreamStructure::create()),
         "/OC /MC1 BDC  EMC"},
        {Element::substream(structureOf({Element::pushGS(), Element::substream(QBPDFStreamStructure::create()),
                                         Element::popGS(), Element::beginText(), Element::tStar(), Element::endText(),
                                         Element::noop(), Element::bx(), Element::ex()})),
         "q  Q BT T* ET n BX EX"},
        {Element::substream(QBPDFStreamStructure::create()), ""},
    };
    for (const auto &entry : cases) {
        // The entries have no label, so the expected bytes identify the one that failed.
        SCOPED_TRACE(entry.written.toStdString());
        EXPECT_EQ(entry.element.dataForStream(), entry.written);
    }
}

TEST(QBPDFStreamElementTest, ColorOutsideTheDeviceSpacesWritesNothing)
{
    // Has to exist before the element is written, since the message is logged during
    // dataForStream.
    LogCapture log;
    EXPECT_EQ(Element::color(7, {real("1")}, false).dataForStream(), "");
    EXPECT_EQ(log.lines(), QStringList{u"Incorrect colorspace 7 for color command"_s});
    // The element that writes nothing still takes its place in the join, so the two separators
    // around it leave \"n  n\" with two spaces.
    const auto structure = structureOf({Element::noop(), Element::color(7, {}, true), Element::noop()});
    EXPECT_EQ(structure->streamData(), "n  n");
}

// An artifact of a given subtype needs a marked sequence, the tag Artifact and an inline Subtype
// equal to the one asked for, with case respected in both names. The negative checks break one of
// these conditions at a time.
TEST(QBPDFStreamElementTest, ArtifactTest)
{
    const auto empty = QBPDFStreamStructure::create();
    EXPECT_TRUE(Element::markedSequence(name(u"Artifact"_s), artifactProperties(u"Watermark"_s), nullptr, empty)
                    .isArtifact(u"Watermark"_s));
    EXPECT_FALSE(Element::markedSequence(name(u"Artifact"_s), artifactProperties(u"Watermark"_s), nullptr, empty)
                     .isArtifact(u"watermark"_s));
    EXPECT_FALSE(Element::markedSequence(name(u"artifact"_s), artifactProperties(u"Header"_s), nullptr, empty)
                     .isArtifact(u"Header"_s));
    // Properties given by resource name alone carry no Subtype in the element, so there is nothing
    // to match.
    EXPECT_FALSE(Element::markedSequence(name(u"Artifact"_s), nullptr, name(u"P0"_s), empty).isArtifact(u"Header"_s));
    // An integer 1 must not match the text \"1\": the subtype is not converted from a number for
    // the comparison.
    const auto integerSubtype = QBPDFMakeDictionary({{u"Subtype"_s, QBPDFMakeInteger(1)}});
    EXPECT_FALSE(Element::markedSequence(name(u"Artifact"_s), integerSubtype, nullptr, empty).isArtifact(u"1"_s));
    // A marked point encloses no content and does not count, even with the right tag and
    // properties.
    EXPECT_FALSE(Element::markedPoint(name(u"Artifact"_s), artifactProperties(u"Header"_s), nullptr).isArtifact(u"Header"_s));

    // A background artifact has no entries at all, whereas a pagination artifact carries both its
    // type and its subtype.
    EXPECT_TRUE(QBPDFArtifactType::ofKind(QBPDFArtifactType::Kind::background).properties().isEmpty());
    const auto properties =
        QBPDFArtifactType::pagination(QBPDFArtifactType::PaginationSubtype::watermark).properties();
    EXPECT_EQ(properties.keys(), (QStringList{u"Subtype"_s, u"Type"_s}));
    EXPECT_EQ(properties.value(u"Subtype"_s)->stringValue(), u"Watermark"_s);
    EXPECT_EQ(properties.value(u"Type"_s)->stringValue(), u"Pagination"_s);
}

// Integers without an operation, here 4 and -1, give an empty result instead of being clamped to a
// neighbour.
TEST(QBPDFStreamElementTest, TextOperationFromInteger)
{
    EXPECT_EQ(qbpdf::streamTextOperationFromInteger(3), QBPDFStreamTextOperation::showArray);
    EXPECT_EQ(qbpdf::streamTextOperationFromInteger(0), QBPDFStreamTextOperation::singleQuote);
    EXPECT_FALSE(qbpdf::streamTextOperationFromInteger(4));
    EXPECT_FALSE(qbpdf::streamTextOperationFromInteger(-1));
}

// Appending an element also tells its payload which node holds it, so code that has just the path,
// blob, image or child structure can find its place in the content.
TEST(QBPDFStreamElementTest, NodesAreBoundToTheirPayloads)
{
    const auto structure = QBPDFStreamStructure::create();
    const auto path = std::make_shared<QBPDFContentPath>(QPainterPath(), "0 0 m S");
    const auto blob = blobOver("(a) Tj", {0, 3});
    const auto image = QBPDFImage::imageWithXObject(nullptr);
    const auto child = QBPDFStreamStructure::create();
    // append returns the new node, which is kept to compare with the link stored in the payload.
    const auto pathNode = structure->append(Element::path(path));
    const auto blobNode = structure->append(Element::showText(QBPDFStreamTextOperation::showString, blob));
    const auto imageNode = structure->append(Element::image(image));
    const auto formNode = structure->append(Element::doX(u"Fm0"_s, child));
    EXPECT_EQ(path->node(), pathNode);
    EXPECT_EQ(blob->nodeRef()->node(), blobNode);
    EXPECT_EQ(image->node()->node(), imageNode);
    EXPECT_EQ(child->node(), formNode);

    // Translating by 5 does not rewrite the operators the path was created with: a new element
    // over the same path still gives the original bytes.
    path->applyTransform(QTransform::fromTranslate(5, 0));
    EXPECT_EQ(Element::path(path).dataForStream(), "0 0 m S");
}

// Replacing the data of a stream must leave unrelated dictionary entries alone, while Filter and
// Length have to describe the new bytes.
TEST(QBPDFStreamElementTest, UpdatingAFormKeepsItsEntries)
{
    const auto bbox = QBPDFMakeArray({real("0"), real("0"), real("10"), real("10")});
    const auto form = QBPDFObjectStream::streamByDeflatingData("0 g");
    form->setObject(u"BBox"_s, bbox);
    form->setObject(u"Subtype"_s, name(u"Form"_s));
    form->updateWithData("q 1 g Q");
    EXPECT_EQ(form->decodedData()->data(), "q 1 g Q");
    // Comparing the direct objects shows that the box is still the same object and was not
    // rebuilt.
    EXPECT_EQ(form->object(u"BBox"_s)->directObject(), bbox->directObject());
    EXPECT_EQ(form->object(u"Filter"_s)->stringValue(), u"FlateDecode"_s);
    // Length counts the stored, compressed bytes and not the seven bytes of decoded text.
    EXPECT_EQ(form->object(u"Length"_s)->longLongValue(), form->storedBytes().size());
}
