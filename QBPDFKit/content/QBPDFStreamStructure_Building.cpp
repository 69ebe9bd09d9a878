/*
 * Builds the content tree, operator by operator while a stream is parsed or by single additions
 * afterwards. Parsing starts with setContentDataForParsingWithData and ends with finishedParsing;
 * in between, q, BT and BMC or BDC each open a level on a stack, and a closing operator takes the
 * innermost level off and appends it to the one outside. The addWith methods wrap their arguments
 * in an element and hand it to append, so they return nullptr when the edit is refused.
 */
#include <QBPDFKit/content/QBPDFStreamStructure.h>

#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"

void QBPDFStreamStructure::setContentDataForParsingWithData(const QByteArray &data)
{
    // Replaces an earlier parsing state, along with levels still open in it.
    m_parsing = std::make_unique<Parsing>();
    m_parsing->contentData = data;
}

void QBPDFStreamStructure::markDataStartAt(qint64 offset)
{
    if (m_parsing)
        m_parsing->dataStartMark = offset;
}

void QBPDFStreamStructure::addDataWithEndOffset(qint64 endOffset)
{
    if (!m_parsing)
        return;
    const QByteArray &content = m_parsing->contentData;
    // The run is clamped to the content. With "abc q", the mark at 0 and endOffset 4, the blank at
    // index 3 is dropped and the run is "abc". Just one blank is dropped; others before it stay in
    // the run.
    const qint64 start = std::max<qint64>(m_parsing->dataStartMark, 0);
    qint64 end = std::min<qint64>(endOffset, content.size());
    // The separator in front of an operation is not part of the run; a real byte there is.
    if (end > start && QBPDFIsWhitespace(content[end - 1]))
        --end;
    if (start >= end)
        return;
    const QByteArrayView run(content.constData() + start, end - start);
    if (std::all_of(run.begin(), run.end(), [](char c) { return QBPDFIsWhitespace(c); }))
        return;
    // The run is copied, because contentData goes away with the parsing state.
    append(QBPDFStreamElement::data(run.toByteArray()));
}

// The new structure is not in the tree yet; closing the level appends it. Outside parsing a debug
// build asserts and a release build does nothing.
void QBPDFStreamStructure::openLevel(LevelKind kind)
{
    Q_ASSERT_X(isParsing(), "QBPDFStreamStructure", "levels are opened only while parsing");
    if (m_parsing)
        m_parsing->streamStack.push_back({create(), kind});
}

// Takes the innermost level whatever its kind. With none open the result is a new empty structure,
// so callers need no null test.
std::shared_ptr<QBPDFStreamStructure> QBPDFStreamStructure::closeLevel()
{
    if (!m_parsing || m_parsing->streamStack.empty()) {
        qbpdf::logLine(QStringLiteral("WARNING: Tried to end a substream that wasn't there in the stack"));
        return create();
    }
    auto level = std::move(m_parsing->streamStack.back().structure);
    m_parsing->streamStack.pop_back();
    return level;
}

// closeLevel runs before append is entered, so the substream lands in the enclosing level, with
// the closing operator right after it.
void QBPDFStreamStructure::closeBlock(QBPDFStreamElement closing)
{
    append(QBPDFStreamElement::substream(closeLevel()));
    append(std::move(closing));
}

// The operator is appended before the level opens, so it stays outside: "q 1 w Q" becomes three
// siblings, q, a substream holding 1 w, and Q. beginText keeps the same order.
void QBPDFStreamStructure::pushStack()
{
    append(QBPDFStreamElement::pushGS());
    openLevel(LevelKind::graphicsState);
}

void QBPDFStreamStructure::popStack()
{
    closeBlock(QBPDFStreamElement::popGS());
}

void QBPDFStreamStructure::beginText()
{
    append(QBPDFStreamElement::beginText());
    openLevel(LevelKind::text);
}

void QBPDFStreamStructure::endText()
{
    closeBlock(QBPDFStreamElement::endText());
}

void QBPDFStreamStructure::startMarkedSequenceWithName(std::shared_ptr<QBPDFObjectName> name,
                                                       std::shared_ptr<QBPDFObjectDictionary> properties,
                                                       std::shared_ptr<QBPDFObjectName> propertiesName)
{
    // The operands wait on a stack of their own, since the element is made only once its content
    // is complete. Nothing is appended at the start.
    openLevel(LevelKind::markedSequence);
    if (m_parsing)
        m_parsing->markedSequenceStack.push_back({std::move(name), std::move(properties), std::move(propertiesName)});
}

