/*
 * Checks what passes between a page object and its page through the page link. An object asks the
 * link for the page box, the rotation and the print choices, and reports its changes back.
 * FakePage answers from public fields that a test sets, and keeps the reports in a list for the
 * test to read. The first test covers the conversion between page space and imprint space, the
 * second the reports and the print decision.
 */
#include "ImprintTestSupport.h"

#include "model/imprints/RZImprintPageLink.h"

#include <QBPDFKit/annotations/QBPDFAnnotationText.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page as its objects see it, with no application page or document behind it: it answers
// from its fields and records the changes reported to it.
class FakePage : public RZImprintPageLink
{
public:
    std::shared_ptr<RZPDFPage> linkedPage() override { return nullptr; }
    std::optional<QRectF> imprintSpaceBox() const override { return box; }
    std::shared_ptr<QBPDFPage> contentPage() const override { return nullptr; }
    int pageRotation() const override { return rotation; }
    void imprintChanged(const std::shared_ptr<RZPDFImprint> &imprint, const QRectF &now, const QRectF &) override
    {
        // The earlier rectangle is dropped. The list shares ownership of the objects in it, so
        // they live at least until it is cleared.
        changes.append({imprint, now});
    }
    void contentChanged() override { }
    std::optional<PrintChoices> documentPrintChoices() const override { return choices; }
    qbpdf::UndoManager *documentUndoManager() override { return nullptr; }

    // When unset, imprint space and page space coincide.
    std::optional<QRectF> box;
    int rotation = 0;
    std::optional<PrintChoices> choices;
    QList<std::pair<std::shared_ptr<RZPDFImprint>, QRectF>> changes;
};

TEST(ImprintPageLinkTest, ObjectsTakeTheirPlaceFromThePagesBoxAndTurn)
{
    struct Case
    {
        std::optional<QRectF> box;
        int rotation;
        QPointF origin;    // imprint space, of an engine object at (50, 70), 10 x 10
        QPointF pagePoint; // page space, of imprint point (1, 2)
    };
    // Unturned, the box origin is taken off: (50, 70) becomes (30, 40). At half a turn the place
    // counts from the far side, 600 - 50 - 10 = 540 and 800 - 70 - 10 = 720. The way back adds
    // (20, 30) in both cases.
    const QRectF box(20, 30, 600, 800);
    const Case cases[] = {
        {std::nullopt, 0, {50, 70}, {1, 2}},
        {box, 0, {30, 40}, {21, 32}},
        {box, 180, {540, 720}, {21, 32}},
    };
    for (const Case &c : cases) {
        const auto page = std::make_shared<FakePage>();
        // Box and rotation are set before the object is built, so the result does not depend on
        // when it reads them.
        page->box = c.box;
        page->rotation = c.rotation;
        auto engine = std::make_shared<QBPDFImprint>(nullptr, QPointF(50, 70));
        engine->setSize({10, 10});
        const auto imprint = RZPDFImprint::imprintWith(engine, page);
        EXPECT_EQ(imprint->pageLink(), page);
        EXPECT_EQ(imprint->geometry().controlPoints().drawnBounds().topLeft(), c.origin) << c.rotation;
        EXPECT_EQ(imprint->geometry().computeOriginOffsetWith({1, 2}), c.pagePoint) << c.rotation;
    }
}

TEST(ImprintPageLinkTest, ChangesAndPrintChoicesGoThroughThePage)
{
    const auto page = std::make_shared<FakePage>();
    page->box = QRectF(20, 30, 600, 800);
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), page);
    // Emptied so that the list holds the reports of the move and none from building the picture.
    page->changes.clear();
    // A move places the object and draws it again, each step reported to the page.
    picture->geometry().setXPosition(5);
    ASSERT_FALSE(page->changes.isEmpty());
    for (const auto &[imprint, now] : page->changes)
        EXPECT_EQ(imprint, picture);
    // Earlier steps may report other areas, but the last must carry the final bounds.
    EXPECT_EQ(page->changes.last().second, picture->geometry().drawnBounds());
    EXPECT_EQ(picture->geometry().drawnBounds().x(), 5);
    // The engine object lives in page space, so the box origin (20, 30) is added to the object's
    // own position.
    EXPECT_EQ(picture->pdfImprint()->location(), picture->geometry().drawnBounds().topLeft() + QPointF(20, 30));

    // A printing note prints by its flag on a page of no document, else as the document's
    // print choices say.
    const auto note = RZPDFImprint::imprintWith(
        QBPDFAnnotationText::annotationWithDictionary(
            QBPDFMakeDictionary({
                {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
                {u"Subtype"_s, QBPDFMakeName(u"Text"_s)},
                {u"Rect"_s, QBPDFMakeArray({QBPDFMakeReal(0), QBPDFMakeReal(0), QBPDFMakeReal(10), QBPDFMakeReal(10)})},
                {u"F"_s, QBPDFMakeInteger(1 << 2)},
            }),
            nullptr),
        page);
    // The F entry is 4, the print bit of PDF annotation flags, and with no choices set it decides.
    EXPECT_TRUE(note->storedForm().shouldPrint());
    // The choices are read at each call: the same note changes its answer without being built
    // again, and they overrule its flag.
    page->choices = RZImprintPageLink::PrintChoices{true, false};
    EXPECT_FALSE(note->storedForm().shouldPrint());
    page->choices = RZImprintPageLink::PrintChoices{false, true};
    EXPECT_TRUE(note->storedForm().shouldPrint());
}

} // namespace
