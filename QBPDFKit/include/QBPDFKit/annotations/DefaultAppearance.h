#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QString>
#include <optional>

namespace qbpdf {

// A form field's default appearance text ("DA") as the form widgets read and rewrite it: at
// most one colour operator (the first " g", else " rg", else " k") and one font operator (the
// first " Tf"), with the character ranges they take in the text so that a rewrite replaces
// exactly them. Plain value.
struct QBPDFKIT_EXPORT DefaultAppearance
{
    struct Range
    {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Range &) const = default;
    };

    // The font's full name (a standard abbreviation such as "Helv" is expanded); none without
    // a font operator.
    std::optional<QString> fontName;
    // The font operator's size; none without a font operator.
    std::optional<double> fontSize;
    // In the operator's device colour space; none without a colour operator.
    std::optional<QBPDFColor> color;
    Range colorRange;
    Range fontRange;

    static DefaultAppearance parse(const QString &text);
    // True when a font operator was read and its size is 0 (the field's text is sized to fit).
    bool autoSize() const { return fontSize && *fontSize == 0; }

    // The colour operator written into a default appearance: "%f %f %f rg " (always RGB).
    static QString colorOperator(const QBPDFColor &color);
    // The font operator: "/%@ %g Tf ".
    static QString fontOperator(const QString &pdfName, double size);
    // `text` with `range` replaced by `replacement` (the range cut to the text first); `range`
    // then covers the replacement.
    static QString replaced(const QString &text, Range &range, const QString &replacement);
};

}
