/*
 * Packs points into eight-byte records and unpacks them, moving the float bits through integers so
 * that the byte order does not depend on the machine. 1.0 is stored as 3F 80 00 00.
 */
#include "model/imprints/RZControlPointData.h"

#include <QtEndian>

#include <bit>

using namespace Qt::StringLiterals;

QByteArray RZControlPointData::encode(const RZControlPoints &points)
{
    // May start uninitialised because the loop writes all eight bytes of each point.
    QByteArray data(points.count() * 8, Qt::Uninitialized);
    char *out = data.data();
    for (QPointF p : points.points()) {
        qToBigEndian(std::bit_cast<quint32>(float(p.x())), out);
        qToBigEndian(std::bit_cast<quint32>(float(p.y())), out + 4);
        out += 8;
    }
    return data;
}

RZControlPointData::Decoded RZControlPointData::decode(const QByteArray &data)
{
    const qsizetype count = data.size() / 8;
    // Tested before the reserve, so an oversized value allocates no point list.
    if (count > kMaxPoints)
        return {std::nullopt, u"%1 control points, more than %2"_s.arg(count).arg(kMaxPoints)};
    QList<QPointF> points;
    points.reserve(count);
    const char *in = data.constData();
    for (qsizetype i = 0; i < count; ++i, in += 8) {
        const float x = std::bit_cast<float>(qFromBigEndian<quint32>(in));
        const float y = std::bit_cast<float>(qFromBigEndian<quint32>(in + 4));
        points.append(QPointF(x, y));
    }
    return {RZControlPoints(std::move(points)), {}};
}
