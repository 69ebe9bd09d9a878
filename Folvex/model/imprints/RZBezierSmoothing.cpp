/*
 * Turns a polyline into a chain of cubic curves. smoothPath filters the points, then works through
 * a stack of runs: fitRun answers a curve, which is appended to the result, or two shorter runs
 * that go back on the stack. Neighbouring runs share their split point and its tangent line, so
 * the curves join there without a gap. The parameter vector u and the two halves are scratch space
 * handed to fitRun again and again, with nothing carried over from one run to the next.
 */
#include "model/imprints/RZBezierSmoothing.h"

#include <cmath>
#include <optional>
#include <vector>

namespace RZBezierSmoothing {

namespace {

using Curve = std::array<QPointF, 4>;

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double length(QPointF v)
{
    return std::sqrt(dot(v, v));
}

// A zero vector comes back unchanged instead of being divided by its zero length, so the result
// has length 1 or 0.
QPointF normalized(QPointF v)
{
    const double l = length(v);
    return l != 0 ? v / l : v;
}

QPointF scaledTo(QPointF v, double newLength)
{
    const double l = length(v);
    return l != 0 ? v * (newLength / l) : v;
}

// De Casteljau evaluation of a curve of `degree` at t.
QPointF bezier(int degree, const QPointF *controls, double t)
{
    std::array<QPointF, 4> v{};
    std::copy(controls, controls + degree + 1, v.begin());
    for (int i = 1; i <= degree; ++i) {
        // Blending in place works because j rises: v[j + 1] still holds the previous round's value
        // when v[j] is overwritten. With degree 1, controls 0 and 10 and t = 0.25 give 2.5.
        for (int j = 0; j <= degree - i; ++j)
            v[j] = v[j] * (1 - t) + v[j + 1] * t;
    }
    return v[0];
}

// The four cubic Bernstein weights, which sum to 1; at u = 0.5 they are 0.125, 0.375, 0.375 and
// 0.125.
double b0(double u) { return (1 - u) * (1 - u) * (1 - u); }
double b1(double u) { return 3 * u * (1 - u) * (1 - u); }
double b2(double u) { return 3 * u * u * (1 - u); }
double b3(double u) { return u * u * u; }

// Least-squares fit with both ends and both tangent directions fixed, which leaves two unknowns:
// how far each inner control point lies along its tangent. The sums build the 2 x 2 normal
// equations, solved below by Cramer's rule.
Curve generateBezier(const std::vector<QPointF> &p, qsizetype first, qsizetype last, const std::vector<double> &u,
                     QPointF tHat1, QPointF tHat2)
{
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    const QPointF start = p[first];
    const QPointF end = p[last];
    for (qsizetype i = 0; i <= last - first; ++i) {
        const QPointF a0 = scaledTo(tHat1, b1(u[i]));
        const QPointF a1 = scaledTo(tHat2, b2(u[i]));
        c00 += dot(a0, a0);
        c01 += dot(a0, a1);
        c11 += dot(a1, a1);
        // What remains of the point once a curve with its inner controls sitting on the ends is
        // subtracted; the two tangent terms have to make up this rest.
        const QPointF tmp = p[first + i] - (start * (b0(u[i]) + b1(u[i])) + end * (b2(u[i]) + b3(u[i])));
        x0 += dot(a0, tmp);
        x1 += dot(a1, tmp);
    }
    double det = c00 * c11 - c01 * c01;
    if (det == 0)
        det = c00 * c11 * 1e-11;
    const double alphaL = (x0 * c11 - x1 * c01) / det;
    const double alphaR = (c00 * x1 - c01 * x0) / det;
    // Written as a negated >= so that NaN lands here too. A negative length would point a handle
    // away from its tangent; both handles then get a third of the chord instead.
    if (!(alphaL >= 0) || !(alphaR >= 0)) {
        const double dist = length(end - start) / 3;
        return {start, start + scaledTo(tHat1, dist), end + scaledTo(tHat2, dist), end};
    }
    return {start, start + scaledTo(tHat1, alphaL), end + scaledTo(tHat2, alphaR), end};
}

struct MaxError
{
    // Squared distance, comparable with kFitError without taking a root.
    double error = 0;
    qsizetype split = 0;
};

MaxError computeMaxError(const std::vector<QPointF> &p, qsizetype first, qsizetype last, const Curve &curve,
                         const std::vector<double> &u)
{
    MaxError result{0, (last - first + 1) / 2};
    for (qsizetype i = first + 1; i < last; ++i) {
        // u counts from the start of the run while p is indexed over the whole stroke, hence the
        // offset. The end points are skipped because the curve starts and ends on them.
        const QPointF d = bezier(3, curve.data(), u[i - first]) - p[i];
        const double squared = dot(d, d);
        if (squared >= result.error)
            result = {squared, i};
    }
    return result;
}

// One Newton step towards the parameter where the line from the curve to `point` is perpendicular
// to the curve, that is where (q(u) - point) · q'(u) is 0. q1 and q2 are the control points of the
// first and second derivatives.
double newtonRaphson(const Curve &q, QPointF point, double u)
{
    const QPointF qu = bezier(3, q.data(), u);
    std::array<QPointF, 3> q1;
    for (int i = 0; i < 3; ++i)
        q1[i] = (q[i + 1] - q[i]) * 3;
    std::array<QPointF, 2> q2;
    for (int i = 0; i < 2; ++i)
        q2[i] = (q1[i + 1] - q1[i]) * 2;
    const QPointF q1u = bezier(2, q1.data(), u);
    const QPointF q2u = bezier(1, q2.data(), u);
    const double numerator = dot(qu - point, q1u);
    const double denominator = dot(q1u, q1u) + dot(qu - point, q2u);
    return denominator == 0 ? 0 : u - numerator / denominator;
}

// A stretch of the stroke still to be fitted. Both indexes are inclusive, and both tangents point
// into the run, so tHat2 runs backwards along the stroke.
struct Run
{
    qsizetype first;
    qsizetype last;
    QPointF tHat1;
    QPointF tHat2;
};

// Fits one run; answers the curve, or none with the two halves to fit instead.
std::optional<Curve> fitRun(const std::vector<QPointF> &p, const Run &run, double error, std::vector<double> &u,
                            std::array<Run, 2> &halves)
{
    const auto [first, last, tHat1, tHat2] = run;
    // Two points need no fitting. Handling them here also ends the splitting, and guarantees at
    // least one inner point to the code below.
    if (last - first == 1) {
        const double dist = length(p[last] - p[first]) / 3;
        return Curve{p[first], p[first] + scaledTo(tHat1, dist), p[last] + scaledTo(tHat2, dist), p[last]};
    }
    // Chord-length parameters: points 0, 3 and 10 along the polyline get 0, 0.3 and 1. The total
    // sits in the last slot, which the second loop divides last, so the divisor stays intact until
    // then.
    u.assign(size_t(last - first + 1), 0.0);
    for (qsizetype i = first + 1; i <= last; ++i)
        u[i - first] = u[i - first - 1] + length(p[i] - p[i - 1]);
    for (qsizetype i = 1; i <= last - first; ++i)
        u[i] /= u[last - first];
    Curve curve = generateBezier(p, first, last, u, tHat1, tHat2);
    MaxError max = computeMaxError(p, first, last, curve, u);
    if (max.error < error)
        return curve;
    // With an error of 4, a worst squared distance of 9 is worth up to four rounds of better
    // parameters, while 25 goes straight to the split. Each round must refit the curve before
    // measuring again.
    if (max.error < error * error) {
        for (int iteration = 0; iteration < 4; ++iteration) {
            for (qsizetype i = first; i <= last; ++i)
                u[i - first] = newtonRaphson(curve, p[i], u[i - first]);
            curve = generateBezier(p, first, last, u, tHat1, tHat2);
            max = computeMaxError(p, first, last, curve, u);
            if (max.error < error)
                return curve;
        }
    }
    // A curve gone non-finite in reparameterisation may name no inner point: split in the middle.
    const qsizetype s = max.split > first && max.split < last ? max.split : (first + last) / 2;
    // The sum reduces to half of p[s - 1] - p[s + 1], a direction back along the stroke. It suits
    // the end of the left half as it is; the right half starts with its negation. s lies strictly
    // inside the run, so both neighbours exist and both halves are shorter.
    const QPointF center = normalized(((p[s - 1] - p[s]) + (p[s] - p[s + 1])) / 2);
    halves = {Run{first, s, tHat1, center}, Run{s, last, -center, tHat2}};
    return std::nullopt;
}

RZBezierPath tinyCircle(QPointF center)
{
    // k is the handle length with which one cubic closely follows a quarter circle, about 0.0276
    // for this radius.
    constexpr double r = 0.05;
    constexpr double k = 0.5522847498 * r;
    const double x = center.x();
    const double y = center.y();
    RZBezierPath circle;
    circle.moveTo({x + r, y});
    circle.curveTo({x + r, y + k}, {x + k, y + r}, {x, y + r});
    circle.curveTo({x - k, y + r}, {x - r, y + k}, {x - r, y});
    circle.curveTo({x - r, y - k}, {x - k, y - r}, {x, y - r});
    circle.curveTo({x + k, y - r}, {x + r, y - k}, {x + r, y});
    circle.closePath();
    return circle;
}

} // namespace

// On a path that already has elements curve[0] is ignored and the curve starts at the current
// point, so curves have to be appended in stroke order.
void drawBezierCurve(RZBezierPath &path, const Curve &curve)
{
    if (path.isEmpty())
        path.moveTo(curve[0]);
    path.curveTo(curve[1], curve[2], curve[3]);
}

RZBezierPath smoothPath(const RZBezierPath &path)
{
    std::vector<QPointF> points;
    points.reserve(size_t(path.elementCount()));
    for (const RZBezierPath::Element &element : path.elements()) {
        const QPointF point = element.points[0];
        const bool drawsPoint = element.kind == RZBezierPath::Kind::Move || element.kind == RZBezierPath::Kind::Line;
        // Coincident neighbours have no direction and would make the fit divide by zero.
        if (drawsPoint && std::isfinite(point.x()) && std::isfinite(point.y()) && (points.empty() || points.back() != point))
            points.push_back(point);
    }
    RZBezierPath result;
    if (points.size() < 2)
        return points.empty() ? result : tinyCircle(points.front());
    // Both end tangents point into the stroke: from the first point to the second, and from the
    // last back to the one before it.
    const qsizetype k = qsizetype(points.size());
    // Runs are fitted depth-first from an explicit stack, so long strokes cannot exhaust the
    // call stack; the right half is pushed first so curves come out in order.
    std::vector<Run> pending{{0, k - 1, normalized(points[1] - points[0]), normalized(points[k - 2] - points[k - 1])}};
    std::vector<double> u;
    std::array<Run, 2> halves;
    while (!pending.empty()) {
        const Run run = pending.back();
        pending.pop_back();
        if (const auto curve = fitRun(points, run, kFitError, u, halves)) {
            drawBezierCurve(result, *curve);
        } else {
            pending.push_back(halves[1]);
            pending.push_back(halves[0]);
        }
    }
    return result;
}

} // namespace RZBezierSmoothing
