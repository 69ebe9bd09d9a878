/*
 * Checks how a page wraps the annotations and content objects of its engine page in a list, and
 * how edits keep the list, the engine page and the document in step. The list is built on the
 * first call to imprints(), which is why many tests make that call before inserting, while others
 * check that cheaper questions leave it unbuilt. Readers hold snapshots that later edits do not
 * alter. Inserting and removing also update the engine page's own lists, the object's link to its
 * page and, for form fields, the names. A last test covers page bounds with the rotation kept
 * unbaked.
 */
#include "ModelFixtures.h"
#include "core/LogCapture.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFAnnotationPopup.h"
#include "model/page/RZPDFPage.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A 50 × 20 text field. Its /P entry names object 4 as the page, so it fits documents whose page
// is object 4, as in the fixtures used here.
QByteArray textField(const QByteArray &name, int x)
{
    return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + QByteArray::number(x)
        + " 10 " + QByteArray::number(x + 50) + " 30] /P 4 0 R >>";
}

QStringList classNames(const RZPDFPage::ImprintList &imprints)
{
    QStringList names;
    for (const auto &imprint : imprints)
        names.append(imprint->className());
    return names;
}

// A stored page object of a one-page PDF, at (10, 10).
std::shared_ptr<RZPDFImprint> storedObject()
{
    return RZPDFImprint::imprintWith(QBPDFImprint::imprintWithData(ModelFixtures::pagesOfSizes({{50, 50}}), {10, 10}),
                                     nullptr);
}

// A page object of a chosen layer.
class LayeredImprint : public RZPDFImprint
{
public:
    // Passes no engine object, so these members exist in the model's list alone and placement
    // depends on the layer.
    explicit LayeredImprint(qint32 layer) : RZPDFImprint(nullptr, nullptr), m_layer(layer) { }
    qint32 layer() const override { return m_layer; }

private:
    qint32 m_layer;
};

} // namespace

TEST(PageObjectList, AnnotationsAreWrappedByTheClassTable)
{
    const QByteArray rect = "/Rect [10 20 110 220] ";
    // The annotations are numbered from object 20 in the order given, and the /Popup and /Parent
    // entries rely on that. Adding an entry in the middle would shift the later references, so new
    // ones belong after the linked pairs.
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations({
        "<< /Type /Annot /Subtype /Text " + rect + "/Contents (has text) /Popup 21 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [200 200 300 300] /Parent 20 0 R >>",
        "<< /Type /Annot /Subtype /Text " + rect + "/Popup 23 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [200 200 300 300] /Parent 22 0 R >>",
        "<< /Type /Annot /Subtype /Highlight " + rect + "/QuadPoints [10 220 110 220 10 20 110 20] /Popup 25 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [200 200 300 300] /Parent 24 0 R >>",
        "<< /Type /Annot /Subtype /FreeText " + rect + "/IT /FreeTextCallout /DA (/Helv 12 Tf 0 g) >>",
        "<< /Type /Annot /Subtype /FreeText " + rect + "/DA (/Helv 12 Tf 0 g) >>",
        "<< /Type /Annot /Subtype /Square " + rect + ">>",
        "<< /Type /Annot /Subtype /Circle " + rect + ">>",
        "<< /Type /Annot /Subtype /PolyLine " + rect + "/Vertices [10 20 110 220] >>",
        "<< /Type /Annot /Subtype /Line " + rect + "/L [10 20 110 220] >>",
        "<< /Type /Annot /Subtype /Ink " + rect + "/InkList [[10 20 110 220]] >>",
        "<< /Type /Annot /Subtype /Link " + rect + ">>",
        "<< /Type /Annot /Subtype /Movie " + rect + ">>",
        "<< /Type /Annot /Subtype /3D " + rect + ">>",
        "<< /Type /Annot /Subtype /Widget " + rect + ">>",
        textField("Name", 300),
    }));
    const auto page = document->pageAtIndex(0);
    // Has to be in place before imprints(), because the warnings are written while the list is
    // being built.
    LogCapture log;
    const auto imprints = *page->imprints();

    // Of 18 annotations 14 are wrapped. The pop-up of the first note, which has text, is dropped
    // without a log line; the movie, the 3D annotation and the widget without a field type are
    // dropped with one.
    EXPECT_EQ(classNames(imprints),
              QStringList({u"RZPDFAnnotationText"_s, u"RZPDFAnnotationText"_s, u"RZPDFAnnotationPopup"_s,
                           u"RZPDFAnnotationMarkup"_s, u"RZPDFAnnotationPopup"_s, u"RZPDFAnnotationCallout"_s,
                           u"RZPDFAnnotationFreeText"_s, u"RZPDFAnnotationShape"_s, u"RZPDFAnnotationShape"_s,
                           u"RZPDFAnnotationPolygon"_s, u"RZPDFAnnotationLine"_s, u"RZPDFAnnotationInk"_s,
                           u"RZPDFAnnotationLink"_s, u"RZPDFAnnotationWidgetText"_s}));
    EXPECT_EQ(log.lines().filter(u"annotation"_s),
              QStringList({u"Unsupported annotation type: Movie"_s, u"Unknown annotation type: 3D"_s,
                           u"Unknown annotation widget type: 0"_s}));
    // The empty note keeps its pop-up, attached; so does the highlight: their indicators sit at
    // their top-right corners.
    const auto popupAt = [&](qsizetype index) { return std::dynamic_pointer_cast<RZPDFAnnotationPopup>(imprints.at(index)); };
    ASSERT_TRUE(popupAt(2) && popupAt(4));
    EXPECT_EQ(popupAt(2)->parent(), imprints.at(1));
    EXPECT_EQ(popupAt(4)->parent(), imprints.at(3));
    // The indicator's place comes from the parent's control points, not from the pop-up's own
    // /Rect at (200, 200).
    EXPECT_EQ(popupAt(4)->noteRect(), RZPDFAnnotationPopup::noteRectFor(imprints.at(3)->geometry().controlPoints()));
    EXPECT_EQ(popupAt(4)->snapshot()->drawing.steps.size(), 1);
    // Moving the highlight moves its indicator along.
    const QRectF before = popupAt(4)->noteRect();
    imprints.at(3)->geometry().transform(QTransform::fromTranslate(10, 0));
    EXPECT_EQ(popupAt(4)->noteRect(), before.translated(10, 0));
    EXPECT_EQ(imprints.first()->geometry().bounds(), QRectF(10, 20, 100, 200));
    for (const auto &imprint : imprints)
        EXPECT_EQ(imprint->page(), page);
    // The widget without a field type was not wrapped, so the text field at the end is the sole
    // member.
    EXPECT_EQ(page->widgets(), RZPDFPage::ImprintList({imprints.last()}));
}

