#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QString>

// Annotation types, numbered in the order of the annotation subtypes of ISO 32000; 0 for any
// other subtype or none.
using QBPDFAnnotationType = quint8;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeUnknown = 0;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeText = 1;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeLink = 2;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeFreeText = 3;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeLine = 4;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeSquare = 5;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeCircle = 6;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypePolygon = 7;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypePolyLine = 8;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeHighlight = 9;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeUnderline = 10;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeSquiggly = 11;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeStrikeOut = 12;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeStamp = 13;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeCaret = 14;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeInk = 15;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypePopup = 16;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeFileAttachment = 17;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeSound = 18;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeMovie = 19;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeWidget = 20;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeScreen = 21;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypePrinterMark = 22;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeTrapNet = 23;
inline constexpr QBPDFAnnotationType QBPDFAnnotationTypeWatermark = 24;
inline constexpr QBPDFAnnotationType QBPDFAnnotationType3D = 25;

namespace qbpdf {
// The type of a "Subtype" name, compared exactly; 0 when it is not in the table.
QBPDFKIT_EXPORT QBPDFAnnotationType annotationTypeFromString(const QString &subtype);
// The "Subtype" name of a type; a null string for 0 and above 25.
QBPDFKIT_EXPORT QString annotationStringForType(QBPDFAnnotationType type);
} // namespace qbpdf
