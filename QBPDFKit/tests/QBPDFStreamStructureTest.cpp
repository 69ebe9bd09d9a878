/*
 * Builds content structures the way a parser would, one step per recognised operator, and checks
 * what they write back. Bytes that no step covers are kept as raw data, and q, BT and marked
 * content open nested structures that the matching close folds into their parent. Later tests edit
 * the built trees and check that modification flags, cached values and the bytes kept from an
 * earlier write stay in line with the change. The last one repeats building, writing and freeing
 * at a depth that rules out recursion.
 */
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include "support/ContentBuilding.h"
#include "support/LogCapture.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = QBPDFStreamElement::Kind;

namespace {

std::shared_ptr<QBPDFObjectReal> real(const char *text)
{
    return QBPDFObjectReal::realWithPtr(QByteArrayView(text), nullptr);
}

// Lists one level; nested structures show up as a single substream or marked sequence and are not
// entered.
QList<Kind> kindsOf(const std::shared_ptr<QBPDFStreamStructure> &structure)
{
    QList<Kind> kinds;
    for (const auto &node : structure->elements()->nodes())
        kinds.append(node->element().kind());
    return kinds;
}

// The index counts from zero and must be within the list, and the node there must hold a child
// structure, since the walk makes no check of its own.
std::shared_ptr<QBPDFStreamStructure> childAt(const std::shared_ptr<QBPDFStreamStructure> &structure, int index)
{
    auto node = structure->elements()->head();
    for (int i = 0; i < index; ++i)
        node = node->next();
    return node->element().childStructure();
}

// A step pairs the operator as spelled in the content with the call that adds its element. Text
// and transform are given separately, so the content can say 1.0 or 72.50 while the element gets
// plain numbers.
ContentStep cmStep(QByteArray text, QTransform transform)
{
    return {text, [transform](QBPDFStreamStructure &s) { s.addWithTransform(transform); }};
}

ContentStep gsStep(QByteArray text, QString name)
{
    return {text, [name](QBPDFStreamStructure &s) { s.addWithGs(QBPDFMakeName(name)); }};
}

// Colour space 0 is device grey, written as g. The step stores the pointer and reads it when it
// runs, so level must still be alive then; string literals are.
ContentStep grayStep(QByteArray text, const char *level)
{
    return {text, [level](QBPDFStreamStructure &s) { s.addWithColorSpace(QBPDFColorSpace(0), {real(level)}, false); }};
}

ContentStep fontStep(QByteArray text)
{
    return {text, [](QBPDFStreamStructure &s) { s.addWithFont(QBPDFMakeName(u"F1"_s), real("12")); }};
}

// An empty propertiesName is turned into a null name, so the sequence is then written with its
// inline properties, or as BMC if it has none.
ContentStep markedStep(QByteArray text, QString tag, std::shared_ptr<QBPDFObjectDictionary> properties = nullptr,
                       QString propertiesName = {})
{
    return {text, [=](QBPDFStreamStructure &s) {
                s.startMarkedSequenceWithName(QBPDFMakeName(tag), properties,
                                              propertiesName.isEmpty() ? nullptr : QBPDFMakeName(propertiesName));
            }};
}

// A Tj whose blob covers the operands in `content`, the decoded data of a stream.
ContentStep showStep(const std::shared_ptr<QBPDFObjectStream> &stream, const QByteArray &content, QByteArray operands,
                     QByteArray operatorText)
{
    // Takes the first occurrence, so the operands and operator together should appear once in the
    // content. In \"/P0 scn(x)Tj\" the match starts at 7.
    const qsizetype at = content.indexOf(operands + operatorText);
    return {operands + operatorText, [=](QBPDFStreamStructure &s) {
                // The range ends before the operator: for \"(x)Tj\" it is {7, 3}. The element
                // supplies Tj when it is written.
                auto blob = QBPDFTextBlob::textBlobAt({}, 0, 0, {}, stream, {at, operands.size()}, u"x"_s);
                s.addWithTextOperation(QBPDFStreamTextOperation::showString, blob);
            }};
}

// One case: the content, the steps that recognise part of it, and the exact bytes expected from
// writing the result.
struct RoundTrip
{
    const char *name;
    QByteArray content;
    // Listed in the order of the content. What lies between them is left to become raw data.
    std::vector<ContentStep> steps;
    // May differ from content in white space, number spelling and added closing operators.
    QByteArray written;
};

}

