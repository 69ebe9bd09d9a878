#pragma once

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QString>
#include <optional>

namespace qbpdf {

// What a text box's default appearance ("DA") sets: the non-stroking colour and the font.
// Pure value; any thread.
struct FreeTextStyle
{
    std::optional<QBPDFColor> color;
    // The font's standard name when the resource name is an abbreviation of one; none without a
    // font operator or a name before it.
    std::optional<QString> fontName;
    std::optional<double> fontSize;

    // Reads "DA" token by token: the first g (else rg, else k) with its numeric operands, and
    // the name and size of the first Tf. Strings and unknown operators are passed over.
    static FreeTextStyle fromDefaultAppearance(const QString &text);
    // The colour of the first "#" followed by hex digits in a default style ("DS").
    static std::optional<QBPDFColor> colorFromDefaultStyle(const QString &text);
    // The colour of the last "color:#" followed by hex digits in rich text ("RC").
    static std::optional<QBPDFColor> colorFromRichText(const QString &text);
};

}
