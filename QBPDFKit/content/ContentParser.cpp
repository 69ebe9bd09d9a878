/*
 * Reads joined content stream bytes token by token, keeps the sink's graphics state in step with
 * them and builds a tree of elements in a stream structure. Operands gather in a small window
 * until an operator consumes them; a handler then updates the state and adds an element, or
 * returns false and leaves the bytes where they are. Bytes that no element takes are handed to the
 * structure as data runs, and m_dataMark is where the next run begins. Paths gather over several
 * operators and become one element when painted or clipped. A form drawn by "Do" is read by a
 * nested parser with its own structure but the same sink and form stack.
 */
#include "content/ContentParser.h"

#include "content/ContentSink.h"
#include "content/InlineImageStream.h"
#include "content/RecordedContentPath.h"
#include "images/DictionaryLookup.h"
#include <QBPDFKit/content/QBPDFContentPath.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"
#include "support/ParseArena.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "objects/Lexer.h"

#include <QColor>
#include <algorithm>
#include <cstring>
#include <span>

using namespace Qt::StringLiterals;
using Token = qbpdf::ContentTokenizer::Token;

namespace {

// A name's text, or the text of an array's first element when that is a name.
QString familyName(const QBPDFObjectPtr &value)
{
    if (const auto name = value ? value->asName() : nullptr)
        return name->stringValue();
    if (const auto array = value ? value->asArray() : nullptr) {
        const auto first = array->object(0);
        if (const auto name = first ? first->asName() : nullptr)
            return name->stringValue();
    }
    return QString();
}

// The space an ICC profile stands for: its alternate when that is a known space, else by /N.
quint8 iccColorSpace(const QBPDFObjectPtr &value)
{
    const auto profile = value ? value->asStream() : nullptr;
    if (!profile)
        return QBPDFColorSpaces::Other;
    // The alternate is asked first because it names a space outright, while /N tells no more than
    // how many components there are. An alternate that is itself an array counts by its first
    // element, through familyName.
    const quint8 alternate = QBPDFColorSpaceFromString(familyName(profile->object(u"Alternate"_s)));
    if (alternate != QBPDFColorSpaces::Other)
        return alternate;
    const QBPDFObjectPtr components = profile->object(u"N"_s);
    const QBPDFObjectPtr count = components ? components->resolvedInteger() : nullptr;
    if (!count)
        return QBPDFColorSpaces::Other;
    // Counts other than 4 and 3 end as gray, so /N 1 takes the default branch. A missing or
    // non-integer /N has already returned Other, which tells the caller to leave the current space
    // alone.
    switch (count->longLongValue()) {
    case 4:
        return QBPDFColorSpaces::DeviceCMYK;
    case 3:
        return QBPDFColorSpaces::DeviceRGB;
    default:
        return QBPDFColorSpaces::DeviceGray;
    }
}

// Turns components into a colour by the space's code, or by their number when the code lies above
// DeviceCMYK. Missing components read as 0 and the rest are clamped to 0…1: {1.5, -0.2} in
// DeviceRGB becomes (1, 0, 0), plain red.
QColor qColorWithComponents(std::span<const double> components, quint8 colorSpace)
{
    const auto at = [&](size_t i) { return i < components.size() ? std::clamp(components[i], 0.0, 1.0) : 0.0; };
    using namespace QBPDFColorSpaces;
    // This relies on the numeric order of the colour space codes: a new code placed above
    // DeviceCMYK is judged by its component count, four for CMYK and three for RGB, while one
    // placed below falls through to gray unless it is named here.
    const bool cmyk = colorSpace == DeviceCMYK || (colorSpace > DeviceCMYK && components.size() == 4);
    const bool rgb = colorSpace == DeviceRGB || colorSpace == CalRGB || (colorSpace > DeviceCMYK && components.size() == 3);
    if (cmyk)
        return QColor::fromCmykF(float(at(0)), float(at(1)), float(at(2)), float(at(3)));
    if (rgb)
        return QColor::fromRgbF(float(at(0)), float(at(1)), float(at(2)));
    // Gray repeats the first component in the three channels, so 0.5 gives (0.5, 0.5, 0.5);
    // further components are ignored.
    return QColor::fromRgbF(float(at(0)), float(at(0)), float(at(0)));
}

} // namespace

qbpdf::ContentParser::ContentParser(qbpdf::ContentSink &sink, const std::shared_ptr<QBPDFStreamStructure> &structure,
                                       quint32 retryCount, FormStack &formStack)
    : m_sink(sink)
    , m_document(sink.objectHolder())
    , m_structure(structure)
    , m_retryCount(retryCount)
    , m_formStack(formStack)
{
}

void qbpdf::ContentParser::parseContentStreams(qbpdf::ContentSink &sink,
                                             const QList<std::shared_ptr<QBPDFObjectStream>> &streams,
                                             const std::shared_ptr<QBPDFStreamStructure> &structure, quint32 retryCount)
{
    // The tree is made in an arena of its own (a form's parse shares its page's).
    qbpdf::ParseArena::Scope arena;
    // Made here, outside the parser, so that nested form parsers work on the same stack and the
    // limits on depth and on forms drawn hold for the whole page, not for one form at a time.
    FormStack formStack;
    qbpdf::ContentParser(sink, structure, retryCount, formStack).parse(streams, true);
    // Asked for after the parse, when the tree has been made, and while the arena's scope is still
    // open; once the function returns, that arena is no longer the current one.
    sink.parseTreeBuilt(qbpdf::ParseArena::current()->reservedBytes());
}

// Runs the steps in an order they depend on: the streams must be joined before the size is known
// and the form matrix can be read, and the CTM must be complete before run() maps the first point.
// Empty content skips run(), but its data run is still ended and the structure still told that
// parsing is finished.
void qbpdf::ContentParser::parse(const QList<std::shared_ptr<QBPDFObjectStream>> &streams, bool isPage)
{
    // A form inherits the CTM of its "Do", which is in display space already.
    if (isPage)
        setUpDisplaySpace();
    joinStreams(streams);
    if (qbpdf::ParseArena *arena = qbpdf::ParseArena::current())
        arena->expectContentBytes(std::size_t(m_bytes.size()));
    applyFormMatrix();
    // The end offsets and start marks given to the structure later on count from the start of this
    // joined buffer, so it is handed over before the first of them.
    m_structure->setContentDataForParsingWithData(*m_content);
    if (!m_bytes.isEmpty())
        run();
    // The last run, up to the end: its last byte is kept unless it is white space.
    endDataAt(m_bytes.size());
    m_structure->finishedParsing();
}