TEST(QBPDFStreamStructureTest, HandMadeContentIsWrittenBackRenderingTheSame)
{
    const QByteArray showContent = "/P0 scn(x)Tj";
    const auto showStream = QBPDFObjectStream::streamByDeflatingData(showContent);
    // Matches the inline dictionary spelled in the /Span case, because the step passes the parsed
    // object and not its text.
    const auto inlineDictionary =
        QBPDFMakeDictionary({{u"ActualText"_s, QBPDFMakeString(u"x"_s)}, {u"MCID"_s, QBPDFMakeInteger(3)}});
    // A raw run keeps its leading white space and ends in a line feed: \" 0 0 Td \" becomes \" 0 0
    // Td\\n\", and a run that stops at the operator's last letter gains one. Runs of white space
    // alone are dropped. Open blocks are closed at the end, so \"q 0 g q 1 g\" gains \"Q Q\",
    // while an EMC with nothing open disappears. The image case adds '\\0' to a byte array because
    // a C string would end there, and its pop step includes the space before Q.
    const std::vector<RoundTrip> cases = {
        {"identity cm inside q", "q 1 0 0 1 0 0 cm Q", {pushStep(), cmStep("1 0 0 1 0 0 cm", {}), popStep()},
         "q 1 0 0 1 0 0 cm Q"},
        {"matrix numbers trimmed", "q 1.0 0 0 1.000 72.50 -10 cm Q",
         {pushStep(), cmStep("1.0 0 0 1.000 72.50 -10 cm", QTransform(1, 0, 0, 1, 72.5, -10)), popStep()},
         "q 1 0 0 1 72.5 -10 cm Q"},
        {"unmodelled runs kept verbatim", "0 0 m 10 10 l S\r\nq 0.50 g Q",
         {pushStep(), grayStep("0.50 g", "0.50"), popStep()}, "0 0 m 10 10 l S\r\n q 0.50 g Q"},
        {"operator right before operands", "/P0 scn/GS0 gs", {gsStep("/GS0 gs", u"GS0"_s)}, "/P0 scn\n /GS0 gs"},
        {"operator right before a string", showContent, {showStep(showStream, showContent, "(x)", "Tj")},
         "/P0 scn\n (x) Tj"},
        {"final run keeps its last byte", "0 0 m 1 1 l S", {}, "0 0 m 1 1 l S\n"},
        {"white space only", " \n\t ", {}, ""},
        {"byte above 0x7F is content", "  \x80 ", {}, "  \x80\n"},
        {"comment closed by the line feed", "0 g % note (\nq Q", {grayStep("0 g", "0"), pushStep(), popStep()},
         "0 g  % note (\n q  Q"},
        {"text object", "BT /F1 12 Tf 0 0 Td ET", {beginTextStep(), fontStep("/F1 12 Tf"), endTextStep()},
         "BT /F1 12 Tf  0 0 Td\n ET"},
        {"unclosed text object", "BT /F1 12 Tf 0 0 Td", {beginTextStep(), fontStep("/F1 12 Tf")},
         "BT /F1 12 Tf  0 0 Td\n ET"},
        {"marked content", "/Artifact BMC q Q EMC", {markedStep("/Artifact BMC", u"Artifact"_s), pushStep(), popStep(),
                                                     endMarkedStep()},
         "/Artifact BMC q  Q EMC"},
        {"unclosed BDC keeps name and properties", "/OC /MC0 BDC 0 0 m",
         {markedStep("/OC /MC0 BDC", u"OC"_s, nullptr, u"MC0"_s)}, "/OC /MC0 BDC  0 0 m\n EMC"},
        {"inline properties", "/Span <</ActualText (x) /MCID 3>> BDC 0 0 m EMC",
         {markedStep("/Span <</ActualText (x) /MCID 3>> BDC", u"Span"_s, inlineDictionary), endMarkedStep()},
         "/Span << /ActualText (x) /MCID 3>> BDC  0 0 m\n EMC"},
        {"inline image kept whole", "q 8 0 0 8 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID "_ba + '\0' + "\n EI Q",
         {pushStep(), cmStep("8 0 0 8 0 0 cm", QTransform(8, 0, 0, 8, 0, 0)), popStep(" Q")},
         "q 8 0 0 8 0 0 cm  BI /W 2 /H 1 /BPC 8 /CS /G ID "_ba + '\0' + "\n EI\n Q"},
        {"two unclosed q", "q 0 g q 1 g", {pushStep(), grayStep("0 g", "0"), pushStep(), grayStep("1 g", "1")},
         "q 0 g q 1 g Q Q"},
        {"EMC with nothing open", "0 g EMC", {grayStep("0 g", "0"), endMarkedStep()}, "0 g"},
    };
    for (const RoundTrip &roundTrip : cases) {
        SCOPED_TRACE(roundTrip.name);
        const auto structure = buildStructure(roundTrip.content, roundTrip.steps);
        // Stops here on null, as the next lines dereference the structure.
        ASSERT_TRUE(structure);
        EXPECT_EQ(structure->streamData(), roundTrip.written);
        // Elements added while parsing do not count as changes, even where the output differs from
        // the input.
        EXPECT_FALSE(structure->modified());
    }
}

