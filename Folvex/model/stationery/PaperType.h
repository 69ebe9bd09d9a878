#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QList>

class QPainter;

// A stationery tint: its background fill and the colour of its rules.
enum class PaperColor { white, yellow, pink, blue, green };

// What is drawn on the paper: nothing, horizontal rules (with or without a margin rule) or a grid.
struct PaperKind
{
    enum class Style { blank, lined, graph };
    Style style = Style::blank;
    // Points between two rules (lined) or grid lines (graph).
    double distance = 0;
    bool margin = false;
    QString name;
};

// One stationery design that draws itself at any size: into a painter, as a preview image, or
// as a one-page PDF whose page becomes a document page. Plain value; any thread (the corner
// artwork is read once, under a lock).
struct PaperType
{
    PaperKind kind;
    PaperColor color = PaperColor::white;

    // The five tints, the seven kinds and every kind in every tint (kind-major, 35 entries),
    // built once and never changed.
    static const QList<PaperColor> &paperColors();
    static const QList<PaperKind> &paperKinds();
    static const QList<PaperType> &paperTypes();
    // Entry `index` of paperTypes, blank white paper for an index outside the table.
    static PaperType atIndex(qsizetype index);

    static QColor backgroundColor(PaperColor color);
    static QColor rulingColor(PaperColor color);
    static QString colorName(PaperColor color);
    static inline const QColor marginColor = QColor::fromRgbF(1, 0.3199833f, 0.39375407f);
    static constexpr double lineWidth = 0.5;

    // A page size fit to draw on: Letter for a side of zero or less than an inch.
    static QSizeF usableSize(QSizeF size);

    // Draws the paper into `painter`, whose coordinates are y-up (origin at the lower left);
    // rules start at 0 whatever the bounds' origin. White paper is only filled when asked.
    void draw(QPainter &painter, const QRectF &bounds, bool drawWhiteBackground, double lineScale) const;
    // A complete one-page PDF of that size (usableSize), the paper without a white fill.
    QByteArray pdfData(QSizeF size) const;
    // A preview of `size` points drawn at `devicePixelRatio` pixels per point; `pageCurl` clips
    // it to a sheet with a folded corner, outlined, with the corner artwork in the fold.
    QImage image(QSizeF size, bool drawWhiteBackground, bool pageCurl, double devicePixelRatio = 1) const;
    // The outline of a sheet of `size` with its upper right corner folded (y-up).
    static QPainterPath pagePath(QSizeF size);

    // The rule heights (lined and graph) and grid columns (graph) that draw() strokes.
    QList<double> ruleHeights(const QRectF &bounds, double lineScale) const;
    QList<double> gridColumns(const QRectF &bounds, double lineScale) const;
};