void qbpdf::ContentParser::setUpDisplaySpace()
{
    const qbpdf::ContentSink::DisplaySpace space = m_sink.displaySpace();
    QBPDFGraphicsState &gstate = m_sink.graphicsState();
    // QTransform products apply the left factor first: a point is moved by the visible origin,
    // then goes through the CTM already set, then through the turn. With a visible origin of (10,
    // 20), the point (10, 20) enters the old CTM as (0, 0).
    QTransform ctm = QTransform::fromTranslate(-space.visibleOrigin.x(), -space.visibleOrigin.y()) * gstate.CTM();
    if (space.turn)
        ctm = ctm * *space.turn;
    gstate.setCTM(ctm);
}

// Appends the decoded streams to one buffer and notes where each one landed. Two streams of 5 and
// 3 bytes without the marker give the ranges {0, 5} and {5, 3}; later a position is traced back
// through them to its stream, and so to that stream's resources.
void qbpdf::ContentParser::joinStreams(const QList<std::shared_ptr<QBPDFObjectStream>> &streams)
{
    m_streams = streams;
    auto content = std::make_shared<QByteArray>();
    for (const auto &stream : streams) {
        const qsizetype location = content->size();
        content->append(stream->decodedData()->data());
        // A failed decode is reported but does not stop the join: what decodedData() returned is
        // already in the buffer and is parsed like the rest.
        if (stream->decodingFailed())
            m_sink.contentUndecodable();
        const auto dictionary = stream->dictionary();
        if (dictionary && dictionary->object(u"FolvexMarker"_s))
            content->append(' ');
        // The length is taken from the buffer's growth, so a space appended above belongs to this
        // stream's range and the ranges follow each other without gaps.
        m_ranges.push_back({location, content->size() - location});
        m_sink.contentRead(quint64(content->size() - location));
    }
    // The view is taken after the last append, since growing the buffer may move its bytes.
    // m_content keeps the buffer alive for as long as m_bytes looks into it.
    m_content = content;
    m_bytes = QByteArrayView(*m_content);
}

void qbpdf::ContentParser::applyFormMatrix()
{
    if (m_streams.isEmpty())
        return;
    // Looks at the first stream alone; a form is parsed as a list of one, so that is the form
    // itself.
    const QBPDFObjectPtr matrix = m_streams.first()->object(u"Matrix"_s);
    if (!matrix)
        return;
    QBPDFGraphicsState &gstate = m_sink.graphicsState();
    // The form's matrix is the left factor, so a point goes from form space to the space of the
    // "Do" and then through the CTM in force there. The change is undone by the restore in
    // handleForm.
    gstate.setCTM(qbpdf::CGAffineTransformFromQBPDFObjectArray(matrix->resolvedObject()) * gstate.CTM());
}

// Sorts tokens into operands, inline images and operators. The glued "q" is tested before the
// operand check, because such a token must be split whichever kind the tokenizer took it for.
void qbpdf::ContentParser::run()
{
    qbpdf::ContentTokenizer tokenizer(m_bytes);
    while (const auto token = tokenizer.next()) {
        // The flag limits the message to one per parser; reading goes on after it.
        if (!m_warned && tokenizer.metStrayClosingDelimiter()) {
            qbpdf::logLine(u"inString set, openStringChar not set"_s);
            m_warned = true;
        }
        const char first = m_bytes[token->start];
        // "q" glued to the numbers that follow it: the rest is read again as new tokens.
        if ((first == 'q' || first == 'Q') && token->length > 1 && QBPDFIsNumChar(m_bytes[token->start + 1])) {
            // For "q1 0 0 1 5 7 cm" the first token begins with "q1": "q" is handled as an
            // operator of length 1, then the tokenizer is set back to the "1", which is read as
            // the first operand of "cm".
            handleOperator({token->start, 1, true});
            tokenizer.setPosition(token->start + 1);
            continue;
        }
        if (!token->isOperatorCandidate) {
            addOperand(*token);
            continue;
        }
        if (first == 'B' && token->length == 2 && m_bytes[token->start + 1] == 'I') {
            // When no image comes back, no element is made and the bytes stay in the current data
            // run. The operands are dropped either way, so none of them reaches the operator that
            // follows.
            if (const auto image = tokenizer.skipInlineImage(int(m_retryCount)))
                handleInlineImage(token->start, *image);
            m_operandCount = 0;
            continue;
        }
        handleOperator(*token);
    }
}

void qbpdf::ContentParser::addOperand(const Token &token)
{
    // Operators read the operands right before them: the oldest of more than six is dropped.
    if (m_operandCount == int(m_operands.size())) {
        // Shifts the window down by one: with 1 2 3 4 5 6 held, a 7 leaves 2 3 4 5 6 7. An
        // operator thus still finds its last operands when junk numbers stand before them.
        std::move(m_operands.begin() + 1, m_operands.end(), m_operands.begin());
        --m_operandCount;
    }
    m_operands[size_t(m_operandCount++)] = {token.start, token.length};
}

void qbpdf::ContentParser::handleOperator(const Token &token)
{
    QByteArrayView bytes = m_bytes.sliced(token.start, token.length);
    // A "]" can be glued to the operator after it, as in "]TJ". It is cut off for the name
    // comparison alone; the token keeps its length, so token.end() still points past the operator.
    if (bytes.startsWith(']'))
        bytes = bytes.sliced(1);
    // The result is not looked at: false means that no element was made, and the bytes then go out
    // with the next data run. The operands are cleared in both cases, so an unknown operator
    // cannot pass its own on to the next one.
    handleModelledOperator(Op(bytes), token);
    m_operandCount = 0;
}

QByteArrayView qbpdf::ContentParser::bytesOf(Operand operand) const
{
    return m_bytes.sliced(operand.start, operand.length);
}

double qbpdf::ContentParser::numberOf(Operand operand) const
{
    return QBPDFObjectStrToFloat(bytesOf(operand));
}

