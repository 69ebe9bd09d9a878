#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>
#include <functional>

class QBPDFAnnotation;

namespace qbpdf {

// Changes the annotation's entries through a copy that then replaces them in one step.
void editEntries(QBPDFAnnotation &annotation, const std::function<void(QBPDFDictionaryMap &)> &change);
// A dictionary without "M" gets the current date, one without "NM", "Subj" or "T" the empty text
// (each written only where the kind supports it).
void fillMissingTexts(QBPDFAnnotation &annotation);
// The entries of a new drawn annotation: "Type" /Annot, "Subtype", "C", "Contents", a new
// unique "NM" and "T", the texts bound to `document`.
QBPDFDictionaryMap newAnnotationEntries(const QString &subtype, const QBPDFColor &color, const QString &contents,
                                        const QString &title, const std::shared_ptr<QBPDFDocument> &document);
// Installs a fresh copy of the copy's own entries; when the source cannot be redrawn, "AP" is
// replaced by a deep copy, so that the copy owns its appearance streams.
void giveCopyItsOwnAppearance(QBPDFAnnotation &copy, bool sourceCanRedraw);
// "BS" of a stroke: the border-style dictionary of the width and dash, styled by the dash.
QBPDFObjectPtr borderStyleEntry(double width, const QList<double> &dash);

}
