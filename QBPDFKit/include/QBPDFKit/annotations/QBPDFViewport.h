#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

// One measurement viewport of a page ("VP" entry): a region with a rectilinear measure that
// turns page distances into texts in real-world units, with fractions of the last unit.
// Plain value object; any thread.
class QBPDFKIT_EXPORT QBPDFViewport
{
public:
    static std::shared_ptr<QBPDFViewport> viewportWithDictionary(const QBPDFObjectPtr &dictionary);

    // Left and bottom edges inside, right and top edges outside.
    bool containsPoint(QPointF point) const;
    // "R", or the empty text.
    QString scaleString() const;
    // The distance between the points in the measure's units, e.g. "13 ft 10 1/2 in ".
    QString distanceStringFrom(QPointF start, QPointF end) const;

    QRectF bbox() const { return m_bbox; }
    QBPDFArrayList X() const { return m_X; }
    QBPDFArrayList Y() const { return m_Y; }
    QBPDFArrayList D() const { return m_D; }
    QString R() const { return m_R; }
    double CYX() const { return m_CYX; }

    // Appends "PS", "U" and "SS" of a number format.
    static void addUnitsFrom(const QBPDFObjectPtr &format, QString &text);
    // Appends " n/d" of the remainder (nothing for 0 steps), halving both while even when asked.
    static void addFraction(double remainder, QString &text, quint64 denominator, bool simplify);

private:
    QBPDFViewport() = default;
    // The text of the unit formats applied in turn to `value`.
    static QString unitsText(double value, const QBPDFArrayList &formats);

    QBPDFArrayList m_X;
    QBPDFArrayList m_Y;
    double m_CYX = 0;
    QBPDFArrayList m_D;
    QString m_R;
    QRectF m_bbox;
};
