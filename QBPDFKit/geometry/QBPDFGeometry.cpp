/*
 * Converts rectangles, points, matrices and edge insets between their Qt form, text and PDF
 * arrays, and supplies edge arithmetic that holds for negative sizes. Text is parsed by loops
 * around numberAt, which moves a position past one number at a time. PDF arrays are read through
 * elementsOf and numberOf, which turn a missing array into an empty list and a missing number into
 * 0, so the readers check the element count before indexing. The writers put the numbers in the
 * order the matching readers expect.
 */
#include <QBPDFKit/geometry/QBPDFGeometry.h>

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QVarLengthArray>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The "%f" text of a number (six decimals, a point whatever the locale).
struct FixedSix
{
    std::array<char, 400> digits; // holds the largest double with six decimals
    std::size_t length;

    explicit FixedSix(double value)
    {
        // A sign, 309 digits, the point and six decimals make 317 characters at most, so the
        // result needs no error check.
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 6);
        length = std::size_t(written.ptr - digits.data());
    }
};

double roundedAsWritten(double value)
{
    // Rounding goes through the written text, so the result is the number a reader of that text
    // would get back.
    const QByteArray text = qbpdf::trimmedFloatBytes(value);
    double rounded = value; // kept for a text from_chars cannot read back
    std::from_chars(text.constData(), text.constData() + text.size(), rounded);
    return rounded;
}

bool isNumberCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
}

// The number written at `position` (an optional sign, digits with a point, an exponent), and
// `position` moved past it; nullopt and `position` unchanged when no number starts there.
std::optional<double> numberAt(const QString &text, qsizetype &position)
{
    // Longer than any number text worth reading; the bound keeps scans over junk linear.
    constexpr qsizetype longestNumber = 400;
    qsizetype end = position;
    // Just the character set is tested here; from_chars decides where the number ends. For "1-2"
    // it stops after 1, and the next call starts at the minus.
    while (end < text.size() && end - position < longestNumber && isNumberCharacter(text[end]))
        ++end;
    // Read from a buffer on the stack: matrices of the graphics state are read this way often.
    std::array<char, longestNumber> token;
    const qsizetype length = end - position;
    for (qsizetype i = 0; i < length; ++i)
        token[size_t(i)] = char(text[position + i].unicode());
    // from_chars takes no plus sign.
    const qsizetype sign = length > 0 && token[0] == '+' ? 1 : 0;
    double number = 0;
    const auto read = std::from_chars(token.data() + sign, token.data() + length, number);
    // A value out of range, such as 1e999, fails here like a text without digits, and the position
    // stays where it was.
    if (read.ec != std::errc())
        return std::nullopt;
    // Counted from the start of the buffer, so a skipped plus sign is included: "+5" moves the
    // position by 2.
    position += read.ptr - token.data();
    return number;
}

// The elements of an array; none for a missing array. The list is shared, not copied.
QBPDFArrayList elementsOf(const QBPDFObjectPtr &array)
{
    return array ? array->arrayValue() : QBPDFArrayList();
}

// The number of an element; an indirect number is followed to its value.
double numberOf(const QBPDFObjectPtr &element)
{
    const QBPDFObjectPtr value = element ? element->resolvedObject() : nullptr;
    return value ? value->realValue() : 0;
}

QBPDFArrayList realsOf(std::initializer_list<double> numbers)
{
    QBPDFArrayList reals;
    reals.reserve(qsizetype(numbers.size()));
    for (const double number : numbers)
        reals.push_back(QBPDFMakeReal(number));
    return reals;
}

} // namespace

bool QBPDFCGFloatIsValid(double value)
{
    return std::isfinite(value);
}

bool QBPDFCGPointIsValid(QPointF point)
{
    return QBPDFCGPointIsValid(point.x(), point.y());
}

