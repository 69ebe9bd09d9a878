#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QList>
#include <memory>
#include <optional>

class QBPDFAnnotation;

// The colours, border width and dash of an engine Square, Circle, Line, Ink, Polygon or
// PolyLine annotation behind one face, so that the drawn annotations share their code; an
// annotation of another kind (or none) reads as black, width 1, and takes no writes.
class DrawnEngine
{
public:
    static std::unique_ptr<DrawnEngine> wrap(const std::shared_ptr<QBPDFAnnotation> &annotation);
    virtual ~DrawnEngine() = default;

    virtual std::optional<QBPDFColor> color() const { return QBPDFColor::blackColor(); }
    // None leaves the stored colour where the kind cannot remove it.
    virtual void setColor(const std::optional<QBPDFColor> &) { }
    virtual std::optional<QBPDFColor> fillColor() const { return std::nullopt; }
    virtual void setFillColor(const std::optional<QBPDFColor> &) { }
    virtual double width() const { return 1; }
    virtual void setWidth(double) { }
    virtual QList<double> dash() const { return {}; }
    virtual void setDash(const QList<double> &) { }
};
