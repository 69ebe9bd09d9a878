#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>
#include <functional>

class QBPDFAnnotation;

namespace qbpdf {

struct BorderStyle;

// Changes the annotation's entries through a copy that then replaces them in one step.
void editEntries(QBPDFAnnotation &annotation, const std::function<void(QBPDFDictionaryMap &)> &change);
// A new dictionary without "M" gets the current date, one without "NM", "Subj" or "T" the empty
// text (each written only where the kind supports it); one stored in a file is left alone.
void fillMissingTexts(QBPDFAnnotation &annotation);
// The entries of a new drawn annotation: "Type" /Annot, "Subtype", "C", "Contents", a new
// unique "NM" and "T", the texts bound to `document`.
QBPDFDictionaryMap newAnnotationEntries(const QString &subtype, const QBPDFColor &color, const QString &contents,
                                        const QString &title, const std::shared_ptr<QBPDFDocument> &document);
// Installs a fresh copy of the copy's own entries; when the source cannot be redrawn, "AP" is
// replaced by a deep copy, so that the copy owns its appearance streams.
void giveCopyItsOwnAppearance(QBPDFAnnotation &copy, bool sourceCanRedraw);
// "BS" := the border-style dictionary of the stroke's width and dash (styled by the dash), and
// the appearance reset as the annotation's kind resets it.
void writeBorderStyle(QBPDFAnnotation &annotation, const BorderStyle &stroke);
// The stroke of the annotation's "BS" as read by the border-style reader.
BorderStyle borderStyleOf(const QBPDFAnnotation &annotation);
// "BS" rewritten with another width, or with the numbers as its dash (the first 64 kept),
// the rest of the stroke kept; the appearance reset as by writeBorderStyle.
void writeBorderWidth(QBPDFAnnotation &annotation, double width);
void writeBorderDash(QBPDFAnnotation &annotation, const QList<double> &numbers);
// The contents, date, the name when it is not empty and the title when there is one, of `source`
// set on `copy`.
void copyTexts(const QBPDFAnnotation &source, QBPDFAnnotation &copy);

}
