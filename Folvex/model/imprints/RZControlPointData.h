#pragma once

#include "model/imprints/RZControlPoints.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The stored form of control points under "controlPoints": per point x then y, each an IEEE
// single-precision float, most significant byte first; no header, the count is the length / 8.
class RZControlPointData
{
public:
    // More points than any page object needs: a stored value beyond it is damage.
    static constexpr qsizetype kMaxPoints = 65536;

    // Narrows each coordinate to single precision (nearest, ties to even).
    static QByteArray encode(const RZControlPoints &points);

    // What reading a stored value gives: the points (an incomplete last point dropped, as many
    // as are whole), or none with the reason when the value is unusable.
    struct Decoded
    {
        std::optional<RZControlPoints> points;
        QString problem;
    };
    // Non-finite coordinates come back as they are (the caller falls back); more than
    // kMaxPoints points give none.
    static Decoded decode(const QByteArray &data);
};
