#pragma once

#include "model/commands/ClipboardPayload.h"

#include <QByteArray>
#include <QImage>

// Copied page objects drawn for other programs: in page order on one page as large as the
// union of their drawn bounds, as PDF or as an image. Main thread.
class CopiedObjectsDrawing
{
public:
    using Items = ClipboardPayload::Items;
    // Pixels per point of the image of copied objects.
    static constexpr double kImageScale = 2;

    CopiedObjectsDrawing() = delete;

    static QByteArray pdfData(const Items &items);
    static QImage image(const Items &items, double scale = kImageScale);
    // Both, for the clipboard's lazy drawing.
    static ClipboardPayload::Renderer renderer();
};
