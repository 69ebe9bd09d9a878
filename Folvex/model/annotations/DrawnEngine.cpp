/*
 * Gives annotations of different engine classes one set of accessors by wrapping each in a
 * template instance that forwards to it. DrawnEngine::wrap tries the known classes in turn and
 * falls back to the plain base, so callers get an object in any case and need no null check.
 * Values are read and written on the annotation itself at each call; the wrapper holds just a
 * shared pointer to it.
 */
#include "model/annotations/DrawnEngine.h"

#include <QBPDFKit/annotations/QBPDFAnnotationInk.h>
#include <QBPDFKit/annotations/QBPDFAnnotationLine.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPolygon.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>

using namespace Qt::StringLiterals;

namespace {

// The engine classes agree on their names but not on optional colours: `Annotation` is one of
// them.
template <class Annotation>
class DrawnEngineOf : public DrawnEngine
{
public:
    explicit DrawnEngineOf(std::shared_ptr<Annotation> annotation) : m_annotation(std::move(annotation)) { }

    std::optional<QBPDFColor> color() const override { return m_annotation->color(); }
    void setColor(const std::optional<QBPDFColor> &color) override
    {
        if constexpr (std::is_same_v<Annotation, QBPDFAnnotationLine>) {
            m_annotation->setColor(color);
        } else if (color) {
            m_annotation->setColor(*color);
            // Ink keeps its appearance through a new colour: the stored look would lie.
            if constexpr (std::is_same_v<Annotation, QBPDFAnnotationInk>)
                dropAppearance();
        }
    }
    std::optional<QBPDFColor> fillColor() const override { return m_annotation->fillColor(); }
    void setFillColor(const std::optional<QBPDFColor> &color) override
    {
        // The call is not compiled for ink, which therefore needs no matching setter; a fill
        // colour given to ink is dropped.
        if constexpr (!std::is_same_v<Annotation, QBPDFAnnotationInk>)
            m_annotation->setFillColor(color);
    }
    double width() const override { return m_annotation->strokeWidth(); }
    void setWidth(double width) override { m_annotation->setStrokeWidth(width); }
    QList<double> dash() const override { return m_annotation->strokePattern(); }
    void setDash(const QList<double> &dash) override { m_annotation->setStrokePattern(dash); }

private:
    void dropAppearance()
    {
        // The map is a copy: what resetAppearance does to it reaches the annotation only through
        // the write-back at the end.
        QBPDFDictionaryMap entries = m_annotation->annotDict()->dictionaryValue();
        m_annotation->resetAppearance(entries);
        m_annotation->annotDict()->setDictionaryValue(entries);
    }

    std::shared_ptr<Annotation> m_annotation;
};

template <class Annotation>
std::unique_ptr<DrawnEngine> wrapAs(const std::shared_ptr<QBPDFAnnotation> &annotation)
{
    if (auto typed = std::dynamic_pointer_cast<Annotation>(annotation))
        return std::make_unique<DrawnEngineOf<Annotation>>(std::move(typed));
    return nullptr;
}

} // namespace

std::unique_ptr<DrawnEngine> DrawnEngine::wrap(const std::shared_ptr<QBPDFAnnotation> &annotation)
{
    // The instances share one signature, so they fit in one list, and the first cast that succeeds
    // wins: a class derived from another one listed has to stand before it. A null annotation
    // fails each cast and ends at the base object.
    for (const auto wrapper : {wrapAs<QBPDFAnnotationShape>, wrapAs<QBPDFAnnotationLine>, wrapAs<QBPDFAnnotationInk>,
                               wrapAs<QBPDFAnnotationPolygon>}) {
        if (auto wrapped = wrapper(annotation))
            return wrapped;
    }
    return std::make_unique<DrawnEngine>();
}
