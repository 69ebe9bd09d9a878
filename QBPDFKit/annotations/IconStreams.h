#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <QRectF>
#include <QString>

class QBPDFAnnotation;

namespace qbpdf {

// The icon template with each "%@" replaced in turn by one of `parts`, as bytes (UTF-8).
QByteArray filledIconTemplate(const QString &templateText, const QStringList &parts);
// A new direct, uncompressed form XObject of `content`: "BBox" (the box), "Length",
// "Subtype" /Form, "Type" /XObject.
std::shared_ptr<QBPDFObjectStream> iconFormStream(const QByteArray &content, const QRectF &box);
// Gives the existing form `stream` the bytes and entries of a new icon, keeping the object
// (and so its number): a recoloured icon replaces its bytes in place. Nothing for no stream.
void replaceIconStream(const QBPDFObjectPtr &stream, const QByteArray &content, const QRectF &box);

// The 24 × 24 box the sound and file attachment icons are drawn in.
QRectF smallIconBox();
// The icon "Name" of an annotation dictionary, or `fallback` when it names none.
QString iconName(const QBPDFObjectDictionary &annotation, const QString &fallback);
// Sizes `annotation` to the small icon box and gives it `appearance`, held and as "AP" (a
// copy's own icon, so that recolouring it leaves the original's alone).
void installSmallIcon(QBPDFAnnotation &annotation, const std::shared_ptr<QBPDFObjectDictionary> &appearance);
// Redraws the annotation's normal appearance ("AP" "N") in place with `content` in `box`.
void redrawNormalIcon(const QBPDFObjectDictionary &annotation, const QByteArray &content, const QRectF &box);

}
