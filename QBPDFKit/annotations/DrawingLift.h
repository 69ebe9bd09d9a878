#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <optional>

namespace qbpdf {

// Page 1 of a drawing (the one-page PDF the application drew an annotation into) made ready to
// be wrapped into a form XObject placed at `location`: its content lifted (ContentLifter), and
// a copy of every resource the lifted content names, detached from the drawing. Patterns are
// shifted with the content, since their space is the form's own.
struct DrawingLift
{
    // The lifted content placed: "q 1 0 0 1 x y cm <content> Q".
    QByteArray content;
    // Resource categories (Font, ExtGState, ColorSpace, Pattern, Shading, XObject, Properties)
    // holding the copies; categories without a used entry are left out.
    QBPDFDictionaryMap resources;
    // Every object copied (the copies of indirect objects are references to them).
    QBPDFArrayList copies;

    // None when the drawing has no page. `renames` maps resource names to new ones.
    static std::optional<DrawingLift> liftFirstPage(const std::shared_ptr<QBPDFDocument> &drawing, QPointF location,
                                                    const QHash<QByteArray, QByteArray> &renames = {});
    // The same with the font of the drawing's first "Tf" renamed to `fontName`.
    static std::optional<DrawingLift> liftFirstPageWithFontNamed(const std::shared_ptr<QBPDFDocument> &drawing,
                                                                 QPointF location, const QByteArray &fontName);
    // The copies of indirect objects (references to them): what the writer stores with the
    // annotation.
    QBPDFArrayList referenceCopies() const;
    // The decoded content of the drawing's first page (its streams joined); empty without.
    static QByteArray firstPageContent(const std::shared_ptr<QBPDFDocument> &drawing);
    // The name of the font of the drawing's first "Tf" (without "/"); empty when none.
    static QByteArray firstFontName(const std::shared_ptr<QBPDFDocument> &drawing);
};

// A new Flate-compressed form XObject (direct, bound to no document) of `content` with the
// "BBox", "Matrix" and "Resources" given ("FormType" 1), and the further `entries`.
std::shared_ptr<QBPDFObjectStream> makeFormXObject(const QByteArray &content, const QRectF &box, const QTransform &matrix,
                                                   const QBPDFDictionaryMap &resources,
                                                   const QBPDFDictionaryMap &entries = {});
// The same without compression, for a drawing that is read back at once: squeezing a few bytes
// costs more than it saves.
std::shared_ptr<QBPDFObjectStream> makeUncompressedFormXObject(const QByteArray &content, const QRectF &box,
                                                               const QTransform &matrix,
                                                               const QBPDFDictionaryMap &resources);
// The form XObject of a lift placed at `box` (its "Matrix" takes the box back to the origin),
// with the lifted resources and the procedure sets of drawn text.
std::shared_ptr<QBPDFObjectStream> makePlacedFormXObject(const DrawingLift &lift, const QRectF &box);

}
