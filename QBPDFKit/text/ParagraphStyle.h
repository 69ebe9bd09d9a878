#pragma once

namespace qbpdf {
// The paragraph settings that selection preparation gives a line of page text, so that copied
// text keeps the vertical spacing of the page. A value of 0 leaves the setting to the text
// system (no extra space, natural line height). Unlike the text system's default style, it
// carries no tab stops.
struct ParagraphStyle
{
    // Free space above the paragraph, in points.
    double paragraphSpacingBefore = 0;
    // The natural line height is multiplied by this.
    double lineHeightMultiple = 0;

    bool operator==(const ParagraphStyle &other) const = default;
};
} // namespace qbpdf
