#pragma once

#include "page/AppearanceImages.h"
#include "page/PageFonts.h"

#include <QList>
#include <memory>

class QBPDFBaseline;
class QBPDFGraphicsState;
class QBPDFImage;
class QBPDFStreamStructure;
class QBPDFTextBlob;

namespace qbpdf {

class AttributedString;

// What one parse of a page's content made: the tree that content edits and their undo steps
// point into, with the images, text and fonts read along with it.
struct ParsedContent
{
    std::shared_ptr<QBPDFStreamStructure> structure;
    QList<std::shared_ptr<QBPDFImage>> images;
    QList<AppearanceImages::Drawn> softMaskGroups;
    std::shared_ptr<QBPDFGraphicsState> gstate;
    bool parsedFirstContentObject = false;
    QList<std::shared_ptr<QBPDFTextBlob>> blobs;
    QList<std::shared_ptr<QBPDFBaseline>> baselines;
    std::shared_ptr<AttributedString> pageText;
    bool preparedForSearch = false;
    bool preparedForSelection = false;
    PageFonts fonts;
};

} // namespace qbpdf
