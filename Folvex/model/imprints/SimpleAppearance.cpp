/*
 * Runs the path, colour and state operators of a PDF content stream and records what they paint as
 * painter steps, or gives up on the stream as a whole. run() gathers operands until an operator
 * comes; apply() changes the path or the state, and the painting operators end in paint(), which
 * maps the path through the matrix and appends to m_steps. What reaches past the form's box goes
 * through appendClipped(). The first thing that cannot be handled ends the run without a result,
 * so a partial drawing never gets out.
 */
#include "model/imprints/SimpleAppearance.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A painted path may reach this far past the form's box (half a hairline) and still be drawn
// whole; beyond, it is cut off at the box.
constexpr double kBoxSlack = 0.5;
// More operators than this is no small appearance.
constexpr int kMaximumOperators = 10000;

// What q saves and Q restores, with the values a form starts from. The path and the last array
// read are kept outside it, so Q does not bring them back.
struct State
{
    QTransform matrix;
    QColor fill = Qt::black;
    QColor stroke = Qt::black;
    double fillAlpha = 1;
    double strokeAlpha = 1;
    double width = 1;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    double miterLimit = 10;
    QList<qreal> dash;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
};

// Good for one run: the read position, the state and the steps are not set back, so a second run()
// would not start afresh.
class Interpreter
{
public:
    Interpreter(QByteArrayView content, const std::shared_ptr<QBPDFObjectDictionary> &resources, const QRectF &box)
        : m_content(content), m_resources(resources), m_box(box.adjusted(-kBoxSlack, -kBoxSlack, kBoxSlack, kBoxSlack))
    {
    }

    // Operands precede their operator, so numbers and names pile up and are cleared after it. A
    // string, a dictionary or another unexpected character returns none, which also rules out
    // marked content with an inline "<<" dictionary.
    std::optional<QList<RZImprintDrawing::Step>> run()
    {
        int operators = 0;
        while (skipSpace()) {
            const char c = m_content[m_at];
            if (c == '/') {
                m_names.append(readWord(1));
            } else if (c == '[') {
                if (!readArray())
                    return std::nullopt;
            } else if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
                bool read = false;
                const double value = readWord(0).toDouble(&read);
                if (!read || !std::isfinite(value))
                    return std::nullopt;
                m_numbers.append(value);
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '*') {
                if (++operators > kMaximumOperators || !apply(readWord(0)))
                    return std::nullopt;
                m_numbers.clear();
                m_names.clear();
            } else {
                return std::nullopt;
            }
        }
        // A q left without its Q makes the form not simple, too.
        return m_stack.isEmpty() ? std::optional(m_steps) : std::nullopt;
    }

