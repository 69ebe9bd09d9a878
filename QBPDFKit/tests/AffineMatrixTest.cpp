#include <QBPDFKit/geometry/AffineMatrix.h>

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>

namespace {

// The six numbers, compared bit for bit (a zero's sign counts).
std::array<quint64, 6> bitsOf(double m11, double m12, double m21, double m22, double dx, double dy)
{
    return {std::bit_cast<quint64>(m11), std::bit_cast<quint64>(m12), std::bit_cast<quint64>(m21),
            std::bit_cast<quint64>(m22), std::bit_cast<quint64>(dx),  std::bit_cast<quint64>(dy)};
}

std::array<quint64, 6> bitsOf(const QTransform &m)
{
    return bitsOf(m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy());
}

std::array<quint64, 6> bitsOf(const qbpdf::AffineMatrix &m)
{
    return bitsOf(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
}

} // namespace

// Chains of products as text placement forms them give QTransform's numbers exactly, with the
// numbers QTransform treats specially: zeros of either sign, values within 1e-12 of 0 or 1,
// exact moves by less than that, huge and non-finite values.
TEST(AffineMatrixTest, ProductsMatchQTransformBitForBit)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double specials[] = {0, -0.0, 1, -1, 1e-13, -1e-13, 1 + 1e-13, 1 - 1e-13, 1e-11, 0.5, -2.75, 12, 1e300,
                               infinity, 6.123233995736766e-17, 0.70710678118654757};
    std::mt19937_64 random(12345);
    std::uniform_int_distribution<int> pick(0, int(std::size(specials)) + 3);
    std::uniform_real_distribution<double> spread(-1000, 1000);
    const auto value = [&] {
        const int index = pick(random);
        return index < int(std::size(specials)) ? specials[index] : spread(random);
    };
    const auto matrix = [&] { return QTransform(value(), value(), value(), value(), value(), value()); };
    for (int round = 0; round < 20000; ++round) {
        SCOPED_TRACE(round);
        // A matrix whose kind QTransform has already worked out, one built from six numbers, and
        // one that is a product.
        const QTransform a = matrix();
        (void)a.type();
        const QTransform b = matrix();
        const QTransform c = matrix() * matrix();
        const qbpdf::AffineMatrix ma = qbpdf::AffineMatrix::of(a);
        const qbpdf::AffineMatrix mb = qbpdf::AffineMatrix::withValues(b.m11(), b.m12(), b.m21(), b.m22(), b.dx(), b.dy());
        const qbpdf::AffineMatrix mc = qbpdf::AffineMatrix::of(c);
        ASSERT_EQ(bitsOf(mb * ma * mc), bitsOf(b * a * c));
        ASSERT_EQ(bitsOf(mc.linear() * ma.linear() * mb), bitsOf(QTransform(c.m11(), c.m12(), c.m21(), c.m22(), 0, 0)
                                                                  * QTransform(a.m11(), a.m12(), a.m21(), a.m22(), 0, 0) * b));
        const double move = round % 3 == 0 ? (round % 2 ? 0.0 : -0.0) : value();
        ASSERT_EQ(bitsOf(qbpdf::AffineMatrix::translation(0, move) * mb), bitsOf(QTransform::fromTranslate(0, move) * b));
    }
}
