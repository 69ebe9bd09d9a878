#include "model/annotations/RZPDFAnnotation.h"

#include "model/annotations/RZNoteController.h"
#include "model/imprints/RZImprintDrawing.h"
#include "model/imprints/RZPDFAnnotationPopup.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The name at the end of `path` inside `dictionary`, through dictionaries and streams.
QString nameAt(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QStringList &path)
{
    QBPDFObjectPtr at = dictionary;
    for (const QString &key : path) {
        const auto container = std::dynamic_pointer_cast<QBPDFObject>(at);
        const auto type = container ? container->objectType() : QBPDFObjectTypeNull;
        if (type != QBPDFObjectTypeDictionary && type != QBPDFObjectTypeStream)
            return {};
        at = container->object(key);
    }
    return at && at->objectType() == QBPDFObjectTypeName ? at->stringValue() : QString();
}

} // namespace

void RZPDFAnnotation::Geometry::resized()
{
    ImprintGeometry::resized();
    if (const auto popup = m_annotation.popup())
        popup->updateNoteRect();
}

RZPDFAnnotation::RZPDFAnnotation(const std::shared_ptr<QBPDFAnnotation> &annotation,
                                 const std::shared_ptr<RZImprintPageLink> &page)
    : RZPDFImprint(annotation, page)
{
    setGeometry(std::make_unique<Geometry>(*this));
    ImprintCapabilities &capabilities = capabilitiesToFill();
    capabilities.lockIsAnnotationFlag = true;
    if (annotation && annotation->annotDict()) {
        capabilities.compositionOperation = compositionOperationOf(annotation->annotDict());
        capabilities.canBeCachedForScreen = annotation->annotDict()->object(u"AP"_s) != nullptr;
    }
}

std::shared_ptr<QBPDFAnnotation> RZPDFAnnotation::pdfAnnotation() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotation>(pdfImprint());
}

int RZPDFAnnotation::compositionOperationOf(const std::shared_ptr<QBPDFObjectDictionary> &annotation)
{
    QString mode = nameAt(annotation, {u"AP"_s, u"N"_s, u"Resources"_s, u"ExtGState"_s, u"R0"_s, u"BM"_s});
    if (mode.isEmpty())
        mode = nameAt(annotation, {u"BM"_s});
    if (mode == u"Darken")
        return ImprintCapabilities::kDarken;
    if (mode == u"Multiply")
        return ImprintCapabilities::kMultiply;
    return ImprintCapabilities::kCover;
}

std::optional<QString> RZPDFAnnotation::shownNoteText() const
{
    if (m_noteController && !m_noteController->isHidden())
        return m_noteController->noteText();
    return std::nullopt;
}

QString RZPDFAnnotation::displayStringRep() const
{
    if (const auto shown = shownNoteText())
        return *shown;
    const auto annotation = pdfAnnotation();
    return annotation ? annotation->contents() : QString();
}

void RZPDFAnnotation::draw(RZImprintDrawing &drawing) const
{
    const auto annotation = pdfAnnotation();
    if (annotation)
        drawAppearance(drawing, annotation->pdfDataForAppearance(u"N"_s));
}

bool RZPDFAnnotation::drawAppearance(RZImprintDrawing &drawing, const QByteArray &appearance) const
{
    const qsizetype before = drawing.steps.size();
    content().drawWithAppearanceData(drawing, appearance);
    if (drawing.steps.size() == before)
        return false;
    // The annotation's opacity applies to its appearance as a whole, as readers draw it.
    const auto dictionary = pdfAnnotation()->annotDict();
    const auto opacity = dictionary ? dictionary->object(u"CA"_s) : nullptr;
    if (opacity)
        drawing.steps.last().alpha = std::clamp(opacity->realValue(), 0.0, 1.0);
    addPrintVariant(drawing);
    return true;
}

void RZPDFAnnotation::addPrintVariant(RZImprintDrawing &drawing)
{
    const bool blends = std::any_of(drawing.steps.cbegin(), drawing.steps.cend(), [](const auto &step) {
        return step.composition != QPainter::CompositionMode_SourceOver;
    });
    if (!blends)
        return;
    drawing.printSteps = drawing.steps;
    for (auto &step : drawing.printSteps) {
        if (step.composition != QPainter::CompositionMode_SourceOver)
            step.composition = QPainter::CompositionMode_Multiply;
    }
}
