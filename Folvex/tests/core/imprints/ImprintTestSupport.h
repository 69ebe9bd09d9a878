#pragma once

#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"

#include <QBPDFKit/page/QBPDFImprint.h>

#include <QImage>

// A plain page object over an engine object with `dictionary` and the given rectangle, no page.
inline std::shared_ptr<RZPDFImprint> imprintWithDictionary(const QVariantMap &dictionary, QRectF rect = {0, 0, 100, 100},
                                                           const QTransform &matrix = {})
{
    auto engine = std::make_shared<QBPDFImprint>(nullptr, rect.topLeft());
    engine->setSize(rect.size());
    engine->setMatrix(matrix);
    engine->setDictionary(dictionary);
    return RZPDFImprint::imprintWith(engine, nullptr);
}

// A picture object of a `width` x `height` bitmap (a red left half, a blue right half).
inline std::shared_ptr<RZPDFImprint> pictureImprint(int width = 300, int height = 150)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), nullptr);
}