std::shared_ptr<QBPDFObjectReal> qbpdf::ContentParser::realOf(Operand operand) const
{
    return QBPDFObjectReal::contentRealWithPtr(bytesOf(operand), m_document);
}

std::shared_ptr<QBPDFObjectName> qbpdf::ContentParser::nameOf(Operand operand) const
{
    // An operand that does not start with "/" gives null, which callers treat as a wrong operand
    // and leave the operator in the data.
    return m_bytes[operand.start] == '/' ? QBPDFObjectName::nameAtOffset(m_bytes, operand.start) : nullptr;
}

// Stricter than nameOf: a lone "/" with no text is refused as well, and the refusal is logged with
// the kind of resource and the page number.
std::shared_ptr<QBPDFObjectName> qbpdf::ContentParser::resourceNameOf(Operand operand, const char *kind) const
{
    auto name = nameOf(operand);
    if (name && !name->stringValue().isEmpty())
        return name;
    qbpdf::logLine(u"invalid %1 name was encountered on document page %2, skipping it."_s.arg(QLatin1StringView(kind)).arg(m_sink.pageNumber()));
    return nullptr;
}

QBPDFObjectPtr qbpdf::ContentParser::objectOf(Operand operand) const
{
    // Parses from the operand's start in the whole buffer and lets the lexer find the end. This is
    // how composite operands, such as dash arrays and property dictionaries, become objects.
    return qbpdf::Lexer::objectAtOffset(m_document, m_content, quint64(operand.start), QBPDFParseOptionContainerElement);
}

QTransform qbpdf::ContentParser::matrixOf(int n) const
{
    // The six operands go in as they stand in the content: "1 0 0 1 5 7" gives the identity with a
    // shift of (5, 7).
    return QTransform(numberOf(operand(0, n)), numberOf(operand(1, n)), numberOf(operand(2, n)), numberOf(operand(3, n)),
                      numberOf(operand(4, n)), numberOf(operand(5, n)));
}

// Runs start and end at content: the separators around them are written anew, so content
// written back reads back the same. The structure leaves out the byte before the end offset
// only when it is white space, so ending a run early at such a byte drops exactly the rest.
void qbpdf::ContentParser::endDataAt(qsizetype position)
{
    // Say the mark is 0 and the bytes are "n", two spaces, then an element at position 3. The loop
    // steps back from 3 to 1, and 2 is passed as the end offset; the structure drops the space at
    // 1 and keeps just "n". With no white space before the position, the position itself is passed
    // and no byte is lost. The mark bounds the loop, so a run cannot reach back into the previous
    // element.
    qsizetype end = position;
    while (end > m_dataMark && QBPDFIsWhitespace(m_bytes[end - 1]))
        --end;
    m_structure->addDataWithEndOffset(end < position ? end + 1 : position);
}

void qbpdf::ContentParser::markDataAfter(qsizetype position)
{
    // The mark moves past the white space after an element, which makes the next run start at
    // content. If another element follows at once, the run between them is empty.
    m_dataMark = qbpdf::skipWhitespace(m_bytes, position);
    m_structure->markDataStartAt(m_dataMark);
}

// Closes the pending run, adds the element, then opens the next run behind it. The order decides
// the order in the tree: adding first would put the element ahead of the bytes that precede it.
// Callers finish their operand checks before calling, because a false return must leave the run
// untouched.
template<typename Add>
void qbpdf::ContentParser::addElement(qsizetype dataStart, qsizetype dataEnd, Add add)
{
    endDataAt(dataStart);
    add();
    markDataAfter(dataEnd);
}

// Finds the handler for one operator and returns true when it has been dealt with. False covers
// unknown operators, missing or wrong operands, and path construction, which is recorded in m_path
// while its bytes remain in the data.
bool qbpdf::ContentParser::handleModelledOperator(Op op, const Token &token)
{
    const auto &structure = m_structure;
    const qsizetype start = token.start;
    const qsizetype end = token.end();
    // The data of an operator with n operands starts at its first operand.
    const auto e0 = [&](int n) { return n == 0 ? start : operand(0, n).start; };

    // Path construction is the commonest, so it is looked at first.
    if (op.size() == 1 && std::strchr("mlcvyh", op[0]))
        return handlePathOperator(op, token);
    if (op == "q" || op == "Q")
        return handleSaveOrRestore(token);
    if (op == "cm") {
        if (!hasOperands(6))
            return false;
        // The new matrix is the left factor, so it acts on a point before the old CTM does. Under
        // a CTM that scales by 2, "1 0 0 1 5 0 cm" takes the origin to (5, 0) and then to (10, 0).
        const QTransform matrix = matrixOf(6);
        QBPDFGraphicsState &gstate = m_sink.graphicsState();
        gstate.setCTM(matrix * gstate.CTM());
        addElement(e0(6), end, [&] { structure->addWithTransform(matrix); });
        return true;
    }
    // These three are recorded in the tree; unlike "cm" they do not touch the sink's graphics
    // state here.
    if (op == "w" || op == "M" || op == "i") {
        if (!hasOperands(1))
            return false;
        const auto value = realOf(operand(0, 1));
        addElement(e0(1), end, [&] {
            if (op == "w")
                structure->addWithLineWidth(value);
            else if (op == "M")
                structure->addWithMiterLimit(value);
            else
                structure->addWithFlatness(value);
        });
        return true;
    }
    if (op == "J" || op == "j") {
        if (!hasOperands(1))
            return false;
        // The cast cuts off a fraction, so "1.9 J" is recorded as 1.
        const auto value = qint64(numberOf(operand(0, 1)));
        addElement(e0(1), end, [&] { op == "J" ? structure->addWithLineCap(value) : structure->addWithLineJoin(value); });
        return true;
    }
    if (op == "d") {
        if (!hasOperands(2))
            return false;
        // The dash array counts as one operand, so "[3 2] 0 d" has two. Something other than an
        // array in its place leaves the whole operator in the data.
        const QBPDFObjectPtr pattern = objectOf(operand(0, 2));
        const auto dashes = pattern ? pattern->asArray() : nullptr;
        if (!dashes)
            return false;
        const auto phase = realOf(operand(1, 2));
        addElement(e0(2), end, [&] {
            structure->addWithDashPattern(dashes, phase);
        });
        return true;
    }
    if (op == "ri" || op == "sh") {
        const auto name = hasOperands(1) ? nameOf(operand(0, 1)) : nullptr;
        if (!name)
            return false;
        addElement(e0(1), end, [&] { op == "ri" ? structure->addWithRenderIntent(name) : structure->addWithShade(name); });
        return true;
    }
    if (op == "gs")
        return handleExtGState(token);
    if (op == "n") {
        // Drops the current path without making an element of it. In "0 0 m 5 5 l n" the
        // construction bytes go out as a data run, followed by the no-op element. After a "W" the
        // path is already gone and this changes nothing.
        endPath();
        addElement(start, end, [&] { structure->addNoop(); });
        return true;
    }
    if (op == "BT") {
        // Text positions do not carry over from an earlier text object: both the text matrix and
        // the line matrix start again from the identity.
        m_sink.graphicsState().setTextAndLineMatrix(QTransform());
        addElement(start, end, [&] { structure->beginText(); });
        return true;
    }
    if (op == "ET") {
        addElement(start, end, [&] { structure->endText(); });
        return true;
    }
    if (op == "BX" || op == "EX") {
        addElement(start, end, [&] { op == "BX" ? structure->addBX() : structure->addEX(); });
        return true;
    }
    if (op == "Do")
        return handleDo(token);
    if (op == "CS" || op == "cs")
        return handleColorSpace(op == "CS", token);
    // Each family returns false for names it does not know, so the next one is tried. The "T"
    // operators come last and are told apart by their second letter; "Tj" and "TJ" also begin with
    // "T" but belong to the text showing handler before them.
    return handlePathOperator(op, token) || handleColorOperator(op, token) || handleMarkedContentOperator(op, token)
        || handleTextShowingOperator(op, token)
        || (op.size() == 2 && op[0] == 'T' && handleTextStateOperator(op[1], token));
}

