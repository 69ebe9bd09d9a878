/*
 * Reads the question in m_arg as a rectangle or a point, and filters the collected objects in
 * place by what their stored form says.
 */
#include "model/imprints/RZCollector.h"

#include "model/imprints/RZPDFImprint.h"

RZCollector RZCollector::collectorWithArg(Arg arg, Objects objects)
{
    RZCollector collector(arg, 0, -1);
    collector.m_array = std::move(objects);
    return collector;
}

QRectF RZCollector::rectValue() const
{
    if (const auto *rect = std::get_if<QRectF>(&m_arg))
        return *rect;
    // A transform, like no question at all, falls past both tests to the zero rectangle.
    if (const auto *point = std::get_if<QPointF>(&m_arg))
        return QRectF(*point, QSizeF(0, 0));
    return QRectF();
}

QPointF RZCollector::pointValue() const
{
    return rectValue().topLeft();
}

void RZCollector::removeFormWidgetSelectables()
{
    // Like the two filters below, this dereferences each entry, so the list must hold no null
    // pointers.
    m_array.removeIf([](const auto &object) { return object->storedForm().isFormWidget(); });
}

void RZCollector::removeReadOnlyItems()
{
    m_array.removeIf([](const auto &object) { return object->storedForm().readOnly(); });
}

void RZCollector::removeHiddenImprints()
{
    m_array.removeIf([](const auto &object) { return object->storedForm().isHiddenForScreen(); });
}
