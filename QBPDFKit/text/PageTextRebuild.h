#pragma once

#include <QBPDFKit/text/QBPDFBaseline.h>

namespace qbpdf {
class AttributedString;

// The engine's way into a line's share of a page text rebuild: the page text type is the
// engine's own, so these members are not on the public QBPDFBaseline.
class PageTextRebuild
{
public:
    // The share of spaces (U+0020) in a page text; 0 for an empty one.
    static float spaceRatioOf(const AttributedString &pageString) { return QBPDFBaseline::spaceRatioOf(pageString); }

    // Appends the line's characters, taken from `oldPageString` at its blobs' current ranges, to
    // `pageString` and gives the blobs and the line their new ranges. `spaceRatio` is
    // spaceRatioOf(oldPageString), worked out once for all lines of a rebuild.
    static void appendLine(QBPDFBaseline &line, AttributedString &pageString, const AttributedString &oldPageString,
                           float spaceRatio)
    {
        line.addBaselineBlobsToPageString(pageString, oldPageString, spaceRatio);
    }
    static void appendLine(QBPDFBaseline &line, AttributedString &pageString, const AttributedString &oldPageString)
    {
        appendLine(line, pageString, oldPageString, spaceRatioOf(oldPageString));
    }
};
} // namespace qbpdf