void QBPDFStreamStructure::endMarkedSequence()
{
    // An end without a start is dropped and closes no level.
    if (!m_parsing || m_parsing->markedSequenceStack.empty())
        return;
    auto start = std::move(m_parsing->markedSequenceStack.back());
    m_parsing->markedSequenceStack.pop_back();
    // The level closed is the innermost one, even if a q was opened after the start.
    append(QBPDFStreamElement::markedSequence(std::move(start.tag), std::move(start.properties),
                                              std::move(start.propertiesName), closeLevel()));
}

void QBPDFStreamStructure::finishedParsing()
{
    if (!m_parsing)
        return;
    // Closes what the stream left open, from the inside out: after "q BT" it adds ET, then Q. Each
    // round takes one level off, because closeLevel runs even when append refuses the element.
    while (!m_parsing->streamStack.empty()) {
        switch (m_parsing->streamStack.back().kind) {
        case LevelKind::text:
            endText();
            break;
        case LevelKind::markedSequence:
            // A sequence whose start was taken by a mis-nested EMC is closed like a "q" block.
            if (!m_parsing->markedSequenceStack.empty()) {
                endMarkedSequence();
                break;
            }
            // In "/P BMC q EMC" the EMC uses up the start and closes the level of q. The outer
            // level then ends as a substream followed by Q, which balances that q.
            [[fallthrough]];
        case LevelKind::graphicsState:
            popStack();
            break;
        }
    }
    // Comes last, because append finds the open level through this state, and additions count as
    // edits once it is gone.
    m_parsing.reset();
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithStreamable(std::shared_ptr<QBPDFStreamable> object)
{
    return append(QBPDFStreamElement::streamable(std::move(object)));
}

// The bytes are written as given, followed by a newline; nothing here parses them.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithData(const QByteArray &bytes)
{
    return append(QBPDFStreamElement::data(bytes));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithPath(std::shared_ptr<QBPDFContentPath> path)
{
    return append(QBPDFStreamElement::path(std::move(path)));
}

// Written the same way as a path; the element's kind is what tells them apart.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithClipPath(std::shared_ptr<QBPDFContentPath> path)
{
    return append(QBPDFStreamElement::clipPath(std::move(path)));
}

// The operation picks the operator and the blob gives the bytes before it; a null blob leaves the
// operator alone.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithTextOperation(QBPDFStreamTextOperation operation,
                                                                 std::shared_ptr<QBPDFTextBlob> blob)
{
    return append(QBPDFStreamElement::showText(operation, std::move(blob)));
}

// The structure travels with the element, but the written form is just the name and Do.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithDoX(const QString &name,
                                                       std::shared_ptr<QBPDFStreamStructure> streamStructure)
{
    return append(QBPDFStreamElement::doX(name, std::move(streamStructure)));
}

// Six numbers are written, so a projective part of the transform does not reach the stream.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithTransform(const QTransform &transform)
{
    return append(QBPDFStreamElement::cm(transform));
}