// q and Q stay in the parent with a substream between them. A marked sequence is one node that
// holds its content, so EMC has no node of its own.
TEST(QBPDFStreamStructureTest, BlocksBecomeNestedStructures)
{
    const auto structure =
        buildStructure("q 1 0 0 1 0 0 cm Q /OC /P BDC BT ET EMC",
                       {pushStep(), cmStep("1 0 0 1 0 0 cm", {}), popStep(), markedStep("/OC /P BDC", u"OC"_s, nullptr, u"P"_s),
                        beginTextStep(), endTextStep(), endMarkedStep()});
    EXPECT_EQ(kindsOf(structure), (QList<Kind>{Kind::pushGS, Kind::substream, Kind::popGS, Kind::markedSequence}));
    EXPECT_EQ(kindsOf(childAt(structure, 1)), QList<Kind>{Kind::cm});
    EXPECT_EQ(kindsOf(childAt(structure, 3)), (QList<Kind>{Kind::beginText, Kind::substream, Kind::endText}));
    // The child links back to the substream node that holds it, here the second node of the
    // parent.
    EXPECT_EQ(childAt(structure, 1)->node(), structure->elements()->head()->next());
}

// A Q without a q is kept and logged. The close still folds a level, which leaves an empty
// substream in front and so the leading space in the output.
TEST(QBPDFStreamStructureTest, UnbalancedClosingOperators)
{
    LogCapture log;
    const auto leadingQ = buildStructure("Q 0 g", {popStep(), grayStep("0 g", "0")});
    EXPECT_TRUE(log.contains(u"WARNING: Tried to end a substream that wasn't there in the stack"_s));
    EXPECT_EQ(kindsOf(leadingQ), (QList<Kind>{Kind::substream, Kind::popGS, Kind::color}));
    EXPECT_EQ(leadingQ->streamData(), " Q 0 g");

    // Every close takes the innermost level, so mis-nested blocks come back balanced.
    const auto misnested = buildStructure("/Tag BMC q 0 g EMC Q",
                                          {markedStep("/Tag BMC", u"Tag"_s), pushStep(), grayStep("0 g", "0"),
                                           endMarkedStep(), popStep()});
    EXPECT_EQ(misnested->streamData(), "q /Tag BMC 0 g EMC Q");
}

// The mark is where the next raw run starts, and adding a run does not move it. With the mark at
// 10 and the end at 20, both calls add the same ten bytes, so a parser has to set the mark again
// after an operator.
TEST(QBPDFStreamStructureTest, DataRunsAndTheMark)
{
    const auto structure = QBPDFStreamStructure::create();
    structure->setContentDataForParsingWithData("0123456789abcdefghij");
    structure->markDataStartAt(10);
    structure->addDataWithEndOffset(20);
    structure->addDataWithEndOffset(20);
    // Ends parsing and lets go of the buffer, which makes the later call do nothing.
    structure->finishedParsing();
    EXPECT_EQ(structure->streamData(), "abcdefghij\n abcdefghij\n");
    // Without a buffer nothing is appended.
    structure->addDataWithEndOffset(5);
    EXPECT_EQ(kindsOf(structure).size(), 2);
}