// The sink's saved states and the structure's blocks move together. Because addElement ends the
// pending run before popStack(), data standing just before a "Q" stays inside the block that the
// "Q" closes.
bool qbpdf::ContentParser::handleSaveOrRestore(const Token &token)
{
    if (m_bytes[token.start] == 'q') {
        m_sink.saveGraphicsState();
        addElement(token.start, token.end(), [&] { m_structure->pushStack(); });
    } else {
        m_sink.restoreGraphicsState();
        addElement(token.start, token.end(), [&] { m_structure->popStack(); });
    }
    return true;
}

bool qbpdf::ContentParser::handleTextStateOperator(char second, const Token &token)
{
    QBPDFGraphicsState &gstate = m_sink.graphicsState();
    const auto &structure = m_structure;
    const qsizetype end = token.end();
    switch (second) {
    case 'c':
    case 'w':
    case 'z':
    case 'L':
    case 's': {
        if (!hasOperands(1))
            return false;
        // The number goes two ways: the object is kept for the tree, and its float value is set in
        // the graphics state that later text is shown with.
        const auto value = realOf(operand(0, 1));
        const auto number = float(value->realValue());
        addElement(operand(0, 1).start, end, [&] {
            switch (second) {
            case 'c':
                gstate.setTcharSpacing(number);
                structure->addWithCharSpacing(value);
                break;
            case 'w':
                gstate.setTwordSpacing(number);
                structure->addWithWordSpacing(value);
                break;
            case 'z':
                gstate.setThorizontalScaling(number);
                structure->addWithHScale(value);
                break;
            case 'L':
                gstate.setTleading(number);
                structure->addWithLeading(value);
                break;
            default:
                gstate.setTrise(number);
                structure->addWithTextRise(value);
                break;
            }
        });
        return true;
    }
    case 'f': {
        // The slash is tested first, so an operand that is no name at all is passed over silently;
        // resourceNameOf would log it as an invalid font name.
        if (!hasOperands(2) || m_bytes[operand(0, 2).start] != '/')
            return false;
        const auto name = resourceNameOf(operand(0, 2), "font");
        if (!name)
            return false;
        const auto size = realOf(operand(1, 2));
        gstate.setTfont(name->stringValue());
        // The key is looked up now, when the operator is read, as the same font name may mean
        // another font inside a form with resources of its own.
        gstate.setTfontKey(m_sink.fontKey(name->stringValue()));
        gstate.setTfontSize(float(size->realValue()));
        addElement(operand(0, 2).start, end, [&] { structure->addWithFont(name, size); });
        return true;
    }
    case 'r': {
        if (!hasOperands(1))
            return false;
        // The fraction is cut off and the low byte kept, so 2.7 gives 2 and 258 gives 2 as well.
        const auto mode = quint8(qint64(numberOf(operand(0, 1))) & 0xFF);
        gstate.setTmode(mode);
        addElement(operand(0, 1).start, end, [&] { structure->addWithTextRenderMode(mode); });
        return true;
    }
    case 'd':
    case 'D': {
        if (!hasOperands(2))
            return false;
        const auto tx = realOf(operand(0, 2));
        const auto ty = realOf(operand(1, 2));
        // "TD" also sets the leading, to the negated vertical step: "0 -14 TD" makes it 14 and
        // moves down by 14, and a following "T*" then moves down by 14 again.
        if (second == 'D')
            gstate.setTleading(float(-ty->realValue()));
        gstate.moveToNextLine(tx->realValue(), ty->realValue());
        addElement(operand(0, 2).start, end,
                   [&] { second == 'D' ? structure->addWithTD(tx, ty) : structure->addWithTd(tx, ty); });
        return true;
    }
    case 'm': {
        if (!hasOperands(6))
            return false;
        const QTransform matrix = matrixOf(6);
        // The matrix replaces the text and line matrices; it is not multiplied onto them as "cm"
        // is onto the CTM.
        gstate.setTextAndLineMatrix(matrix);
        addElement(operand(0, 6).start, end, [&] { structure->addWithTextMatrix(matrix); });
        return true;
    }
    case '*':
        // The leading is negated because a positive one means moving down: 14 becomes a step of
        // (0, -14).
        gstate.moveToNextLine(0, -double(gstate.Tleading()));
        addElement(token.start, end, [&] { structure->addTStar(); });
        return true;
    default:
        return false;
    }
}

