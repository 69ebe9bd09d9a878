/*
 * Turns a tree of content elements back into PDF content stream bytes. A leaf is written by a
 * switch on its kind, operands before operator; substreams and marked sequences are walked with a
 * stack that puts a space between siblings. streamData lets the walk store the bytes of nested
 * structures and paste them on later calls, while dataForStream neither reads nor stores them. An
 * edit has to call forgetWrittenBytes, or the next streamData would repeat old content.
 */
#include <QBPDFKit/content/QBPDFStreamElement.h>

#include <QBPDFKit/content/QBPDFContentPath.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/graphics/QBPDFStreamable.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <vector>

namespace {

using Element = QBPDFStreamElement;
using Kind = QBPDFStreamElement::Kind;

// A null object writes nothing, but the callers still write their blanks and the operator.
void appendDirect(QByteArray &out, const QBPDFObjectPtr &object)
{
    if (object)
        out += object->directObject();
}

// The members' serialisations joined by single spaces, without brackets; a member that writes
// nothing adds no separator.
void appendUnwrapped(QByteArray &out, const QBPDFArrayList &members)
{
    // The separator test compares with the length on entry, so text already in the buffer causes
    // no leading blank. Members giving 0.5, nothing and 1 come out as "0.5 1".
    const qsizetype start = out.size();
    for (const auto &member : members) {
        const QByteArray bytes = member ? member->directObject() : QByteArray();
        if (bytes.isEmpty())
            continue;
        if (out.size() > start)
            out += ' ';
        out += bytes;
    }
}

// Each number brings its own trailing blank, so the operator is passed without a leading one
// ("cm", "Tm"), unlike in the other helpers.
void appendMatrix(QByteArray &out, const qbpdf::AffineMatrix &t, const char *operatorText)
{
    for (const double value : {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy}) {
        qbpdf::appendTrimmedFloat(out, value);
        out += ' ';
    }
    out += operatorText;
}

void appendName(QByteArray &out, const QString &name)
{
    out += QBPDFMakeName(name)->directObject();
}

// The operand of DP or BDC: the properties resource name when there is one, else the inline
// dictionary; nothing when there is neither.
QBPDFObjectPtr markingOperand(const Element::Marking &marking)
{
    if (marking.propertiesName)
        return marking.propertiesName;
    return marking.properties;
}

// The opening of a marked sequence up to and including the blank after its operator.
void appendMarkedSequenceOpening(QByteArray &out, const Element::Marking &marking)
{
    // A tag /P without an operand gives "/P BMC ", with the properties name /MC0 "/P /MC0 BDC ".
    // The blank belongs here because the walk puts none before a first child.
    appendDirect(out, marking.tag);
    if (const auto operand = markingOperand(marking)) {
        out += ' ';
        appendDirect(out, operand);
        out += " BDC ";
    } else {
        out += " BMC ";
    }
}

// Upper case operators set the stroking colour, lower case ones the filling colour. nullptr means
// the space has no operator here, so the result must be tested before use.
const char *deviceColorOperator(QBPDFColorSpace colorSpace, bool stroking)
{
    switch (colorSpace) {
    case QBPDFColorSpaces::DeviceGray:
        return stroking ? " G" : " g";
    case QBPDFColorSpaces::DeviceRGB:
        return stroking ? " RG" : " rg";
    case QBPDFColorSpaces::DeviceCMYK:
        return stroking ? " K" : " k";
    default:
        return nullptr;
    }
}

// The payload pointer is dereferenced untested, so the element's kind must go with a real number
// payload. appendLeaf ensures this by choosing the helper from the kind; the helpers for names,
// offsets and colour operands rest on the same rule.
void appendRealOperator(QByteArray &out, const Element &element, const char *operatorText)
{
    appendDirect(out, *element.payloadIf<std::shared_ptr<QBPDFObjectReal>>());
    out += operatorText;
}

void appendNameOperator(QByteArray &out, const Element &element, const char *operatorText)
{
    appendDirect(out, *element.payloadIf<std::shared_ptr<QBPDFObjectName>>());
    out += operatorText;
}

void appendOffset(QByteArray &out, const Element &element, const char *operatorText)
{
    const auto &offset = *element.payloadIf<Element::Offset>();
    appendDirect(out, offset.x);
    out += ' ';
    appendDirect(out, offset.y);
    out += operatorText;
}

void appendColorOperands(QByteArray &out, const Element &element, const char *stroking, const char *filling)
{
    // The array is unpacked because these operators take bare operands, not a PDF array.
    const auto &color = *element.payloadIf<Element::ColorOperands>();
    if (color.operands)
        appendUnwrapped(out, color.operands->arrayValue());
    out += color.stroking ? stroking : filling;
}

void appendTextOperation(QByteArray &out, const Element::TextShowing &text)
{
    if (text.blob)
        out += text.blob->dataForStream();
    // Indexed by the enum's integer value, so the order must stay that of the enumerators: value 2
    // writes " Tj".
    static const char *const operators[] = {" '", " \"", " Tj", " TJ"};
    out += operators[int(text.operation)];
}

void appendDeviceColor(QByteArray &out, const Element::DeviceColor &color)
{
    const char *operatorText = deviceColorOperator(color.colorSpace, color.stroking);
    // Tested before the components are written, so an unsupported space leaves no operands without
    // an operator.
    if (!operatorText) {
        qbpdf::logLine(QStringLiteral("Incorrect colorspace %1 for color command").arg(color.colorSpace));
        return;
    }
    QBPDFArrayList members;
    members.reserve(color.components.size());
    for (const auto &component : color.components)
        members.append(component);
    appendUnwrapped(out, members);
    out += operatorText;
}

void appendMarkedPoint(QByteArray &out, const Element::Marking &marking)
{
    appendDirect(out, marking.tag);
    if (const auto operand = markingOperand(marking)) {
        out += ' ';
        appendDirect(out, operand);
        out += " DP";
    } else {
        out += " MP";
    }
}

void appendImage(QByteArray &out, const QBPDFImage *image)
{
    if (image && image->isInline()) {
        out += image->inlineData();
        return;
    }
    // Stops a debug build; with assertions off, a null or nameless image writes nothing.
    Q_ASSERT_X(image && !image->name().isEmpty(), "QBPDFStreamElement", "Image for Do doesn't have name");
    if (!image || image->name().isEmpty())
        return;
    appendName(out, image->name());
    out += " Do";
}

// Every element that holds no child structure.
void appendLeaf(QByteArray &out, const Element &element)
{
    // The kind decides which payload type is read. There is no default case, so a new kind without
    // a case here would write nothing.
    switch (element.kind()) {
    case Kind::substream:
    case Kind::markedSequence:
        break; // written by the structure walk
    case Kind::streamable:
        if (const auto &object = *element.payloadIf<std::shared_ptr<QBPDFStreamable>>())
            out += object->dataForStream();
        break;
    case Kind::data:
        // The newline ends a PDF comment the raw bytes may finish with, which would otherwise
        // swallow the next operator.
        out += *element.payloadIf<QByteArray>();
        out += '\n';
        break;
    case Kind::path:
    case Kind::clipPath:
        if (const auto &path = *element.payloadIf<std::shared_ptr<QBPDFContentPath>>())
            out += path->data();
        break;
    case Kind::showText:
        appendTextOperation(out, *element.payloadIf<Element::TextShowing>());
        break;
    case Kind::doX:
        appendName(out, element.payloadIf<Element::FormInvocation>()->name);
        out += " Do";
        break;
    case Kind::cm:
        appendMatrix(out, *element.payloadIf<qbpdf::AffineMatrix>(), "cm");
        break;
    case Kind::image:
        appendImage(out, element.payloadIf<std::shared_ptr<QBPDFImage>>()->get());
        break;
    case Kind::charSpacing:
        appendRealOperator(out, element, " Tc");
        break;
    case Kind::wordSpacing:
        appendRealOperator(out, element, " Tw");
        break;
    case Kind::hScale:
        appendRealOperator(out, element, " Tz");
        break;
    case Kind::leading:
        appendRealOperator(out, element, " TL");
        break;
    case Kind::font: {
        const auto &font = *element.payloadIf<Element::FontSetting>();
        appendDirect(out, font.name);
        out += ' ';
        appendDirect(out, font.size);
        out += " Tf";
        break;
    }
    case Kind::textRenderMode:
        out += qbpdf::integerBytes(*element.payloadIf<qint64>()) + " Tr";
        break;
    case Kind::textRise:
        appendRealOperator(out, element, " Ts");
        break;
    case Kind::textMatrix:
        appendMatrix(out, *element.payloadIf<qbpdf::AffineMatrix>(), "Tm");
        break;
    case Kind::td:
        appendOffset(out, element, " Td");
        break;
    case Kind::tD:
        appendOffset(out, element, " TD");
        break;
    case Kind::lineWidth:
        appendRealOperator(out, element, " w");
        break;
    case Kind::lineCap:
        out += qbpdf::integerBytes(*element.payloadIf<qint64>()) + " J";
        break;
    case Kind::lineJoin:
        out += qbpdf::integerBytes(*element.payloadIf<qint64>()) + " j";
        break;
    case Kind::miterLimit:
        appendRealOperator(out, element, " M");
        break;
    case Kind::dashPattern: {
        const auto &dash = *element.payloadIf<Element::DashSetting>();
        appendDirect(out, dash.array);
        out += ' ';
        appendDirect(out, dash.phase);
        out += " d";
        break;
    }
    case Kind::renderIntent:
        appendNameOperator(out, element, " ri");
        break;
    case Kind::flatness:
        appendRealOperator(out, element, " i");
        break;
    case Kind::gs:
        appendNameOperator(out, element, " gs");
        break;
    case Kind::colorSpace: {
        const auto &space = *element.payloadIf<Element::NamedColorSpace>();
        appendDirect(out, space.name);
        out += space.stroking ? " CS" : " cs";
        break;
    }
    case Kind::sc:
        appendColorOperands(out, element, " SC", " sc");
        break;
    case Kind::scn:
        appendColorOperands(out, element, " SCN", " scn");
        break;
    case Kind::shade:
        appendNameOperator(out, element, " sh");
        break;
    case Kind::color:
        appendDeviceColor(out, *element.payloadIf<Element::DeviceColor>());
        break;
    case Kind::markedPoint:
        appendMarkedPoint(out, *element.payloadIf<Element::Marking>());
        break;
    case Kind::pushGS:
        out += 'q';
        break;
    case Kind::popGS:
        out += 'Q';
        break;
    case Kind::beginText:
        out += "BT";
        break;
    case Kind::endText:
        out += "ET";
        break;
    case Kind::tStar:
        out += "T*";
        break;
    case Kind::noop:
        out += 'n';
        break;
    case Kind::bx:
        out += "BX";
        break;
    case Kind::ex:
        out += "EX";
        break;
    }
}

// A null structure and an empty list both give nullptr, which the walk treats as an empty level.
// The pointer is valid only while the list keeps the node.
const qbpdf::Node *firstNodeOf(QBPDFStreamStructure *structure)
{
    return structure ? structure->elements()->head().get() : nullptr;
}

}

