#include "ImprintTestSupport.h"

#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/imprints/RZPDFHighlightImprint.h"
#include "model/imprints/RZPDFLineImprint.h"
#include "model/imprints/RZPDFScribbleImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"

#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>

#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// What each class says it allows, and that a copy of the same class says the same: the renderer
// and the page view act on these, so a class that forgot one would be drawn or resized wrongly.
TEST(ImprintCapabilities, EachClassFillsInWhatDiffersFromAPlainPicture)
{
    using C = ImprintCapabilities;
    const C plain;
    C stroke;
    stroke.prefersNotToBeCached = true;
    stroke.isPlainImageObject = false;
    C highlight = stroke;
    highlight.isUsedWithGuides = false;
    highlight.compositionOperation = C::kMultiply;
    C text;
    text.canDrawInBackground = false;
    text.isPlainImageObject = false;
    C popup;
    popup.isUsedWithGuides = false;
    popup.canBeCachedForScreen = false;
    popup.canDrawInBackground = false;
    const auto enginePopup = QBPDFAnnotationPopup::annotationWithRect(QRectF(0, 0, 10, 10), 0, false, nullptr, nullptr);
    struct Case
    {
        std::shared_ptr<RZPDFImprint> imprint;
        C expected;
        // A pop-up's copy is a plain object.
        bool copiesItsClass = true;
    };
    const Case cases[] = {
        {imprintWithDictionary({}), plain},
        {pictureImprint(4, 4), plain},
        {RZPDFStrokeImprint::imprintWith(nullptr, nullptr), stroke},
        {RZPDFScribbleImprint::imprintWith(nullptr, nullptr), stroke},
        {RZPDFLineImprint::imprintWith(nullptr, nullptr), stroke},
        {RZPDFHighlightImprint::imprintWith(nullptr, nullptr), highlight},
        {RZPDFTextImprint::imprintWithTextStorage(RZPDFTextImprint::newTextStorage(), nullptr), text},
        {RZPDFAnnotationPopup::imprintWith(enginePopup, nullptr), popup, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.imprint->capabilities(), c.expected) << c.imprint->className().toStdString();
        const auto copied = c.imprint->copy();
        EXPECT_EQ(copied->capabilities(), c.copiesItsClass ? c.expected : plain) << "copy of " << c.imprint->className().toStdString();
    }
}

} // namespace