// Handles the operators that give colour as numbers. "G", "RG", "K" and their lower-case forms fix
// the space and the component count themselves; "SC" and "sc" take both from what is current and
// given.
bool qbpdf::ContentParser::handleColorOperator(Op op, const Token &token)
{
    QBPDFGraphicsState &gstate = m_sink.graphicsState();
    // A capital first letter marks the stroking variant, and a lower-case one the colour used for
    // filling.
    const bool stroking = op.size() >= 1 && (op[0] == 'G' || op[0] == 'R' || op[0] == 'K' || op[0] == 'S');
    int count = 0;
    QBPDFColorSpace colorSpace = QBPDFColorSpaces::DeviceGray;
    if (op == "G" || op == "g") {
        count = 1;
    } else if (op == "RG" || op == "rg") {
        count = 3;
        colorSpace = QBPDFColorSpaces::DeviceRGB;
    } else if (op == "K" || op == "k") {
        count = 4;
        colorSpace = QBPDFColorSpaces::DeviceCMYK;
    } else if (op == "SC" || op == "sc") {
        // As many components as were given, up to four, in the current colour space.
        count = std::min(m_operandCount, 4);
        // "SC" and "sc" read the space set earlier and do not change it, so the same three numbers
        // may give different colours after a different "cs".
        const quint8 current = stroking ? gstate.strokeColorSpace() : gstate.nonstrokeColorSpace();
        std::array<double, 4> components{};
        QBPDFArrayList reals;
        for (int i = 0; i < count; ++i) {
            reals.append(realOf(operand(i, count)));
            components[size_t(i)] = reals.back()->realValue();
        }
        // The span is cut to the number of components given, as qColorWithComponents decides by
        // that number for spaces above DeviceCMYK; the unused zeros of the array must not be
        // counted.
        const QColor color = qColorWithComponents(std::span(components).first(size_t(count)), current);
        stroking ? gstate.setStrokeColor(color) : gstate.setNonstrokeColor(color);
        // Without operands there is no first operand to start from, so the element then begins at
        // the operator itself.
        addElement(count ? operand(0, count).start : token.start, token.end(),
                   [&] { m_structure->addWithSc(QBPDFMakeArray(reals), stroking); });
        return true;
    } else {
        return false;
    }
    // Fewer operands than the operator needs leave it in the data, with space and colour
    // unchanged.
    if (!hasOperands(count))
        return false;
    std::array<double, 4> components{};
    QList<std::shared_ptr<QBPDFObjectReal>> reals;
    reals.reserve(count);
    for (int i = 0; i < count; ++i) {
        reals.append(realOf(operand(i, count)));
        components[size_t(i)] = reals.back()->realValue();
    }
    const QColor color = qColorWithComponents(std::span(components).first(size_t(count)), colorSpace);
    // Space and colour are set together, so a later "SC" or "sc" is read in the space chosen here.
    // "1 0 0 rg" sets the nonstroking space to DeviceRGB and the colour to red.
    if (stroking) {
        gstate.setStrokeColorSpace(colorSpace);
        gstate.setStrokeColor(color);
    } else {
        gstate.setNonstrokeColorSpace(colorSpace);
        gstate.setNonstrokeColor(color);
    }
    addElement(operand(0, count).start, token.end(), [&] { m_structure->addWithColorSpace(colorSpace, reals, stroking); });
    return true;
}

bool qbpdf::ContentParser::handleColorSpace(bool stroking, const Token &token)
{
    const auto name = hasOperands(1) ? resourceNameOf(operand(0, 1), "colorspace") : nullptr;
    if (!name)
        return false;
    // Added before the name is looked up: the operator belongs in the tree even if its space turns
    // out unknown. From here on the function returns true, and a failed lookup merely leaves the
    // space in the graphics state as it was.
    addElement(operand(0, 1).start, token.end(), [&] { m_structure->addWithColorSpace(name, stroking); });

    const QString text = name->stringValue();
    quint8 code = QBPDFColorSpaceFromString(text);
    if (code == QBPDFColorSpaces::Other) {
        // Known space names have been settled by now, so the resources are searched just for names
        // the page or form defines itself.
        const QBPDFObjectPtr resourcesEntry = resourcesAtPosition(token.start);
        const auto resources = resourcesEntry ? resourcesEntry->asDictionary() : nullptr;
        const QBPDFObjectPtr colorSpaces = resources ? resources->object(u"ColorSpace"_s) : nullptr;
        if (!colorSpaces || !colorSpaces->asDictionary())
            return true;
        const QBPDFObjectPtr found = resourceEntry(token.start, u"ColorSpace"_s, text);
        const QBPDFObjectPtr entry = found ? found->resolvedObject() : nullptr;
        QString family = familyName(entry);
        if (family.isEmpty()) {
            qbpdf::logLine(u"found invalid color space object with name `%1`, skipping."_s.arg(text));
            // Falls back to the operator's own name. That name was already found to be unknown
            // above, so this normally ends at the return below.
            family = text;
        }
        const auto array = family == u"ICCBased"_s && entry ? entry->asArray() : nullptr;
        // An ICC space is an array of the name and the profile stream, so element 1 is what
        // carries /Alternate and /N. For example, a resource [/ICCBased stream] whose stream has
        // /N 3 and no known alternate ends as DeviceRGB.
        code = array ? iccColorSpace(array->object(1)) : QBPDFColorSpaceFromString(family);
        if (code == QBPDFColorSpaces::Other)
            return true;
    }
    QBPDFGraphicsState &gstate = m_sink.graphicsState();
    stroking ? gstate.setStrokeColorSpace(code) : gstate.setNonstrokeColorSpace(code);
    return true;
}

bool qbpdf::ContentParser::handleExtGState(const Token &token)
{
    const auto name = hasOperands(1) ? resourceNameOf(operand(0, 1), "graphics state") : nullptr;
    if (!name)
        return false;
    // A name that leads to no dictionary leaves the operator in the data and the state unchanged.
    const QBPDFObjectPtr entry = resourceEntry(token.start, u"ExtGState"_s, name->stringValue());
    const auto extGState = entry ? entry->asDictionary() : nullptr;
    if (!extGState)
        return false;
    m_sink.graphicsState().setValuesFromDict(extGState);
    setFontFromExtGState(name->stringValue(), extGState);
    // The sink hears of a soft mask when the dictionary holds a mask group; without one it is not
    // called.
    if (const auto group = DictionaryLookup::softMaskGroup(*extGState))
        m_sink.softMaskSet(group);
    addElement(operand(0, 1).start, token.end(), [&] { m_structure->addWithGs(name); });
    return true;
}

