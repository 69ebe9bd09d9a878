#pragma once

#include "model/imprints/RZImprintDrawing.h"

#include <QByteArrayView>
#include <QRectF>
#include <memory>
#include <optional>

class QBPDFObjectDictionary;

// The drawing of an appearance stream that only paints paths: path steps in the form's space,
// drawn by the page's own painter instead of a renderer of its own for each annotation, cut off
// at the form's box. Forms that do anything more (text, images, shadings, other forms, colour
// spaces, clips narrower than the form's box) are not simple: the renderer draws them.
class SimpleAppearance
{
public:
    // The steps of `content` (a form's decoded content) with the form's `resources` and `box`;
    // none when the form is not simple.
    static std::optional<QList<RZImprintDrawing::Step>> stepsOf(QByteArrayView content,
                                                                const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                                                const QRectF &box);
};
