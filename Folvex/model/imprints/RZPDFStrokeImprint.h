#pragma once

#include "model/imprints/RZBezierPath.h"
#include "model/imprints/RZPDFImprint.h"

#include <QList>
#include <optional>

// A page object whose content is vector geometry: a list of paths with a stroke colour (the base
// colour), a fill colour, a stroke width and a dash pattern. The paths keep their own
// coordinates and are stored as a stroke path string under "path", so they edit again after
// reopening; each rendering fits them into the box the control points describe, so moving or
// resizing never rewrites them. The content is written as PDF vector operators.
class RZPDFStrokeImprint : public RZPDFImprint
{
public:
    static constexpr const char *kPathKey = "path";
    static constexpr const char *kFillColorKey = "fillColor";
    static constexpr const char *kStrokeWidthKey = "strokeWidth";
    static constexpr const char *kPatternKey = "pattern";

    // A new stroke object on `page` (which may be absent): black, width 1, no paths yet.
    static std::shared_ptr<RZPDFStrokeImprint> imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                           const std::shared_ptr<RZImprintPageLink> &page);

    ImprintKind kind() const override { return ImprintKind::stroke; }

    // The paths, loaded on first use from "path" under the engine object's matrix.
    virtual QList<RZBezierPath> bezierPaths();
    // Stores the paths and follows with the object's box.
    virtual void setBezierPaths(const QList<RZBezierPath> &paths);
    // All paths as one (an empty path for none).
    virtual RZBezierPath bezierPath();
    virtual void setBezierPath(const RZBezierPath &path);
    // The stored paths as a stroke path string; empty for none.
    QByteArray pathString();

    float strokeWidthF() const { return m_strokeWidth.value_or(0); }
    // Clamped to [0, 1000]; a non-finite width is not taken.
    void setStrokeWidthF(float width);
    std::optional<QBPDFColor> fillColor() const { return m_fillColor; }
    void setFillColor(const std::optional<QBPDFColor> &color);
    QList<double> patternArray() const { return m_pattern.value_or(QList<double>()); }
    void setPatternArray(const QList<double> &pattern);
    double alpha() const { return storedForm().alphaValue(); }
    // Clamped to [0, 1]; no effect without a stroke colour.
    void setAlpha(double alpha);
    double fillAlpha() const { return m_fillColor ? m_fillColor->alpha() : 1.0; }
    void setFillAlpha(double alpha);

    // The box of the paths that have elements, grown by half the width.
    static QRectF boundsForPaths(const QList<RZBezierPath> &paths, float width);
    // Sets the rectangle control points around the paths.
    virtual void sizeToFit();
    // The paths as drawn: fitted into the control points' box, in imprint space.
    virtual QList<RZBezierPath> renderedPaths();

    // The selection is outlined along the object's own outline.
    std::optional<QPainterPath> selectionOutlinePath() const override { return geometry().boundsPath(); }

    // Closing a polygon being clicked: its last point within 2 of its first, at least 3 elements.
    bool canConsolidateLastPoint();
    QRectF firstPointConsolidationRectWithZoom(float zoom);
    bool consolidateLastPoint();

    void rerenderInRect(const QRectF &frame) override;

protected:
    RZPDFStrokeImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page);
    // The engine object, or a new one without content or dictionary.
    static std::shared_ptr<QBPDFImprint> engineOrBlank(const std::shared_ptr<QBPDFImprint> &pdfImprint);
    std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const override;
    // An object of this class over `pdfImprint`, without page.
    virtual std::shared_ptr<RZPDFStrokeImprint> makeSameKind(const std::shared_ptr<QBPDFImprint> &pdfImprint) const;
    QVariantMap storedDictionary() const override;
    bool renderingSuppressed() const { return beingInitialized() || isBeingCreated(); }
    const std::optional<QList<RZBezierPath>> &storedPaths() const { return m_paths; }
    void setStoredPaths(const std::optional<QList<RZBezierPath>> &paths) { m_paths = paths; }

private:
    void readStrokeKeys(const QVariantMap &dictionary);

    std::optional<QList<RZBezierPath>> m_paths;
    std::optional<QBPDFColor> m_fillColor;
    std::optional<float> m_strokeWidth;
    std::optional<QList<double>> m_pattern;
};