void qbpdf::ContentParser::setFontFromExtGState(const QString &stateName, const std::shared_ptr<QBPDFObject> &extGState)
{
    const QBPDFObjectPtr entry = extGState->object(u"Font"_s);
    const auto fontEntry = entry ? entry->asArray() : nullptr;
    if (!fontEntry)
        return;
    const QBPDFArrayList fontAndSize = fontEntry->arrayValue();
    // The array must hold exactly two items, the font and a numeric size. Otherwise the font set
    // earlier stays in force.
    const auto size = fontAndSize.size() == 2 ? fontAndSize[1]->asNumber() : std::nullopt;
    if (!size)
        return;
    // The font has no name among the /Font resources: it is kept under one made from the state's.
    const QString fontKey = u"ExtGState "_s + stateName;
    // The sink learns which font the made-up key stands for before the key enters the graphics
    // state. A state named "GS1" gives the key "ExtGState GS1".
    m_sink.fontSelected(fontKey, fontAndSize[0]);
    QBPDFGraphicsState &gstate = m_sink.graphicsState();
    gstate.setTfont(fontKey);
    gstate.setTfontSize(float(*size));
}

bool qbpdf::ContentParser::handleMarkedContentOperator(Op op, const Token &token)
{
    const auto &structure = m_structure;
    if (op == "EMC") {
        // An EMC that closes nothing stays in the data, so it is written back as it stood.
        if (m_openMarkedSequences == 0)
            return false;
        // The count belongs to one parser, and a form is read by another, so an "EMC" inside a
        // form cannot close a sequence opened on the page around it.
        --m_openMarkedSequences;
        addElement(token.start, token.end(), [&] { structure->endMarkedSequence(); });
        return true;
    }
    const bool sequence = op == "BMC" || op == "BDC";
    const bool withProperties = op == "BDC" || op == "DP";
    if (!sequence && op != "MP" && op != "DP")
        return false;
    // "BMC" and "MP" carry a tag alone; "BDC" and "DP" carry a tag followed by properties, either
    // a dictionary written in place or the name of one in the resources.
    const int count = withProperties ? 2 : 1;
    const auto tag = hasOperands(count) ? nameOf(operand(0, count)) : nullptr;
    if (!tag)
        return false;
    std::shared_ptr<QBPDFObjectDictionary> properties;
    std::shared_ptr<QBPDFObjectName> propertiesName;
    if (withProperties) {
        const QBPDFObjectPtr value = objectOf(operand(1, count));
        if (const auto name = value ? value->asName() : nullptr) {
            propertiesName = name;
            // A name that is not found is logged, yet the element is still made, with the name
            // kept and the properties null. Code that reads these elements has to expect a name
            // without a dictionary.
            const QBPDFObjectPtr found = resourceEntry(token.start, u"Properties"_s, value->stringValue());
            if (const auto dictionary = found ? found->asDictionary() : nullptr) {
                properties = dictionary;
            } else {
                const QBPDFObjectPtr resourcesEntry = resourcesAtPosition(token.start);
                const QBPDFObjectPtr resources = resourcesEntry ? resourcesEntry->resolvedObject() : nullptr;
                qbpdf::logLine(u"Couldn't find expected properties for mark %1, properties name %2, in resources: %3"_s.arg(
                    tag->stringValue(), value->stringValue(), resources ? resources->description() : u"(null)"_s));
            }
        } else if (const auto dictionary = value ? value->asDictionary() : nullptr) {
            properties = dictionary;
        } else {
            qbpdf::logLine(u"Unexpected object type for mark properties dictionary: %1"_s.arg(value ? value->description()
                                                                                           : u"(null)"_s));
            // Returns before the element and the count are touched, so the operator stays in the
            // data.
            return false;
        }
    }
    addElement(operand(0, count).start, token.end(), [&] {
        if (sequence) {
            // Counted where the element is made, which keeps the number equal to the sequences
            // open in the structure; a "BMC" or "BDC" refused earlier is not counted.
            ++m_openMarkedSequences;
            structure->startMarkedSequenceWithName(tag, properties, propertiesName);
        } else {
            structure->addWithMarkedPointName(tag, properties, propertiesName);
        }
    });
    return true;
}

QPointF qbpdf::ContentParser::mapped(Operand x, Operand y) const
{
    // Points go through the CTM at the moment they are read, so m_path holds display coordinates
    // and a "cm" between two points affects the later one alone.
    return m_sink.graphicsState().CTM().map(QPointF(numberOf(x), numberOf(y)));
}

void qbpdf::ContentParser::endPath()
{
    m_path.clear();
    m_hasPath = false;
}

// Remembers the first byte of the path. Later subpaths keep that start, so "0 0 m 5 0 l 9 9 m 9 5
// l S" becomes one element from the first "0".
void qbpdf::ContentParser::startPathIfNone(qsizetype start)
{
    if (m_hasPath)
        return;
    m_hasPath = true;
    m_pathStart = start;
}