// A change marks the structure it was made in, not its parents; these learn of it through
// recursiveModified. Cached bounds and paths depend on nested content, so they have to be cleared
// all the way up.
TEST(QBPDFStreamStructureTest, ChangesAfterParsingMarkTheStructureAndClearCachesUpwards)
{
    const auto top = buildStructure("q q 0 g Q Q", {pushStep(), pushStep(), grayStep("0 g", "0"), popStep(), popStep()});
    const auto middle = childAt(top, 1);
    const auto inner = childAt(middle, 1);
    // Fills the caches on the three levels first, so that finding them empty later shows the
    // append cleared them.
    for (const auto &structure : {top, middle, inner}) {
        structure->setCachedBounds({0, 0, 1, 1});
        structure->setContentPathsCache({});
    }
    EXPECT_FALSE(top->recursiveModified());

    inner->append(QBPDFStreamElement::noop());
    EXPECT_TRUE(inner->modified());
    EXPECT_FALSE(top->modified());
    EXPECT_TRUE(top->recursiveModified());
    for (const auto &structure : {top, middle, inner}) {
        EXPECT_FALSE(structure->cachedBounds());
        EXPECT_FALSE(structure->contentPathsCache());
    }
}

namespace {

// The tree written afresh, element by element, with nothing kept from an earlier write.
QByteArray writtenAfresh(const std::shared_ptr<QBPDFStreamStructure> &structure)
{
    // Joins with one space, the same separator streamData uses, so the two results can be compared
    // byte for byte.
    QByteArrayList parts;
    for (const auto &node : structure->elements()->nodes())
        parts.append(node->element().dataForStream());
    return parts.join(' ');
}

}

TEST(QBPDFStreamStructureTest, AWriteAfterAChangeBelowWritesTheChange)
{
    // Each change reaches a nested list or node directly, as edits and their undo do, after a
    // write that kept the nested structures' bytes.
    const auto structure = buildStructure(
        "q 0 g Q /Tag BMC q 1 0 0 1 0 0 cm 0 g Q EMC q q 0 g Q Q",
        {pushStep(), grayStep("0 g", "0"), popStep(), markedStep("/Tag BMC", u"Tag"_s), pushStep(),
         cmStep("1 0 0 1 0 0 cm", {}), grayStep("0 g", "0"), popStep(), endMarkedStep(), pushStep(), pushStep(),
         grayStep("0 g", "0"), popStep(), popStep()});
    // The top level is q, substream, Q, marked sequence, q, substream, Q. Index 3 is the marked
    // content and index 5 the second q block; index 1 inside either is the block within it.
    const auto markedBlock = childAt(childAt(structure, 3), 1);
    const auto innermost = childAt(childAt(structure, 5), 1);
    const auto cm = markedBlock->elements()->head();
    const auto gray = innermost->elements()->head();
    // The order matters: the changes build on one another, and gray can be put back because the
    // entry before it removed it. They bypass the structure's own methods, so the list and node
    // must themselves discard the kept bytes of the structures above.
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"a node appended", [&] { childAt(structure, 1)->elements()->append(QBPDFStreamElement::noop()); }},
        {"a matrix set", [&] { cm->setMatrix(QTransform::fromTranslate(5, 7)); }},
        {"a node removed", [&] { innermost->elements()->remove(gray); }},
        {"a node put back", [&] { innermost->elements()->insertBack(gray); }},
        {"a node inserted", [&] { markedBlock->elements()->insert(QBPDFStreamElement::tStar(), cm); }},
        {"a node appended sharing", [&] { innermost->elements()->appendSharing(QBPDFStreamElement::bx()); }},
    };
    // This first write is needed to fill the kept bytes; without it there would be nothing stale
    // to detect.
    QByteArray before = structure->streamData();
    EXPECT_EQ(before, writtenAfresh(structure));
    for (const auto &[name, change] : changes) {
        change();
        const QByteArray after = structure->streamData();
        // Guards against a change that has no visible effect, which would make the next comparison
        // prove nothing.
        EXPECT_NE(after, before) << name;
        EXPECT_EQ(after, writtenAfresh(structure)) << name;
        // Written again unchanged, the kept bytes give the same.
        EXPECT_EQ(structure->streamData(), after) << name;
        before = after;
    }
    // The sum of the changes: n in the first block, the matrix moved to 5 7 with T* after it, and
    // BX at the end. Removing and restoring the grey cancel out.
    EXPECT_EQ(before, "q 0 g n Q /Tag BMC q 1 0 0 1 5 7 cm T* 0 g Q EMC q q 0 g BX Q Q");
}

