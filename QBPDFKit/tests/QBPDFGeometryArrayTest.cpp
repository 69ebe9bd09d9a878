/*
 * Checks the conversions between PDF number arrays and Qt geometry in both directions, for
 * rectangles, transforms, point lists and edge insets. Inputs come mostly from numbers(), which
 * mixes integer and real objects, and outputs are unpacked by realsIn(), which also insists on
 * real elements. Transforms and insets are sent through both directions, so writer and reader must
 * agree on the element order. Rectangles tolerate surplus numbers while transforms and insets need
 * an exact count, and an array that does not fit gives the default-constructed value.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// Whole values become integer objects and the rest real ones, so {0.5, -1.25, 10, 10} yields two
// of each. Values must fit in a qint64, because the test for wholeness casts to that type.
QBPDFObjectPtr numbers(std::initializer_list<double> values)
{
    QBPDFArrayList elements;
    for (const double value : values) {
        if (value == double(qint64(value)))
            elements.push_back(QBPDFMakeInteger(qint64(value)));
        else
            elements.push_back(QBPDFMakeReal(value));
    }
    return QBPDFMakeArray(elements);
}

// The values of an array made from geometry, which must all be reals.
QList<double> realsIn(const std::shared_ptr<QBPDFObjectArray> &array)
{
    QList<double> values;
    for (const QBPDFObjectPtr &element : array->arrayValue()) {
        // EXPECT rather than ASSERT, because ASSERT macros do not compile in a function that
        // returns a value.
        EXPECT_EQ(element->objectType(), QBPDFObjectTypeReal);
        values.push_back(element->realValue());
    }
    return values;
}

} // namespace

TEST(QBPDFGeometryArrays, RectFromArray)
{
    // The four numbers are two opposite corners, not an origin and a size. For {10, 20, 5, 8} the
    // smaller coordinates 5 and 8 become the origin and the differences 5 and 12 the size.
    const struct
    {
        const char *what;
        QBPDFObjectPtr array;
        QRectF rect;
    } cases[] = {
        {"corners in any order", numbers({10, 20, 5, 8}), QRectF(5, 8, 5, 12)},
        {"too few", numbers({1, 2, 3}), QRectF()},
        {"extra numbers ignored", numbers({0, 0, 612, 792, 5}), QRectF(0, 0, 612, 792)},
        {"reals", numbers({0.5, -1.25, 10, 10}), QRectF(0.5, -1.25, 9.5, 11.25)},
        {"no array", nullptr, QRectF()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qbpdf::CGRectFromPDFArray(c.array), c.rect) << c.what;
}

TEST(QBPDFGeometryArrays, NonNumbersCountAsZeroAndOtherKindsAsEmpty)
{
    LogCapture capture;
    const QBPDFObjectPtr withName = QBPDFMakeArray({QBPDFMakeInteger(4), QBPDFMakeName(u"Fit"_s), QBPDFMakeInteger(10),
                                                    QBPDFMakeInteger(10)});
    // The name stands in for y of the first corner and counts as 0, so the corners are (4, 0) and
    // (10, 10).
    EXPECT_EQ(qbpdf::CGRectFromPDFArray(withName), QRectF(4, 0, 6, 10));
    EXPECT_EQ(qbpdf::CGRectFromPDFArray(QBPDFMakeDictionary({})), QRectF());
    EXPECT_EQ(capture.lines().size(), 2); // each wrong kind is reported by its accessor
}

TEST(QBPDFGeometryArrays, IndirectNumbersAreFollowed)
{
    const auto width = QBPDFMakeInteger(612);
    // If the reference were not resolved, it would count as a non-number, hence 0, and the box
    // would have no width.
    const QBPDFObjectPtr box = QBPDFMakeArray({QBPDFMakeInteger(0), QBPDFMakeInteger(0), QBPDFMakeReference(width),
                                               QBPDFMakeInteger(792)});
    EXPECT_EQ(qbpdf::CGRectFromPDFArray(box), QRectF(0, 0, 612, 792));
}

TEST(QBPDFGeometryArrays, ArraysFromGeometry)
{
    // Writing does not normalise: the second corner is 5 + -5 = 0 and 8 + 12 = 20, even though it
    // lies left of the first.
    EXPECT_EQ(realsIn(QBPDFObjectArrayFromRect(QRectF(5, 8, -5, 12))), (QList<double>{5, 8, 0, 20}));
    EXPECT_EQ(realsIn(QBPDFObjectArrayFromTransform(QTransform(1, 0, 0, -1, 0.5, 792))), (QList<double>{1, 0, 0, -1, 0.5, 792}));
    EXPECT_EQ(realsIn(QBPDFArrayFromEdgeInsets(QBPDFMakeEdgeInsets(1, 2, 3, 4))), (QList<double>{1, 2, 3, 4}));
    EXPECT_EQ(realsIn(QBPDFArrayPointsFromNSArray({{1, 2}, {3.25, 4}}, nullptr)), (QList<double>{1, 2, 3.25, 4}));
    EXPECT_TRUE(QBPDFArrayPointsFromNSArray({}, nullptr)->arrayValue().isEmpty());
    const auto document = QBPDFDocument::create();
    EXPECT_EQ(QBPDFArrayPointsFromNSArray({{1, 2}}, qbpdf::objectHolder(document))->document(), document);
}

TEST(QBPDFGeometryArrays, TransformFromArrayNeedsSixNumbers)
{
    EXPECT_EQ(qbpdf::CGAffineTransformFromQBPDFObjectArray(numbers({2, 0, 0, 2, 10, 20})), QTransform(2, 0, 0, 2, 10, 20));
    EXPECT_EQ(qbpdf::CGAffineTransformFromQBPDFObjectArray(numbers({2, 0, 0, 2, 10})), QTransform());
    // Unlike a rectangle, a transform with a surplus number is refused whole and reads as the
    // identity.
    EXPECT_EQ(qbpdf::CGAffineTransformFromQBPDFObjectArray(numbers({2, 0, 0, 2, 10, 20, 30})), QTransform());
    EXPECT_EQ(qbpdf::CGAffineTransformFromQBPDFObjectArray(nullptr), QTransform());
    const QTransform turned(0, 1, -1, 0, 612, 0);
    EXPECT_EQ(qbpdf::CGAffineTransformFromQBPDFObjectArray(QBPDFObjectArrayFromTransform(turned)), turned);
}

TEST(QBPDFGeometryArrays, PointsAndInsetsFromArrays)
{
    // Numbers are taken in pairs and an unpaired last one is dropped.
    EXPECT_EQ(qbpdf::NSArrayFromPDFArrayPoints(numbers({1, 2, 3, 4, 5})), (QList<QPointF>{{1, 2}, {3, 4}}));
    EXPECT_TRUE(qbpdf::NSArrayFromPDFArrayPoints(numbers({1})).isEmpty());

    const QBPDFEdgeInsets insets = QBPDFEdgeInsetsFromPDFArray(numbers({1, 2, 3, 4}));
    // The struct declares left, right, top, bottom while the array runs left, bottom, right, top,
    // so the fields are named here instead of being listed by position.
    EXPECT_EQ(insets, (QBPDFEdgeInsets{.left = 1, .right = 3, .top = 4, .bottom = 2}));
    EXPECT_EQ(realsIn(QBPDFArrayFromEdgeInsets(insets)), (QList<double>{1, 2, 3, 4}));
    EXPECT_EQ(QBPDFEdgeInsetsFromPDFArray(numbers({1, 2, 3})), QBPDFEdgeInsets());
    EXPECT_EQ(QBPDFEdgeInsetsFromPDFArray(numbers({1, 2, 3, 4, 5})), QBPDFEdgeInsets());
}