TEST(PageObjectList, EightThreadsBuildOneListOnce)
{
    QList<QByteArray> notes;
    for (int index = 0; index < 40; ++index)
        notes.append("<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >>");
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations(notes));
    const auto page = document->pageAtIndex(0);
    EXPECT_FALSE(page->imprintsForSaving());

    constexpr int kThreads = 8;
    // Holds the threads until the eighth arrives, so that they ask for the unbuilt list at nearly
    // the same moment.
    std::latch start(kThreads);
    std::vector<RZPDFPage::Snapshot> seen(kThreads);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index) {
        // The index is captured by value because the loop goes on changing its own. The vector
        // already has its full size, so threads write to separate slots and need no lock; the
        // slots are read after the joins.
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            seen[index] = page->imprints();
        });
    }
    for (auto &thread : threads)
        thread.join();
    // Compares the snapshots themselves, not the lists they point to: two equal lists built
    // separately would fail here.
    for (const auto &snapshot : seen)
        EXPECT_EQ(snapshot, seen.front());
    EXPECT_EQ(seen.front()->size(), 40);
}

TEST(PageObjectList, AnUntouchedPageNeverBuildsItsList)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations({textField("Name", 10)}));
    const auto page = document->pageAtIndex(0);
    // Answered without building the list, as the next two checks confirm. imprintsForSaving()
    // gives nothing for an unbuilt list, so a save can tell that the page was not touched.
    EXPECT_TRUE(page->hasImprints());
    EXPECT_FALSE(page->hasProcessedImprints());
    EXPECT_FALSE(page->imprintsForSaving());
    const auto empty = ModelFixtures::opened(ModelFixtures::pages(1));
    EXPECT_FALSE(empty->pageAtIndex(0)->hasImprints());
    // A page without objects still yields a list, an empty one, so the result can be dereferenced.
    EXPECT_TRUE(empty->pageAtIndex(0)->imprints()->isEmpty());
}

