#pragma once

#include "model/export/PrintOptions.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <optional>
#include <QTransform>
#include <memory>

class QBPDFDocument;
class RZPDFBackgroundPageRenderer;
class RZPDFImprint;
class RZPDFPage;

// A page with its objects as it goes to paper, under the print options, for sheets printed as
// images (a document that may not be printed at full resolution). Content images are part of
// the content; pop-ups are never drawn, as other readers do not draw them. Main thread.
namespace PageOutput {

// Whether the object goes on paper: never content images and pop-ups, text boxes only with
// comments, sticky notes only with notes, others by their print flag.
bool printsObject(const RZPDFImprint &imprint, const PrintOptions &options);
// What an object puts on paper: page 0 of `document` placed by `placement` (from that page's
// default user space to page space), mixed with what lies beneath as on screen: at `alpha`,
// through `composition` (a highlight multiplies).
struct PrintDrawing
{
    std::shared_ptr<QBPDFDocument> document;
    QTransform placement;
    double alpha = 1;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;

    // The PDF blend mode of the composition; empty for plain covering.
    QString pdfBlendMode() const;
};
// The object's own one-page drawing (the one the application made, else, for an annotation as
// the file has it, its normal appearance) stretched over its drawn bounds, with the opacity and
// composition the screen draws it with; none when it has nothing to draw. Vector and image
// sheets both print this, so they show the same objects.
std::optional<PrintDrawing> printDrawing(const RZPDFImprint &imprint);
// The page at `dotsPerInch` on white: the content (unless only objects print), asked of the
// background page renderer, and the objects that print. Null, after one log line, when the
// content cannot be drawn.
QImage imageForPrint(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, const PrintOptions &options,
                     double dotsPerInch);

} // namespace PageOutput