private:
    bool skipSpace()
    {
        while (m_at < m_content.size()) {
            const char c = m_content[m_at];
            if (c == '%') {
                while (m_at < m_content.size() && m_content[m_at] != '\n' && m_content[m_at] != '\r')
                    ++m_at;
            } else if (std::isspace(static_cast<unsigned char>(c)) || c == 0) {
                ++m_at;
            } else {
                return true;
            }
        }
        return false;
    }

    // Reads up to white space or a delimiter and leaves m_at there. A skip of 1 passes a name's
    // slash, so "/GS0 gs" gives "GS0", the key that the resources are searched with.
    QString readWord(qsizetype skip)
    {
        const qsizetype start = m_at + skip;
        m_at = start;
        static constexpr QByteArrayView delimiters = "()<>[]{}/%";
        while (m_at < m_content.size() && !std::isspace(static_cast<unsigned char>(m_content[m_at]))
               && !delimiters.contains(m_content[m_at]))
            ++m_at;
        return QString::fromLatin1(m_content.sliced(start, m_at - start));
    }

    // Only a dash array of numbers is simple.
    bool readArray()
    {
        // m_at is on the '[' here and steps past the ']' at the end. A nested array or a string
        // reads as an empty word, which is no number, so the loop cannot stall on it.
        ++m_at;
        m_array.clear();
        while (skipSpace() && m_content[m_at] != ']') {
            bool read = false;
            const double value = readWord(0).toDouble(&read);
            // Written with a negation so that NaN fails as well as a negative length.
            if (!read || !(value >= 0))
                return false;
            m_array.append(value);
        }
        ++m_at;
        return true;
    }

    // The count has to match exactly. "1 2 3 m" fails the test, falls through to applyStyle(), is
    // unknown there too and so ends the run.
    bool numbers(qsizetype count) const { return m_numbers.size() == count; }
    QPointF point(qsizetype at) const { return QPointF(m_numbers[at], m_numbers[at + 1]); }

    bool apply(const QString &op)
    {
        if (op == u"q") {
            m_stack.append(m_state);
            // 63 nested levels pass; the 64th ends the run.
            return m_stack.size() < 64;
        }
        if (op == u"Q") {
            if (m_stack.isEmpty())
                return false;
            m_state = m_stack.takeLast();
            return true;
        }
        if (op == u"cm" && numbers(6)) {
            // The new matrix goes on the left, as QTransform applies the left factor first. After
            // "2 0 0 2 0 0 cm" and "1 0 0 1 5 0 cm" the point (1, 0) is moved to 6 and then
            // doubled to 12.
            m_state.matrix = QTransform(m_numbers[0], m_numbers[1], m_numbers[2], m_numbers[3], m_numbers[4], m_numbers[5])
                * m_state.matrix;
            return true;
        }
        if (op == u"m" && numbers(2)) {
            m_path.moveTo(point(0));
            return true;
        }
        // Without a current point QPainterPath would start the line at (0, 0); such a stream is
        // refused instead. The curve operators test the same.
        if (op == u"l" && numbers(2) && m_path.elementCount() > 0) {
            m_path.lineTo(point(0));
            return true;
        }
        if (op == u"c" && numbers(6) && m_path.elementCount() > 0) {
            m_path.cubicTo(point(0), point(2), point(4));
            return true;
        }
        if (op == u"v" && numbers(4) && m_path.elementCount() > 0) {
            // v has no first control point of its own: the current point serves. For y the end
            // point doubles as the second control point.
            m_path.cubicTo(m_path.currentPosition(), point(0), point(2));
            return true;
        }
        if (op == u"y" && numbers(4) && m_path.elementCount() > 0) {
            m_path.cubicTo(point(0), point(2), point(2));
            return true;
        }
        if (op == u"h") {
            m_path.closeSubpath();
            return true;
        }
        if (op == u"re" && numbers(4)) {
            m_path.addRect(QRectF(m_numbers[0], m_numbers[1], m_numbers[2], m_numbers[3]));
            return true;
        }
        // No clip is ever stored. Taking the slack off m_box gives back the form's own box; a clip
        // path whose mapped bounds enclose it passes without effect, a smaller one ends the run.
        // The path stays for the operator that follows, n or a painting one.
        if (op == u"W" || op == u"W*")
            return m_state.matrix.map(m_path).boundingRect().contains(m_box.adjusted(kBoxSlack, kBoxSlack, -kBoxSlack, -kBoxSlack));
        if (op == u"n") {
            m_path = QPainterPath();
            return true;
        }
        if (op == u"f" || op == u"F" || op == u"f*")
            return paint(true, false, op.endsWith(u'*'));
        if (op == u"S" || op == u"s") {
            if (op == u"s")
                m_path.closeSubpath();
            return paint(false, true, false);
        }
        if (op == u"B" || op == u"B*" || op == u"b" || op == u"b*") {
            // The lower-case forms close the path before painting it.
            if (op.startsWith(u'b'))
                m_path.closeSubpath();
            return paint(true, true, op.endsWith(u'*'));
        }
        return applyStyle(op);
    }

    // Reached by operators that apply() did not take, including those with a wrong operand count;
    // the last line returns false for what is unknown.
    bool applyStyle(const QString &op)
    {
        if ((op == u"g" || op == u"G") && numbers(1)) {
            (op == u"g" ? m_state.fill : m_state.stroke) = QColor::fromRgbF(m_numbers[0], m_numbers[0], m_numbers[0]);
            return true;
        }
        if ((op == u"rg" || op == u"RG") && numbers(3)) {
            (op == u"rg" ? m_state.fill : m_state.stroke) = QColor::fromRgbF(m_numbers[0], m_numbers[1], m_numbers[2]);
            return true;
        }
        if ((op == u"k" || op == u"K") && numbers(4)) {
            (op == u"k" ? m_state.fill : m_state.stroke)
                = QColor::fromCmykF(m_numbers[0], m_numbers[1], m_numbers[2], m_numbers[3]).toRgb();
            return true;
        }
        if (op == u"w" && numbers(1)) {
            m_state.width = m_numbers[0];
            return m_state.width >= 0;
        }
        if (op == u"J" && numbers(1)) {
            static const Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
            // Out-of-range styles are clamped, as they index the table: "5 J" gives the square
            // cap.
            m_state.cap = caps[std::clamp(int(m_numbers[0]), 0, 2)];
            return true;
        }
        if (op == u"j" && numbers(1)) {
            static const Qt::PenJoinStyle joins[] = {Qt::SvgMiterJoin, Qt::RoundJoin, Qt::BevelJoin};
            m_state.join = joins[std::clamp(int(m_numbers[0]), 0, 2)];
            return true;
        }
        if (op == u"M" && numbers(1)) {
            m_state.miterLimit = m_numbers[0];
            return true;
        }
        // The array's elements are in m_array, not among the numbers: "[3 2] 0 d" leaves the
        // single number 0 here.
        if (op == u"d" && numbers(1)) {
            m_state.dash = m_array;
            return true;
        }
        if (op == u"gs" && m_names.size() == 1)
            return applyGraphicsState(m_names.first());
        // Rendering intent, flatness and marked content change nothing drawn.
        return op == u"ri" || op == u"i" || op == u"BMC" || op == u"BDC" || op == u"EMC";
    }

    // Looks the name up under ExtGState in the resources and applies the entries to the current
    // state. Missing resources or an unknown name make the form not simple.
    bool applyGraphicsState(const QString &name)
    {
        const auto states = m_resources ? m_resources->dictionaryFor(u"ExtGState"_s) : nullptr;
        const auto state = states ? states->dictionaryFor(name) : nullptr;
        if (!state)
            return false;
        bool simple = true;
        // An unfit key does not stop the loop but is remembered in simple; the half-changed state
        // does not matter, as run() then ends. The keys of the last branch are accepted without
        // effect, while an unlisted one, such as Font, is refused.
        for (const QString &key : state->dictionaryValue().keys()) {
            const QBPDFObjectPtr value = state->object(key);
            if (!value)
                continue;
            if (key == u"CA" || key == u"ca")
                (key == u"CA" ? m_state.strokeAlpha : m_state.fillAlpha) = std::clamp(value->realValue(), 0.0, 1.0);
            else if (key == u"LW")
                m_state.width = value->realValue();
            else if (key == u"BM")
                simple &= applyBlend(value->stringValue());
            else if (key == u"SMask")
                simple &= value->objectType() == QBPDFObjectTypeName && value->stringValue() == u"None";
            else
                simple &= key == u"Type" || key == u"SA" || key == u"AIS" || key == u"OP" || key == u"op" || key == u"OPM";
        }
        return simple;
    }

    // Blend modes other than these end the run, leaving the form to the renderer.
    bool applyBlend(const QString &mode)
    {
        if (mode == u"Normal" || mode == u"Compatible")
            m_state.composition = QPainter::CompositionMode_SourceOver;
        else if (mode == u"Multiply")
            m_state.composition = QPainter::CompositionMode_Multiply;
        else if (mode == u"Darken")
            m_state.composition = QPainter::CompositionMode_Darken;
        else
            return false;
        return true;
    }

    // Paints the current path under the current matrix; a matrix that stretches one way more
    // than the other would need a stretched pen, which is not simple.
    bool paint(bool fill, bool stroke, bool evenOdd)
    {
        QPainterPath path = m_state.matrix.map(m_path);
        // Painting uses the path up, so the next one starts empty.
        m_path = QPainterPath();
        path.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        const QTransform &m = m_state.matrix;
        // The lengths of the two unit vectors after mapping. "2 0 0 3 0 0 cm" gives 2 and 3 and
        // rejects a stroke; a fill still passes, since its path is mapped point by point. A
        // rotation keeps them equal.
        const double xScale = std::hypot(m.m11(), m.m12()), yScale = std::hypot(m.m21(), m.m22());
        if (stroke && std::abs(xScale - yScale) > 1e-6 * std::max(xScale, yScale))
            return false;
        // The path is already mapped, so the pen has to be scaled to match: width 2 under a scale
        // of 3 gives 6.
        const double width = m_state.width * xScale;
        // A straight edge reaches out by half the width; the full width leaves room for caps and
        // corners.
        const QRectF reach = path.boundingRect().adjusted(-width, -width, width, width);
        const bool inside = m_box.contains(stroke ? reach : path.boundingRect());
        RZImprintDrawing::Step step;
        step.path = path;
        step.composition = m_state.composition;
        if (fill) {
            QColor color = m_state.fill;
            color.setAlphaF(float(m_state.fillAlpha));
            step.brush = QBrush(color);
        }
        if (stroke) {
            QColor color = m_state.stroke;
            color.setAlphaF(float(m_state.strokeAlpha));
            QPen pen(color, width, Qt::SolidLine, m_state.cap, m_state.join);
            pen.setMiterLimit(m_state.miterLimit);
            if (!m_state.dash.isEmpty()) {
                // The lengths below are divided by the width, so a dashed hairline is refused.
                if (!(m_state.width > 0))
                    return false;
                // Qt counts dash lengths in pen widths and wants an even number of them. [3 2] at
                // width 2 becomes 1.5 and 1; both values are unscaled, and scaling would not
                // change their ratio. An odd array is doubled, [2 1 3] to six entries, which
                // repeats the same on-off cycle. The floor of 1e-3 keeps a zero length above zero.
                QList<qreal> pattern;
                for (const qreal length : std::as_const(m_state.dash))
                    pattern.append(std::max(length / m_state.width, 1e-3));
                if (pattern.size() % 2 == 1)
                    pattern += pattern;
                pen.setDashPattern(pattern);
            }
            step.pen = pen;
        }
        // Painting nothing is no failure: the run goes on without a step.
        if (path.isEmpty())
            return true;
        if (inside) {
            m_steps.append(step);
            return true;
        }
        return appendClipped(step, fill, stroke);
    }

    // What reaches past the form's box is cut off there, as the form's box clips it: the fill
    // and the outline of the stroke become filled paths inside the box.
    bool appendClipped(const RZImprintDrawing::Step &step, bool fill, bool stroke)
    {
        // m_box without its slack, so the cut is at the form's own box.
        QPainterPath box;
        box.addRect(m_box.adjusted(kBoxSlack, kBoxSlack, -kBoxSlack, -kBoxSlack));
        RZImprintDrawing::Step clipped = step;
        clipped.pen = Qt::NoPen;
        // The fill comes before the stroke so that the outline lies on top, as it does in an uncut
        // step.
        if (fill) {
            clipped.path = step.path.intersected(box);
            m_steps.append(clipped);
        }
        if (stroke) {
            // A zero-width pen has no area to outline and cut, so it is left to the renderer.
            if (!(step.pen.widthF() > 0))
                return false;
            QPainterPath outline = QPainterPathStroker(step.pen).createStroke(step.path);
            // The outline can overlap itself; with the odd-even rule the overlaps would become
            // holes.
            outline.setFillRule(Qt::WindingFill);
            clipped.path = outline.intersected(box);
            clipped.brush = QBrush(step.pen.color());
            m_steps.append(clipped);
        }
        return true;
    }

    // A view: the caller's bytes have to outlive the run.
    QByteArrayView m_content;
    std::shared_ptr<QBPDFObjectDictionary> m_resources;
    // The form's box grown by kBoxSlack on every side.
    QRectF m_box;
    qsizetype m_at = 0;
    QList<double> m_numbers;
    QStringList m_names;
    // Kept until the next '[', unlike the numbers and names.
    QList<qreal> m_array;
    // In the stream's coordinates; paint() maps it with the matrix in force at that moment.
    QPainterPath m_path;
    State m_state;
    QList<State> m_stack;
    QList<RZImprintDrawing::Step> m_steps;
};

} // namespace

std::optional<QList<RZImprintDrawing::Step>> SimpleAppearance::stepsOf(QByteArrayView content,
                                                                       const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                                                       const QRectF &box)
{
    // The negated test also refuses a box whose size is NaN.
    if (!(box.width() > 0 && box.height() > 0))
        return std::nullopt;
    return Interpreter(content, resources, box).run();
}