TEST(PageObjectList, EditsReplaceTheListAndLeaveEarlierSnapshotsAlone)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    // Taken before the insert. It must stay empty afterwards, which shows that an edit puts a new
    // list in place instead of changing the shared one.
    const RZPDFPage::Snapshot before = page->imprints();
    const auto object = storedObject();
    page->insertImprint(object, 0);

    EXPECT_TRUE(before->isEmpty());
    EXPECT_EQ(*page->imprints(), RZPDFPage::ImprintList({object}));
    EXPECT_EQ(object->page(), page);
    EXPECT_EQ(page->pdfPage()->contentImprints(), QList({object->pdfImprint()}));

    const RZPDFPage::Snapshot withObject = page->imprints();
    page->removeImprint(object);
    EXPECT_EQ(withObject->size(), 1);
    EXPECT_TRUE(page->imprints()->isEmpty());
    EXPECT_TRUE(page->pdfPage()->contentImprints().isEmpty());
    // Removal also clears the object's link to its page, leaving it free to be inserted elsewhere.
    EXPECT_FALSE(object->page());
}

TEST(PageObjectList, EngineIndexCountsOnlyMembersWithAnEngineObject)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    // Draws the same image three times, 10 × 10 units each, at x 0, 20 and 40. One image resource
    // must therefore give three separate proxies.
    pdf.setStream(5, "", "q 10 0 0 10 0 0 cm /Im1 Do Q q 10 0 0 10 20 0 cm /Im1 Do Q q 10 0 0 10 40 0 cm /Im1 Do Q");
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  QByteArray(1, '\x80'));
    const auto document = ModelFixtures::opened(pdf.build());
    const auto page = document->pageAtIndex(0);
    page->imprints();
    const auto existing = storedObject();
    page->insertImprint(existing, 0);
    page->processEmbeddedImages();
    // The proxies go in front of the object that was already there, in drawing order.
    ASSERT_EQ(classNames(*page->imprints()), QStringList({u"RZPDFProxyImageImprint"_s, u"RZPDFProxyImageImprint"_s,
                                                          u"RZPDFProxyImageImprint"_s, u"RZPDFImprint"_s}));
    EXPECT_EQ(page->imprints()->at(1)->geometry().bounds(), QRectF(20, 0, 10, 10));

    const auto inserted = storedObject();
    // List index 3 lies between the last proxy and the existing object. The three proxies do not
    // count in the engine's content list, so the engine index is 0 and the new object comes first
    // there.
    page->insertImprint(inserted, 3);
    EXPECT_EQ(page->pdfPage()->contentImprints(), QList({inserted->pdfImprint(), existing->pdfImprint()}));
}

TEST(PageObjectList, InsertedFieldsGetNamesUniqueInTheDocument)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pageWithAnnotations({textField("Name2", 10), textField("Name1", 100),
                                                                      textField("Name", 200)}));
    const auto page = document->pageAtIndex(0);
    page->imprints();
    const auto source = ModelFixtures::opened(ModelFixtures::pageWithAnnotations({textField("Name2", 10), textField("Name", 100)}));
    const auto incoming = *source->pageAtIndex(0)->imprints();

    // The incoming Name2 is already taken. Its base Name is tried with numbers, and as 1 and 2 are
    // in use it becomes Name3. The plain Name inserted next finds 3 taken as well and becomes
    // Name4.
    page->insertImprint(incoming.at(0), 0);
    page->insertImprint(incoming.at(1), 0);
    EXPECT_EQ(incoming.at(0)->fieldName(), u"Name3"_s);
    EXPECT_EQ(incoming.at(1)->fieldName(), u"Name4"_s);
    // Both went in at index 0, so the later insert stands in front of the earlier one.
    EXPECT_EQ(document->widgetNames(),
              QStringList({u"Name4"_s, u"Name3"_s, u"Name2"_s, u"Name1"_s, u"Name"_s}));
    // The document they came from stays alive with the page, once.
    EXPECT_EQ(page->extraDocuments(), std::vector({source}));
    // The engine page lists them where they stand, and lets go of one removed.
    EXPECT_EQ(page->pdfPage()->imprints().mid(0, 2), QList({incoming.at(1)->pdfImprint(), incoming.at(0)->pdfImprint()}));
    page->removeImprint(incoming.at(0));
    EXPECT_FALSE(page->pdfPage()->imprints().contains(incoming.at(0)->pdfImprint()));
    // Three original fields plus two inserted, less the one removed.
    EXPECT_EQ(page->pdfPage()->imprints().size(), 4);
}

