#pragma once

#include "model/commands/ClipboardPayload.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class QMimeData;
class QRectF;
class RZPDFImprint;
class RZPDFPage;
struct QBPDFTextRun;

// What Copy in the page view puts on the clipboard. Page text: plain text and RTF. Page
// objects: the marker type that says the application's copy buffer holds them, the objects
// drawn together as PDF and as an image (made only when a program asks for them), and for a
// single text box its text as RTF and plain text. A rectangle of a page: its one-page PDF, page
// objects included, and its picture. Main thread.
class PageViewClipboard
{
public:
    using Items = QList<std::shared_ptr<RZPDFImprint>>;

    static inline const QString imprintsType = ClipboardPayload::imprintsType;
    static inline const QString pdfType = ClipboardPayload::pdfType;
    static inline const QString rtfType = ClipboardPayload::rtfType;

    PageViewClipboard() = delete;

    static std::unique_ptr<QMimeData> textData(const QList<QBPDFTextRun> &runs);
    static std::unique_ptr<QMimeData> objectsData(const Items &items);
    // None for an empty rectangle or a page that cannot be read.
    static std::unique_ptr<QMimeData> rectangleData(const std::shared_ptr<RZPDFPage> &page, const QRectF &rect);
};