// Adds to m_path for construction operators and returns false, then turns the path into an element
// once a painting or clipping operator arrives. Lines and curves without a current path are
// ignored here and stay in the data.
bool qbpdf::ContentParser::handlePathOperator(Op op, const Token &token)
{
    if (op == "m" || op == "l") {
        if (!hasOperands(2))
            return false;
        if (op == "m")
            startPathIfNone(operand(0, 2).start);
        if (!m_hasPath)
            return false;
        const QPointF point = mapped(operand(0, 2), operand(1, 2));
        op == "m" ? m_path.moveTo(point) : m_path.lineTo(point);
        return false; // path construction stays in the data until the path is painted
    }
    if (op == "re") {
        if (!hasOperands(4))
            return false;
        startPathIfNone(operand(0, 4).start);
        const double x = numberOf(operand(0, 4));
        const double y = numberOf(operand(1, 4));
        const double w = numberOf(operand(2, 4));
        const double h = numberOf(operand(3, 4));
        const QTransform ctm = m_sink.graphicsState().CTM();
        // The four corners are mapped one by one, not as a rectangle, so a CTM with a rotation or
        // skew gives the right slanted shape.
        m_path.moveTo(ctm.map(QPointF(x, y)));
        m_path.lineTo(ctm.map(QPointF(x + w, y)));
        m_path.lineTo(ctm.map(QPointF(x + w, y + h)));
        m_path.lineTo(ctm.map(QPointF(x, y + h)));
        m_path.closeSubpath();
        return false;
    }
    if (op == "c" || op == "v" || op == "y") {
        // "c" gives both control points and the end. "v" uses the current point as the first
        // control point, and "y" uses the end point as the second. currentPosition() is mapped
        // already and must not go through the CTM again.
        const int count = op == "c" ? 6 : 4;
        if (!hasOperands(count) || !m_hasPath)
            return false;
        const QPointF a = mapped(operand(0, count), operand(1, count));
        const QPointF b = mapped(operand(2, count), operand(3, count));
        if (op == "c")
            m_path.cubicTo(a, b, mapped(operand(4, count), operand(5, count)));
        else if (op == "v")
            m_path.cubicTo(m_path.currentPosition(), a, b);
        else
            m_path.cubicTo(a, b, b);
        return false;
    }
    if (op == "h") {
        if (m_hasPath)
            m_path.closeSubpath();
        return false;
    }
    // A clip takes the path as soon as it is read and ends it, so in "0 0 5 5 re W n" the "W"
    // makes the element and "n" adds the no-op after it. The recorded bytes include the operator,
    // which is where "W" and "W*" differ.
    if (op == "W" || op == "W*")
        return paintPath(token, true);
    const bool painting = op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "b" || op == "b*"
        || op == "B" || op == "B*";
    if (!painting)
        return false;
    // Filling treats an open subpath as closed, and "s", "b" and "b*" close it by definition. "S",
    // "B" and "B*" are left out because closing would add a line to the stroke that the content
    // does not ask for.
    if (m_hasPath && op != "S" && op != "B" && op != "B*")
        m_path.closeSubpath();
    return paintPath(token, false);
}

// The path from its first operand to the operator becomes one element. Without a current path
// the operator stays in the data; bytes already in an element are never taken again.
bool qbpdf::ContentParser::paintPath(const Token &token, bool clip)
{
    if (!m_hasPath)
        return false;
    if (clip)
        m_path.closeSubpath();
    // If an operator such as "2 w" became an element in the middle of the path, the mark lies
    // beyond the path's start. With a start of 10 and a mark of 30 the element begins at 30 or
    // after, while m_path still holds the points read before it.
    const qsizetype start = qbpdf::skipWhitespaceAndComments(m_bytes.first(token.start), std::max(m_pathStart, m_dataMark));
    const QByteArrayView bytes = m_bytes.sliced(start, token.end() - start);
    // Built before endPath(), which empties m_path. The sink is told last, when the element is in
    // the structure.
    const auto contentPath = clip ? qbpdf::RecordedContentPath::clipPath(m_path, bytes) : qbpdf::RecordedContentPath::paintedPath(m_path, bytes);
    endPath();
    addElement(start, token.end(), [&] {
        clip ? m_structure->addWithClipPath(contentPath) : m_structure->addWithPath(contentPath);
    });
    m_sink.pathPainted(contentPath);
    return true;
}

// Updates the text state, has the sink show the string, and wraps the resulting blob in an
// element. The quote operators first do the work of "T*", and the double quote also sets both
// spacings, so these changes come before showText() reads the state.
bool qbpdf::ContentParser::handleTextShowingOperator(Op op, const Token &token)
{
    const bool singleQuote = op == "'";
    const bool doubleQuote = op == "\"";
    if (!singleQuote && !doubleQuote && op != "Tj" && op != "TJ")
        return false;
    const int count = doubleQuote ? 3 : 1;
    if (!hasOperands(count))
        return false;
    QBPDFGraphicsState &gstate = m_sink.graphicsState();
    if (singleQuote || doubleQuote)
        gstate.moveToNextLine(0, -double(gstate.Tleading()));
    if (doubleQuote) {
        // The double quote's operands are word spacing, character spacing, then the string; "2 1
        // (Hi)" sets 2 and 1.
        gstate.setTwordSpacing(float(numberOf(operand(0, 3))));
        gstate.setTcharSpacing(float(numberOf(operand(1, 3))));
    }
    const Operand text = operand(count - 1, count);
    const qsizetype index = streamIndexAtPosition(text.start);
    const auto &stream = m_streams.at(index);
    const StreamRange range = m_ranges[size_t(index)];
    // The numbers of the double quote stay in the data before the element.
    endDataAt(text.start);
    // The sink gets the text's place relative to its own stream: with a range starting at 100, an
    // operand at 120 is passed as 20, together with that stream's bytes.
    const auto blob = m_sink.showText(stream, {text.start - range.location, text.length},
                                      m_bytes.sliced(range.location, range.length));
    if (!blob) {
        // The operand and operator go on in the next data run, after what was flushed.
        markDataAfter(text.start);
        return true;
    }
    const auto operation = singleQuote ? QBPDFStreamTextOperation::singleQuote
        : doubleQuote                  ? QBPDFStreamTextOperation::doubleQuote
        : op == "Tj"                   ? QBPDFStreamTextOperation::showString
                                       : QBPDFStreamTextOperation::showArray;
    m_structure->addWithTextOperation(operation, blob);
    // Without this mark the string and operator would go out a second time in the next data run.
    markDataAfter(token.end());
    return true;
}

bool qbpdf::ContentParser::handleDo(const Token &token)
{
    const auto name = hasOperands(1) ? resourceNameOf(operand(0, 1), "xobject") : nullptr;
    if (!name)
        return false;
    const QString text = name->stringValue();
    const QBPDFObjectPtr entry = resourceEntry(token.end(), u"XObject"_s, text);
    const auto xObject = entry ? entry->asStream() : nullptr;
    if (!xObject) {
        qbpdf::logLine(u"illegal xobject with name \"%1\" was encountered on document page %2, skipping it."_s.arg(text).arg(
            m_sink.pageNumber()));
        return false;
    }
    const QBPDFObjectPtr subtypeEntry = xObject->object(u"Subtype"_s);
    // The subtype is resolved first, as it may be an indirect reference. XObjects that are neither
    // forms nor images stay in the data.
    const QString subtype = QBPDFStringValueOf(subtypeEntry ? subtypeEntry->resolvedObject() : nullptr);
    if (subtype == u"Form"_s)
        return handleForm(text, xObject, token);
    if (subtype == u"Image"_s)
        return handleImage(text, xObject, token);
    return false;
}