TEST(PageObjectList, BaseNameDropsTrailingDigitsButKeepsOneCharacter)
{
    // Digits inside a name stay, as in Field2b3. A name made up of digits keeps its first
    // character, so 12 gives 1 and the base is not left empty.
    const std::pair<const char *, const char *> cases[] = {
        {"Text12", "Text"}, {"12", "1"}, {"a", "a"}, {"Name", "Name"}, {"Field2b3", "Field2b"}};
    for (const auto &[name, base] : cases)
        EXPECT_EQ(RZPDFPage::baseName(QString::fromLatin1(name)), QString::fromLatin1(base)) << name;
}

TEST(PageObjectList, LayersDecideWhereAnObjectGoes)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    page->imprints();
    const auto first = std::make_shared<LayeredImprint>(0);
    page->insertImprint(first);
    const auto second = std::make_shared<LayeredImprint>(0);
    page->insertImprint(second);
    const auto upper = std::make_shared<LayeredImprint>(1);
    page->insertImprint(upper);
    // Inserted last without an index, yet it must land at 2: above the other members of layer 0
    // and below the one in layer 1.
    const auto third = std::make_shared<LayeredImprint>(0);
    page->insertImprint(third);
    EXPECT_EQ(*page->imprints(), RZPDFPage::ImprintList({first, second, third, upper}));
    EXPECT_EQ(page->maxIndexForLayer(1), 3);
    // Layer 2 has no members, so its lowest index falls back to the top of the layer below, which
    // is 3.
    EXPECT_EQ(page->minIndexForLayer(2), page->maxIndexForLayer(1));
    third->storedForm().setLocked(true);
    EXPECT_EQ(page->lockedItemsInLayer(0), RZPDFPage::ImprintList({third}));
}

TEST(PageObjectList, RemovingAllReportsEachRemovalLastFirst)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    page->imprints();
    page->addImprintsFromArray({storedObject(), storedObject(), storedObject()});
    // A copy taken while the members are still present, since the page's own list is empty by the
    // time the reports are compared.
    const auto members = *page->imprints();
    // Attached after the objects are added, so their insertions are not among the three reports.
    const ReportRecorder recorder(*document);
    page->removeAllImprints();

    ASSERT_EQ(recorder.reports().size(), 3u);
    // Report 0 names member 2, report 1 member 1 and report 2 member 0.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(recorder.reports().at(index).change.imprint, members.at(2 - index));
    EXPECT_TRUE(page->pdfPage()->contentImprints().isEmpty());
}

TEST(PageGeometry, BoundsAreTheVisibleBoxTurnedWithThePage)
{
    // The third case crops past the left and top edges: x is cut to 0 to 300 and y to 500 to 792,
    // giving 300 × 292, and a half turn keeps that shape. The last has no crop box and a negative
    // angle, which swaps the sides just as 90 does.
    const struct
    {
        QByteArray boxes;
        QRectF bounds;
        QRectF boundsWithoutRotation;
    } cases[] = {
        {"/MediaBox [0 0 612 792] /CropBox [36 36 576 756]", {0, 0, 540, 720}, {0, 0, 540, 720}},
        {"/MediaBox [0 0 612 792] /CropBox [36 36 576 756] /Rotate 90", {0, 0, 720, 540}, {0, 0, 540, 720}},
        {"/MediaBox [0 0 612 792] /CropBox [-100 500 300 900] /Rotate 180", {0, 0, 300, 292}, {0, 0, 300, 292}},
        {"/MediaBox [0 0 612 792] /Rotate -90", {0, 0, 792, 612}, {0, 0, 612, 792}},
    };
    for (const auto &entry : cases) {
        PdfBuilder pdf = PdfBuilder::withPages(1);
        pdf.set(4, "<< /Type /Page /Parent 2 0 R " + entry.boxes + " /Contents 5 0 R >>");
        // Kept turned: a plain open would bake the rotation into the content.
        const auto engineDocument = QBPDFDocument::initWithData(pdf.build(), {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
        // Wraps the engine page with no model document behind it. The engine document stays in a
        // local variable, so it outlives the page being measured.
        const auto page = RZPDFPage::pageWith(engineDocument->pageAtIndex(0), nullptr);
        EXPECT_EQ(page->bounds(), entry.bounds) << entry.boxes.constData();
        EXPECT_EQ(page->boundsWithoutRotation(), entry.boundsWithoutRotation) << entry.boxes.constData();
    }
}