// prepend writes the elements in the order given, but the returned list starts with the last of
// them.
TEST(QBPDFStreamStructureTest, PrependAndInsertKeepTheGivenOrder)
{
    const auto structure = QBPDFStreamStructure::create();
    structure->append(QBPDFStreamElement::noop());
    const auto nodes = structure->prepend({QBPDFStreamElement::pushGS(), QBPDFStreamElement::tStar(),
                                           QBPDFStreamElement::popGS()});
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes.first()->element().kind(), Kind::popGS);
    EXPECT_EQ(structure->streamData(), "q T* Q n");

    // Inserts after nodes.first(), which is the Q, so BX and EX land between Q and n in the order
    // given.
    structure->insert({QBPDFStreamElement::bx(), QBPDFStreamElement::ex()}, nodes.first(), structure->elements());
    EXPECT_EQ(structure->streamData(), "q T* Q BX EX n");
    EXPECT_TRUE(structure->prepend({}).isEmpty());
}

// An unusable structure turns down edits with a null node or an empty list and stays unmodified,
// yet it can still be written.
TEST(QBPDFStreamStructureTest, UnusableStructureRefusesEdits)
{
    const auto structure = buildStructure("q 0 g Q", {pushStep(), grayStep("0 g", "0"), popStep()});
    structure->markUnusable();
    // Created after the structure is built and marked, so that messages from those steps are not
    // captured.
    LogCapture log;
    EXPECT_FALSE(structure->append(QBPDFStreamElement::noop()));
    EXPECT_TRUE(structure->prepend({QBPDFStreamElement::noop()}).isEmpty());
    EXPECT_TRUE(structure->isUnusable());
    EXPECT_FALSE(structure->modified());
    EXPECT_EQ(structure->streamData(), "q 0 g Q");
    EXPECT_FALSE(log.lines().isEmpty());
}

// At 100000 levels, one stack frame or more per level would risk overflowing the stack, so
// building, writing, walking and freeing have to use loops.
TEST(QBPDFStreamStructureTest, DeepNestingIsBuiltWrittenAndFreedWithoutRecursion)
{
    constexpr int depth = 100000;
    QByteArray content;
    content.reserve(depth * 4);
    for (int i = 0; i < depth; ++i)
        content += "q ";
    for (int i = 0; i < depth; ++i)
        content += "Q ";
    auto structure = QBPDFStreamStructure::create();
    structure->setContentDataForParsingWithData(content);
    for (int i = 0; i < 2 * depth; ++i) {
        // The calls a parser would make for q and Q are made directly, without steps to search for
        // in the content.
        i < depth ? structure->pushStack() : structure->popStack();
        // Operator i stands at byte 2i, so the mark goes to 2i + 1, just past it.
        structure->markDataStartAt(2 * i + 1);
    }
    // The mark is now at 4 * depth - 1, which leaves one trailing space, and a run of white space
    // adds no element.
    structure->addDataWithEndOffset(content.size());
    structure->finishedParsing();
    const QByteArray written = structure->streamData();
    EXPECT_EQ(structure->streamData(), written);
    EXPECT_TRUE(written.startsWith("q q q"));
    EXPECT_EQ(written.count('q'), depth);
    EXPECT_EQ(written.count('Q'), depth);
    EXPECT_FALSE(structure->recursiveModified());
    int visited = 0;
    structure->elements()->head()->next()->forEachSubtreeNode([&](const std::shared_ptr<qbpdf::Node> &) { ++visited; });
    // The walk starts at the outermost substream. The depth - 1 structures that are not empty hold
    // q, a substream and Q, making 3 * (depth - 1) nodes, plus the starting node itself: 299998.
    EXPECT_EQ(visited, 3 * depth - 2);
    // Frees the whole tree inside the test, so a recursive destructor would fail here.
    structure.reset();
}
