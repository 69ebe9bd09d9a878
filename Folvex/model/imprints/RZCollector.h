#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <memory>
#include <variant>

class RZPDFImprint;

// One hit test (or one undo record): the question, a point or a rectangle in imprint space at a
// zoom and a layer, and the page objects that answered it, in the order they were asked. The
// page view asks in drawing order, so the last object collected is the one on top. Lives for
// one question; main thread.
class RZCollector
{
public:
    using Arg = std::variant<std::monostate, QPointF, QRectF, QTransform>;
    using Objects = QList<std::shared_ptr<RZPDFImprint>>;

    // Collects nothing (layer -1, no question).
    RZCollector() = default;
    // The form hit tests use.
    RZCollector(Arg arg, float zoomFactor, qint32 layer) : m_arg(arg), m_zoomFactor(zoomFactor), m_layer(layer) { }
    // Zoom 0, layer 0.
    static RZCollector collectorWithArg(Arg arg) { return RZCollector(arg, 0, 0); }
    // A given list to filter, or an undo record (a transform and its objects): layer -1.
    static RZCollector collectorWithArg(Arg arg, Objects objects);

    const Objects &array() const { return m_array; }
    const Arg &arg() const { return m_arg; }
    float zoomFactor() const { return m_zoomFactor; }
    qint32 layer() const { return m_layer; }
    // The question as a rectangle: a point is a rectangle of zero size there; the zero
    // rectangle without one.
    QRectF rectValue() const;
    // The question as a point: a rectangle's origin; (0, 0) without one.
    QPointF pointValue() const;
    // The last object collected, the one drawn on top.
    std::shared_ptr<RZPDFImprint> top() const { return m_array.isEmpty() ? nullptr : m_array.last(); }

    void addObject(const std::shared_ptr<RZPDFImprint> &object) { m_array.append(object); }
    void removeObject(const std::shared_ptr<RZPDFImprint> &object) { m_array.removeAll(object); }
    // Drop form fields of any kind / read-only objects / objects hidden on screen, keeping the
    // order of the rest.
    void removeFormWidgetSelectables();
    void removeReadOnlyItems();
    void removeHiddenImprints();

private:
    Arg m_arg;
    float m_zoomFactor = 0;
    qint32 m_layer = -1;
    Objects m_array;
};