// With keep set, nested structures store their bytes when they end, and stored ones are pasted
// instead of walked. Without it m_written is neither read nor set.
void QBPDFStreamStructure::appendElements(QByteArray &out, const qbpdf::Node *head, bool keep)
{
    // Substreams and marked sequences are entered through an explicit stack, so nesting depth
    // costs no call depth. The walk changes no list, so it follows plain pointers.
    struct Frame
    {
        const qbpdf::Node *cursor;
        bool first;
        // Written after the last child: " EMC" for a marked sequence, otherwise empty.
        const char *closing;
        // The structure entered, and where its bytes begin (none for the first frame).
        QBPDFStreamStructure *structure;
        qsizetype start;
        // Bytes kept by the structures under it, and whether each of them keeps its bytes.
        qsizetype heldBelow;
        bool allKept;
    };
    // The first frame has no structure, so the level the walk starts from does not store its own
    // bytes and has no parent to report to.
    std::vector<Frame> frames{{head, true, "", nullptr, 0, 0, true}};
    while (!frames.empty()) {
        Frame &frame = frames.back();
        if (!frame.cursor) {
            // Copied, since pop_back destroys the frame that the reference points to.
            const Frame done = frame;
            frames.pop_back();
            // A structure's frame always has its parent's below it.
            if (keep && done.structure) {
                // Measured before the closing text is added, and start was taken after the
                // opening, so the stored bytes hold the content without the operators around it.
                const qsizetype size = out.size() - done.start;
                // Bounds the memory for copies: a structure and those below it store at most twice
                // its own size. An innermost structure of 100 bytes has held 100; its parent of
                // 110 passes 100 <= 110 and has held 210; the next, of 120, fails 210 <= 120 and
                // is not stored. allKept then rules out the structures above it too, which
                // forgetWrittenBytes relies on.
                const bool kept = done.allKept && done.heldBelow <= size;
                if (kept)
                    done.structure->m_written = std::make_unique<WrittenBytes>(out.mid(done.start, size), size + done.heldBelow);
                Frame &parent = frames.back();
                parent.heldBelow += kept ? size + done.heldBelow : 0;
                parent.allKept = parent.allKept && kept;
            }
            out += done.closing;
            continue;
        }
        const qbpdf::Node *node = frame.cursor;
        // Advanced before a child frame is pushed: push_back may move the frames and leave this
        // reference dangling, and the walk must resume at the next sibling.
        frame.cursor = node->nextNode();
        if (!frame.first)
            out += ' ';
        frame.first = false;
        const Element &element = node->element();
        const bool marked = element.kind() == Kind::markedSequence;
        if (element.kind() != Kind::substream && !marked) {
            appendLeaf(out, element);
            continue;
        }
        if (marked)
            appendMarkedSequenceOpening(out, *element.payloadIf<Element::Marking>());
        const char *closing = marked ? " EMC" : "";
        QBPDFStreamStructure *child = element.childStructureIf();
        // Stored bytes stand for the whole nested content, so no frame is needed. Their held count
        // is still added, or the parent's memory check would count too little.
        if (keep && child && child->m_written) {
            out += child->m_written->bytes;
            out += closing;
            frame.heldBelow += child->m_written->held;
            continue;
        }
        // A null child gives a frame without nodes, which just writes the closing text.
        frames.push_back({firstNodeOf(child), true, closing, child, out.size(), 0, true});
    }
}