bool qbpdf::ContentParser::handleForm(const QString &name, const std::shared_ptr<QBPDFObjectStream> &form,
                                    const Token &token)
{
    // A form that draws itself, directly or through others, is not entered again.
    if (m_formStack.forms.contains(form.get()) || m_formStack.depth >= maximumFormDepth) {
        qbpdf::logLine(u"Form XObject \"%1\" is already being drawn or nested too deep on document page %2; not read again."_s
                     .arg(name)
                     .arg(m_sink.pageNumber()));
        return false;
    }
    if (m_formStack.drawn >= maximumFormsDrawn) {
        // Said once: every form drawn after it is left out.
        if (m_formStack.drawn++ == maximumFormsDrawn)
            qbpdf::logLine(u"More than %1 Form XObjects drawn on document page %2; the rest are not read."_s.arg(maximumFormsDrawn).arg(
                m_sink.pageNumber()));
        return false;
    }
    // The calls nest: form begun, state saved, then state restored and form ended in reverse. The
    // restore undoes the form's matrix and whatever its content changed, so the page goes on with
    // the state it had before the "Do".
    m_sink.beginForm(name, form);
    m_sink.saveGraphicsState();
    const auto formStructure = QBPDFStreamStructure::create();
    {
        // The entry lives for the nested parse alone. The inner braces end it there, so the same
        // form can be drawn again later on the page while a draw from within itself is refused.
        const FormEntry entered(m_formStack, form.get());
        // Passing false keeps the display space from being applied a second time; the form starts
        // from the CTM current at its "Do".
        qbpdf::ContentParser(m_sink, formStructure, 0, m_formStack).parse({form}, false);
    }
    addElement(operand(0, 1).start, token.end(), [&] { m_structure->addWithDoX(name, formStructure); });
    m_sink.restoreGraphicsState();
    m_sink.endForm(form);
    return true;
}

// An inline image is placed like an image XObject (the unit square under the CTM) and becomes
// an image element that writes its bytes back as they stood. It is not one of the page's image
// XObjects, so the sink is not told of it.
void qbpdf::ContentParser::handleInlineImage(qsizetype start, const qbpdf::ContentTokenizer::InlineImage &inlineImage)
{
    const auto image = QBPDFImage::imageWithXObject(qbpdf::inlineImageStream(m_document, m_content, inlineImage));
    place(*image);
    // The bytes run from the "BI" to the end of the image and are copied, so the image does not
    // depend on the parser's buffer.
    image->setInlineData(m_bytes.sliced(start, inlineImage.end - start).toByteArray());
    addElement(start, inlineImage.end, [&] { m_structure->addWithImage(image); });
}

void qbpdf::ContentParser::place(QBPDFImage &image) const
{
    const QBPDFGraphicsState &gstate = m_sink.graphicsState();
    // mapRect gives the upright bounds of the mapped square. A CTM scaling by 200 and 100 with a
    // shift of (50, 60) gives x 50, y 60, width 200, height 100. A rotation shows in these numbers
    // as larger or swapped bounds; the CTM in the copied state keeps the exact placement.
    const QRectF place = gstate.CTM().mapRect(QRectF(0, 0, 1, 1));
    image.setX(place.x());
    image.setY(place.y());
    image.setWidth(place.width());
    image.setHeight(place.height());
    // A copy, because the sink's state goes on changing with the operators that follow.
    image.setGstate(std::make_shared<QBPDFGraphicsState>(gstate));
}

bool qbpdf::ContentParser::handleImage(const QString &name, const std::shared_ptr<QBPDFObjectStream> &xObject,
                                     const Token &token)
{
    const auto image = QBPDFImage::imageWithXObject(xObject);
    place(*image);
    image->setName(name);
    addElement(operand(0, 1).start, token.end(), [&] { m_structure->addWithImage(image); });
    m_sink.imageDrawn(image);
    return true;
}

// The ranges follow each other in content order, so the one holding a position is found by
// binary search: a page may have thousands of streams and a blob asks for each of its operands.
qsizetype qbpdf::ContentParser::streamIndexAtPosition(qsizetype position) const
{
    // Finds the first range that starts after the position; the one before it is the candidate.
    // With {0, 5} and {5, 3}, position 5 gives index 1. An empty stream between them, {5, 0}, is
    // passed over because the last range starting at 5 wins.
    const auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), position,
                                        [](qsizetype at, const StreamRange &range) { return at < range.location; });
    if (after == m_ranges.begin())
        return 0;
    const auto holder = std::prev(after);
    // A position at or past the end of the candidate, such as 8 in that example, gives index 0, as
    // does an empty list of ranges. Callers that index m_streams therefore need at least one
    // stream.
    return position < holder->location + holder->length ? qsizetype(holder - m_ranges.begin()) : 0;
}

QBPDFObjectPtr qbpdf::ContentParser::resourcesAtPosition(qsizetype position) const
{
    if (!m_streams.isEmpty()) {
        const auto holder = m_streams.at(streamIndexAtPosition(position))->dictionary();
        // A stream's own resources replace the inherited ones as a whole: a name missing from them
        // is not searched for in the sink's.
        if (const QBPDFObjectPtr own = holder ? holder->object(u"Resources"_s) : nullptr)
            return own;
    }
    return m_sink.inheritedResources();
}

// Walks from resources to category to name and gives null as soon as a step is missing or is no
// dictionary, so callers have one null check to make. The position matters because the joined
// streams may have different resources.
QBPDFObjectPtr qbpdf::ContentParser::resourceEntry(qsizetype position, const QString &category, const QString &name) const
{
    const QBPDFObjectPtr resourcesEntry = resourcesAtPosition(position);
    const auto resources = resourcesEntry ? resourcesEntry->asDictionary() : nullptr;
    const QBPDFObjectPtr categoryEntry = resources ? resources->object(category) : nullptr;
    const auto entries = categoryEntry ? categoryEntry->asDictionary() : nullptr;
    return entries ? entries->object(name) : nullptr;
}