// Unless it is inline, the image needs a name by the time it is written.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithImage(std::shared_ptr<QBPDFImage> image)
{
    return append(QBPDFStreamElement::image(std::move(image)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithCharSpacing(std::shared_ptr<QBPDFObjectReal> value)
{
    return append(QBPDFStreamElement::charSpacing(std::move(value)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithWordSpacing(std::shared_ptr<QBPDFObjectReal> value)
{
    return append(QBPDFStreamElement::wordSpacing(std::move(value)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithHScale(std::shared_ptr<QBPDFObjectReal> value)
{
    return append(QBPDFStreamElement::hScale(std::move(value)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithLeading(std::shared_ptr<QBPDFObjectReal> value)
{
    return append(QBPDFStreamElement::leading(std::move(value)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithFont(std::shared_ptr<QBPDFObjectName> name,
                                                        std::shared_ptr<QBPDFObjectReal> size)
{
    return append(QBPDFStreamElement::font(std::move(name), std::move(size)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithTextRenderMode(QBPDFTextRenderingMode mode)
{
    return append(QBPDFStreamElement::textRenderMode(mode));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithTextRise(std::shared_ptr<QBPDFObjectReal> value)
{
    return append(QBPDFStreamElement::textRise(std::move(value)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithTextMatrix(const QTransform &transform)
{
    return append(QBPDFStreamElement::textMatrix(transform));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithTd(std::shared_ptr<QBPDFObjectReal> x, std::shared_ptr<QBPDFObjectReal> y)
{
    return append(QBPDFStreamElement::td(std::move(x), std::move(y)));
}

// In PDF, TD also sets the leading, so it must not be merged with Td.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithTD(std::shared_ptr<QBPDFObjectReal> x, std::shared_ptr<QBPDFObjectReal> y)
{
    return append(QBPDFStreamElement::tD(std::move(x), std::move(y)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addTStar()
{
    return append(QBPDFStreamElement::tStar());
}

// Despite its name this writes an operator: n ends the current path without painting it.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addNoop()
{
    return append(QBPDFStreamElement::noop());
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithLineWidth(std::shared_ptr<QBPDFObjectReal> value)
{
    return append(QBPDFStreamElement::lineWidth(std::move(value)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithLineCap(qint64 value)
{
    return append(QBPDFStreamElement::lineCap(value));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithLineJoin(qint64 value)
{
    return append(QBPDFStreamElement::lineJoin(value));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithMiterLimit(std::shared_ptr<QBPDFObjectReal> value)
{
    return append(QBPDFStreamElement::miterLimit(std::move(value)));
}

// The array is written as one operand, unlike those given to sc and scn, whose members are written
// bare.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithDashPattern(std::shared_ptr<QBPDFObjectArray> array,
                                                               std::shared_ptr<QBPDFObjectReal> phase)
{
    return append(QBPDFStreamElement::dashPattern(std::move(array), std::move(phase)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithRenderIntent(std::shared_ptr<QBPDFObjectName> name)
{
    return append(QBPDFStreamElement::renderIntent(std::move(name)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithFlatness(std::shared_ptr<QBPDFObjectReal> value)
{
    return append(QBPDFStreamElement::flatness(std::move(value)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithGs(std::shared_ptr<QBPDFObjectName> name)
{
    return append(QBPDFStreamElement::gs(std::move(name)));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithColorSpace(std::shared_ptr<QBPDFObjectName> name, bool stroking)
{
    return append(QBPDFStreamElement::colorSpace(std::move(name), stroking));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithSc(std::shared_ptr<QBPDFObjectArray> operands, bool stroking)
{
    return append(QBPDFStreamElement::sc(std::move(operands), stroking));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithScn(std::shared_ptr<QBPDFObjectArray> operands, bool stroking)
{
    return append(QBPDFStreamElement::scn(std::move(operands), stroking));
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithShade(std::shared_ptr<QBPDFObjectName> name)
{
    return append(QBPDFStreamElement::shade(std::move(name)));
}

// A space other than the three device ones is accepted here, but writing it gives a log line and
// no operator. The number of components is not checked.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithColorSpace(QBPDFColorSpace colorSpace,
                                                              const QList<std::shared_ptr<QBPDFObjectReal>> &components,
                                                              bool stroking)
{
    return append(QBPDFStreamElement::color(colorSpace, components, stroking));
}

// propertiesName wins when both property arguments are set.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithMarkedPointName(std::shared_ptr<QBPDFObjectName> tag,
                                                                   std::shared_ptr<QBPDFObjectDictionary> properties,
                                                                   std::shared_ptr<QBPDFObjectName> propertiesName)
{
    return append(QBPDFStreamElement::markedPoint(std::move(tag), std::move(properties), std::move(propertiesName)));
}

// Takes finished content, so unlike startMarkedSequenceWithName it opens no level and needs no
// matching end.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addWithMarkedSequenceName(std::shared_ptr<QBPDFObjectName> tag,
                                                                      std::shared_ptr<QBPDFObjectDictionary> properties,
                                                                      std::shared_ptr<QBPDFObjectName> propertiesName,
                                                                      std::shared_ptr<QBPDFStreamStructure> structure)
{
    return append(QBPDFStreamElement::markedSequence(std::move(tag), std::move(properties), std::move(propertiesName),
                                                     std::move(structure)));
}

// BX and EX are plain leaves that open no level, so pairing them is up to the caller.
std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addBX()
{
    return append(QBPDFStreamElement::bx());
}

std::shared_ptr<qbpdf::Node> QBPDFStreamStructure::addEX()
{
    return append(QBPDFStreamElement::ex());
}