// Clears this structure and then, through the node holding each one, the structures above, since
// their bytes contain its bytes.
void QBPDFStreamStructure::forgetWrittenBytes()
{
    // A structure keeping no bytes has none kept above it, so the walk ends there.
    std::shared_ptr<QBPDFStreamStructure> structure;
    for (QBPDFStreamStructure *at = this; at && at->m_written;) {
        at->m_written.reset();
        const auto holder = at->node();
        const auto list = holder ? holder->list() : nullptr;
        // Keeps the parent alive while the raw pointer is on it.
        structure = list ? list->streamStructure() : nullptr;
        at = structure.get();
    }
}

// Writes this element alone, with no separator around it, and leaves the stored bytes of nested
// structures untouched.
QByteArray QBPDFStreamElement::dataForStream() const
{
    QByteArray out;
    if (m_kind == Kind::substream) {
        QBPDFStreamStructure::appendElements(out, firstNodeOf(childStructureIf()), false);
    } else if (m_kind == Kind::markedSequence) {
        appendMarkedSequenceOpening(out, std::get<Marking>(m_payload));
        QBPDFStreamStructure::appendElements(out, firstNodeOf(childStructureIf()), false);
        out += " EMC";
    } else {
        appendLeaf(out, *this);
    }
    return out;
}

// Not const, because the walk fills m_written in nested structures. The top level is joined anew
// on each call.
QByteArray QBPDFStreamStructure::streamData()
{
    QByteArray out;
    appendElements(out, elementList().head().get(), true);
    return out;
}
