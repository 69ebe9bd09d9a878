#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <optional>

// The ink of the signature pad: strokes, each with its own width and colour, or one picture
// (a one-page PDF) that stands in for them after a drop. Coordinates are the pad's points, y
// down. Produces the signature as a one-page PDF tight around the ink. Main thread.
class RZPDFImprint;

class InkModel : public QObject
{
    Q_OBJECT
public:
    enum class Phase { begin, move, end };

    struct Stroke
    {
        QPainterPath path;
        double width = 0;
        QColor color;
    };

    explicit InkModel(QSizeF padSize, QObject *parent = nullptr);

    QSizeF padSize() const { return m_padSize; }
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width) { m_strokeWidth = width; }
    // No colour writes clear ink, as the pad does without one.
    void setColor(const std::optional<QColor> &color) { m_color = color; }
    std::optional<QColor> color() const { return m_color; }

    // Adds a point of the current stroke (a new one on `begin`); answers the pad area to
    // redraw, empty when nothing shows a change.
    QRectF addPoint(Phase phase, QPointF point);
    void clear();
    // A one-page PDF that replaces the strokes; empty data clears the picture.
    void setPicture(const QByteArray &pdf, QSizeF size);
    // A one-page PDF shown as the picture (a field's present look); damaged, empty or over
    // 10 MB: the pad is cleared, with a log line, and false.
    bool setPictureData(const QByteArray &pdf);
    // One picture file (an image) scaled down to fit the pad; false, with the pad unchanged, for
    // several files, PostScript, unreadable or oversized pictures.
    bool addDataFromFiles(const QStringList &paths);
    // Page objects (a library item, a shape, copied objects) drawn as the picture, scaled down
    // to fit the pad; false, with the pad unchanged, without any.
    bool addItems(const QList<std::shared_ptr<RZPDFImprint>> &items);

    bool hasSignature() const { return m_hasSignature; }
    bool hasPicture() const { return !m_picture.isEmpty(); }
    QSizeF pictureSize() const { return m_pictureSize; }
    const QList<Stroke> &strokes() const { return m_strokes; }

    // The area the signature PDF covers, in pad points; null when there is no ink.
    QRectF signatureBox() const;
    // The signature as a one-page PDF of the box's size; empty when there is no ink.
    QByteArray signatureData() const;

    // Draws the ink (strokes only; the pad draws a picture itself) with the given painter; with
    // an `area`, only what reaches it.
    void drawStrokes(class QPainter &painter, const QRectF &area = {}) const;

    // The stored width of the width pop-up ("RZSignatureWidthPopUpButtonWidth"): 3 when absent,
    // not a number or below 1; at most 100.
    static double storedWidth(const QVariant &stored);
    // The pop-up's item for a width: its integer part in 1…5, else 1.
    static int widthTag(double width);

signals:
    void hasSignatureChanged(bool hasSignature);

private:
    void setHasSignature(bool value);
    bool isDot(const Stroke &stroke) const;

    QSizeF m_padSize;
    double m_strokeWidth = 3;
    std::optional<QColor> m_color = QColor(Qt::black);
    QList<Stroke> m_strokes;
    QByteArray m_picture;
    QSizeF m_pictureSize;
    bool m_hasSignature = false;
};
