#include "ui/editing/PageViewClipboard.h"

#include "model/commands/ClipboardPayload.h"
#include "model/export/DocumentText.h"
#include "render/CopiedObjectsDrawing.h"

#include <QMimeData>

std::unique_ptr<QMimeData> PageViewClipboard::textData(const QList<QBPDFTextRun> &runs)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(DocumentText::textData(runs, false)));
    data->setData(rtfType, DocumentText::textData(runs, true));
    return data;
}

std::unique_ptr<QMimeData> PageViewClipboard::objectsData(const Items &items)
{
    return std::make_unique<ClipboardPayload>(items, CopiedObjectsDrawing::renderer());
}