bool QBPDFCGPointIsValid(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

double qbpdf::minX(const QRectF &rect)
{
    // With a negative width, x is the right edge: x 10 and width -4 give 6.
    return std::min(rect.x(), rect.x() + rect.width());
}

double qbpdf::maxX(const QRectF &rect)
{
    return std::max(rect.x(), rect.x() + rect.width());
}

double qbpdf::midX(const QRectF &rect)
{
    return rect.x() + rect.width() / 2;
}

double qbpdf::minY(const QRectF &rect)
{
    return std::min(rect.y(), rect.y() + rect.height());
}

double qbpdf::maxY(const QRectF &rect)
{
    return std::max(rect.y(), rect.y() + rect.height());
}

double qbpdf::midY(const QRectF &rect)
{
    return rect.y() + rect.height() / 2;
}

QRectF QBPDFNormalizeRect(const QRectF &rect)
{
    return QRectF(qbpdf::minX(rect), qbpdf::minY(rect), std::abs(rect.width()), std::abs(rect.height()));
}

QPointF qbpdf::CGRoundedPoint(QPointF point)
{
    return {roundedAsWritten(point.x()), roundedAsWritten(point.y())};
}

QRectF qbpdf::CGRoundedRect(const QRectF &rect)
{
    return {roundedAsWritten(rect.x()), roundedAsWritten(rect.y()), roundedAsWritten(rect.width()),
            roundedAsWritten(rect.height())};
}

QPointF qbpdf::CGPointTranslatedBy(QPointF point, double dx, double dy)
{
    return {point.x() + dx, point.y() + dy};
}

QRectF qbpdf::CGRectFromNSPointArray(const QList<QPointF> &points)
{
    if (points.size() != 4)
        return {};
    // Starting from the first point instead of 0 keeps the origin out of the bounds.
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF &point : points) {
        minX = std::min(minX, point.x());
        maxX = std::max(maxX, point.x());
        minY = std::min(minY, point.y());
        maxY = std::max(maxY, point.y());
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

QList<QRectF> qbpdf::CGRectArrayFromNSPointArray(const QList<QPointF> &points)
{
    QList<QRectF> rects;
    // An incomplete last group rejects the whole list, so 7 points give no rectangle at all, not
    // one.
    if (points.size() % 4 != 0)
        return rects;
    rects.reserve(points.size() / 4);
    for (qsizetype i = 0; i < points.size(); i += 4)
        rects.push_back(qbpdf::CGRectFromNSPointArray(points.sliced(i, 4)));
    return rects;
}

QSizeF qbpdf::AdjustOrientationOfSizeBasedOnSize(QSizeF size, QSizeF reference)
{
    // Compares the two width to height ratios as a whole percentage, so nearly equal shapes count
    // as equal. 200 by 100 against 100 by 50 gives 100 and is kept; against 50 by 100 it gives 400
    // and is swapped.
    const double percent = std::round((size.width() / size.height()) * 100 / (reference.width() / reference.height()));
    return percent == 100 ? size : size.transposed();
}

QBPDFEdgeInsets QBPDFMakeEdgeInsets(double left, double bottom, double right, double top)
{
    // The arguments come as left, bottom, right, top, the order of the PDF array form; the
    // initialisers have to follow the struct's declaration order instead.
    return {.left = left, .right = right, .top = top, .bottom = bottom};
}

QRectF QBPDFRectFromRectAndEdgeInsets(const QRectF &rect, const QBPDFEdgeInsets &insets)
{
    // The origin is the lower left corner, so bottom shifts y while top just shortens the height.
    // Insets of left 10, bottom 5, right 20 and top 5 turn 100 by 50 at the origin into 70 by 40
    // at (10, 5).
    return {rect.x() + insets.left, rect.y() + insets.bottom, rect.width() - insets.left - insets.right,
            rect.height() - insets.top - insets.bottom};
}

QBPDFEdgeInsets QBPDFEdgeInsetsFromOutAndInnerRect(const QRectF &outer, const QRectF &inner)
{
    // Undoes QBPDFRectFromRectAndEdgeInsets for rectangles of positive size; an inner edge lying
    // beyond the outer one gives a negative inset.
    return QBPDFMakeEdgeInsets(qbpdf::minX(inner) - qbpdf::minX(outer), qbpdf::minY(inner) - qbpdf::minY(outer),
                               qbpdf::maxX(outer) - qbpdf::maxX(inner), qbpdf::maxY(outer) - qbpdf::maxY(inner));
}

QString qbpdf::NSStringFromCGAffineTransform(const QTransform &transform)
{
    // The entries follow the PDF order a b c d tx ty. Six decimals drop anything finer, so
    // 0.0000001 is written as 0.000000.
    const double entries[] = {transform.m11(), transform.m12(), transform.m21(),
                              transform.m22(), transform.dx(),  transform.dy()};
    // Joined on the stack, so that the text is allocated once.
    QVarLengthArray<char, 128> text;
    for (const double entry : entries) {
        if (!text.isEmpty())
            text.append(' ');
        const FixedSix digits(entry);
        text.append(digits.digits.data(), qsizetype(digits.length));
    }
    return QString::fromLatin1(text.constData(), text.size());
}

QTransform qbpdf::CGAffineTransformFromNSString(const QString &text)
{
    // Starts as the identity, and reading stops at the first entry that is no number: "2 0 0"
    // gives 2 0 0 1 0 0, and a text opening with a bracket stays the identity.
    double entries[] = {1, 0, 0, 1, 0, 0};
    qsizetype position = 0;
    for (double &entry : entries) {
        while (position < text.size() && text[position].isSpace())
            ++position;
        const std::optional<double> number = numberAt(text, position);
        if (!number)
            break;
        entry = *number;
    }
    return QTransform(entries[0], entries[1], entries[2], entries[3], entries[4], entries[5]);
}

QString qbpdf::stringFromRect(const QRectF &rect)
{
    QString text;
    auto append = [&text](double number) {
        std::array<char, 32> digits;
        // Without a format, to_chars writes the shortest text that reads back as the same double,
        // at most 24 characters, so 32 suffice.
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
        text += QLatin1StringView(digits.data(), written.ptr - digits.data());
    };
    text += u"{{"_s;
    append(rect.x());
    text += u", "_s;
    append(rect.y());
    text += u"}, {"_s;
    append(rect.width());
    text += u", "_s;
    append(rect.height());
    text += u"}}"_s;
    return text;
}

QRectF qbpdf::NSRectFromString(const QString &text)
{
    double numbers[4] = {};
    int found = 0;
    // What starts no number is stepped over one character at a time, which skips braces and
    // commas: "{{1, 2}, {3, 4}}" yields 1, 2, 3, 4. numberAt leaves the position alone on failure,
    // so without the step the loop would not end. Numbers not found stay 0.
    for (qsizetype position = 0; position < text.size() && found < 4;) {
        if (const std::optional<double> number = numberAt(text, position))
            numbers[found++] = *number;
        else
            ++position;
    }
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

QRectF qbpdf::CGRectFromPDFArray(const QBPDFObjectPtr &array)
{
    const QBPDFArrayList elements = elementsOf(array);
    if (elements.size() < 4)
        return {};
    // The array holds two opposite corners in either order; [100 50 0 0] gives 100 by 50 at the
    // origin.
    const double x1 = numberOf(elements[0]), y1 = numberOf(elements[1]);
    const double x2 = numberOf(elements[2]), y2 = numberOf(elements[3]);
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

std::shared_ptr<QBPDFObjectArray> QBPDFObjectArrayFromRect(const QRectF &rect)
{
    // The last two numbers are the far corner, not the size: 30 by 40 at (10, 20) becomes [10 20
    // 40 60].
    return QBPDFMakeArray(realsOf({rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()}));
}

std::shared_ptr<QBPDFObjectArray> QBPDFObjectArrayFromTransform(const QTransform &transform)
{
    return QBPDFMakeArray(
        realsOf({transform.m11(), transform.m12(), transform.m21(), transform.m22(), transform.dx(), transform.dy()}));
}

QTransform qbpdf::CGAffineTransformFromQBPDFObjectArray(const QBPDFObjectPtr &array)
{
    const QBPDFArrayList e = elementsOf(array);
    // A default QTransform is the identity, so a missing array or one of another length gives a
    // matrix that changes nothing.
    if (e.size() != 6)
        return {};
    return QTransform(numberOf(e[0]), numberOf(e[1]), numberOf(e[2]), numberOf(e[3]), numberOf(e[4]), numberOf(e[5]));
}

QList<QPointF> qbpdf::NSArrayFromPDFArrayPoints(const QBPDFObjectPtr &array)
{
    const QBPDFArrayList elements = elementsOf(array);
    QList<QPointF> points;
    points.reserve(elements.size() / 2);
    // Stops before an unpaired last number, which is dropped.
    for (qsizetype i = 0; i + 1 < elements.size(); i += 2)
        points.push_back({numberOf(elements[i]), numberOf(elements[i + 1])});
    return points;
}

std::shared_ptr<QBPDFObjectArray> QBPDFArrayPointsFromNSArray(const QList<QPointF> &points,
                                                              const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    QBPDFArrayList reals;
    reals.reserve(points.size() * 2);
    for (const QPointF &point : points) {
        reals.push_back(QBPDFMakeReal(point.x()));
        reals.push_back(QBPDFMakeReal(point.y()));
    }
    return QBPDFMakeArrayWithDocument(reals, document);
}

std::shared_ptr<QBPDFObjectArray> QBPDFArrayFromEdgeInsets(const QBPDFEdgeInsets &insets)
{
    return QBPDFMakeArray(realsOf({insets.left, insets.bottom, insets.right, insets.top}));
}

QBPDFEdgeInsets QBPDFEdgeInsetsFromPDFArray(const QBPDFObjectPtr &array)
{
    const QBPDFArrayList e = elementsOf(array);
    // Insets need exactly four elements, whereas CGRectFromPDFArray ignores extra ones.
    if (e.size() != 4)
        return {};
    return QBPDFMakeEdgeInsets(numberOf(e[0]), numberOf(e[1]), numberOf(e[2]), numberOf(e[3]));
}

bool qbpdf::rectsMeet(const QRectF &a, const QRectF &b)
{
    // The comparisons include equality, so rectangles that share just an edge or a corner meet.
    return qbpdf::minX(a) <= qbpdf::maxX(b) && qbpdf::minX(b) <= qbpdf::maxX(a)
        && qbpdf::minY(a) <= qbpdf::maxY(b) && qbpdf::minY(b) <= qbpdf::maxY(a);
}
