/*
 * Converts annotation subtype names to type codes and back through one array whose index is the
 * code, so its order must match the QBPDFAnnotationType values.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<QLatin1StringView, 26> kSubtypeNames = {
    ""_L1,         "Text"_L1,     "Link"_L1,     "FreeText"_L1,       "Line"_L1,  "Square"_L1,    "Circle"_L1,
    "Polygon"_L1,  "PolyLine"_L1, "Highlight"_L1, "Underline"_L1,     "Squiggly"_L1, "StrikeOut"_L1, "Stamp"_L1,
    "Caret"_L1,    "Ink"_L1,      "Popup"_L1,    "FileAttachment"_L1, "Sound"_L1, "Movie"_L1,     "Widget"_L1,
    "Screen"_L1,   "PrinterMark"_L1, "TrapNet"_L1, "Watermark"_L1,    "3D"_L1,
};

}

QBPDFAnnotationType qbpdf::annotationTypeFromString(const QString &subtype)
{
    // Slot 0 stands for the unknown type and is skipped. The comparison is case-sensitive: "Stamp"
    // gives 13, "stamp" gives unknown.
    for (size_t type = 1; type < kSubtypeNames.size(); ++type) {
        if (kSubtypeNames[type] == subtype)
            return QBPDFAnnotationType(type);
    }
    return QBPDFAnnotationTypeUnknown;
}

QString qbpdf::annotationStringForType(QBPDFAnnotationType type)
{
    // The range test guards the array access; such a type gives a null string.
    if (type == QBPDFAnnotationTypeUnknown || type >= kSubtypeNames.size())
        return QString();
    return kSubtypeNames[type];
}
