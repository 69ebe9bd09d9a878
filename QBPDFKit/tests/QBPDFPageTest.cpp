/*
 * Checks how a page answers for its boxes, rotation, identity, copies, graphics states and place
 * in a document. The tests build a page from short inline dictionary text with the helpers at the
 * top, then compare what its getters report with what stands in its page dictionary. Order matters
 * throughout: the first read of a box or angle fills a cache that later reads answer from, so an
 * assertion that reads a value can change what the next one sees. The cached getters show that
 * state without triggering the lookup.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"
#include <QBPDFKit/support/NotificationCenter.h>
#include "support/ParseSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A dictionary parsed from inline text, for `document` when given.
std::shared_ptr<QBPDFObjectDictionary> dictionary(const char *text, std::shared_ptr<QBPDFDocument> document = nullptr)
{
    // The cast is unchecked, so the text has to hold a dictionary. To get an array, the tests wrap
    // it as an entry of a throwaway dictionary and take it out again.
    return std::static_pointer_cast<QBPDFObjectDictionary>(
        parseText(sharedBytes(text), QBPDFParseOptionInline, 0, std::move(document)));
}

std::shared_ptr<QBPDFPage> pageWith(const char *text)
{
    return QBPDFPage::pageWithDocument(nullptr, 0, dictionary(text));
}

// A page whose dictionary inherits from `parent` (kept alive by the caller: Parent is weak).
std::shared_ptr<QBPDFPage> childPage(const std::shared_ptr<QBPDFObjectDictionary> &parent, const char *text = "<< >>")
{
    // The parent is an object in memory that inline text cannot name, so it is attached after
    // parsing and before the page is made.
    const auto leaf = dictionary(text);
    leaf->setObject(u"Parent"_s, parent);
    return QBPDFPage::pageWithDocument(nullptr, 0, leaf);
}

// Reads the page's own dictionary without following Parent, so an inherited value shows as
// "(none)". This lets a test tell an entry written on the page from one that merely applies to it.
QString entryText(const QBPDFPage &page, const QString &key)
{
    const QBPDFObjectPtr value = page.pageDictionary()->object(key);
    return value ? QString::fromLatin1(value->directObject()) : u"(none)"_s;
}

// Sets the paper size the page code falls back on, for the lifetime of the object. The destructor
// removes the variable instead of restoring an earlier value.
struct ScopedPaperSize
{
    explicit ScopedPaperSize(const char *name) { qputenv("PAPERSIZE", name); }
    ~ScopedPaperSize() { qunsetenv("PAPERSIZE"); }
};

} // namespace

TEST(QBPDFPage, MediaBoxIsNormalisedAndInherited)
{
    // The corners may come in either order; the result has its origin at the lower one and a
    // positive size.
    EXPECT_EQ(pageWith("<< /MediaBox [612 792 0 0] >>")->mediaBox(), QRectF(0, 0, 612, 792));
    // PDF stores two corners and QRectF an origin with a size: the width is 100 - (-10) = 110 and
    // the height 300 - 20 = 280.
    EXPECT_EQ(pageWith("<< /MediaBox [-10 20 100 300] >>")->mediaBox(), QRectF(-10, 20, 110, 280));

    const auto parent = dictionary("<< /Type /Pages /MediaBox [0 0 595 842] /CropBox [10 10 500 800] /Rotate 90 >>");
    const auto page = childPage(parent);
    EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 595, 842));
    EXPECT_EQ(page->cropBox(), QRectF(10, 10, 490, 790));
    EXPECT_EQ(page->rotationAngle(), 90u);
    // A box of the page's own wins over the parent's.
    EXPECT_EQ(childPage(parent, "<< /MediaBox [0 0 100 100] >>")->mediaBox(), QRectF(0, 0, 100, 100));
}

TEST(QBPDFPage, MissingMediaBoxTakesTheDefaultPaper)
{
    const ScopedPaperSize letter("letter");
    // An absent box and one without area are treated alike. Both texts have a Rotate entry to show
    // that the default paper is written unturned and that other entries survive.
    for (const char *text : {"<< /Type /Page /Rotate 90 >>", "<< /Type /Page /Rotate 90 /MediaBox [0 0 0 0] >>"}) {
        const auto page = pageWith(text);
        // Holding the old dictionary keeps its address in use, so the comparison below cannot be
        // fooled by a new object at the same place.
        const auto original = page->pageDictionary();
        EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 612, 792)) << text;
        // Reading the box has a side effect here: the page switches to another dictionary that
        // contains the default, and the one it was given is no longer its own.
        EXPECT_NE(page->pageDictionary(), original);
        EXPECT_EQ(entryText(*page, u"MediaBox"_s), u"[ 0 0 612 792 ]"_s);
        EXPECT_EQ(entryText(*page, u"Rotate"_s), u"90"_s);
        EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 612, 792));
    }
    // Overrides the letter setting, which is still in scope, because the later write to the
    // variable wins.
    const ScopedPaperSize a4("a4");
    // A4 is not a whole number of points (about 595.28 by 841.89), hence the rounding before the
    // comparison.
    EXPECT_EQ(pageWith("<< >>")->mediaBox().size().toSize(), QSize(595, 842));
}

TEST(QBPDFPage, CropBoxPresenceAndItsCache)
{
    const auto page = pageWith("<< /MediaBox [0 0 612 792] >>");
    EXPECT_FALSE(page->hasCropBox());
    // A size of -1 by -1 records that the lookup was made and found no crop box. It differs from
    // the null rectangle of a page that has not looked yet, so the search need not be repeated.
    EXPECT_EQ(page->cachedCropBox(), QRectF(0, 0, -1, -1));
    EXPECT_EQ(page->cropBox(), page->mediaBox());
    // Editing the dictionary directly bypasses the page's setters, so the cached answer stays in
    // force.
    page->pageDictionary()->setObject(u"CropBox"_s, dictionary("<< /A [0 0 10 10] >>")->object(u"A"_s));
    EXPECT_FALSE(page->hasCropBox()) << "answered from the cache";

    const auto cropped = pageWith("<< /MediaBox [0 0 612 792] /CropBox [50 60 300 400] >>");
    EXPECT_TRUE(cropped->hasCropBox());
    EXPECT_EQ(cropped->cropBox(), QRectF(50, 60, 250, 340));
}

TEST(QBPDFPage, CropBoxWithoutAreaCountsAsMissing)
{
    // Three ways to have no usable area: all zeros, a width of 10 - 10 = 0 despite a real height,
    // and too few numbers for a rectangle. Each falls back to the media box, for bounds() too.
    for (const char *text : {"<< /MediaBox [0 0 612 792] /CropBox [0 0 0 0] >>",
                             "<< /MediaBox [0 0 612 792] /CropBox [10 10 10 500] >>",
                             "<< /MediaBox [0 0 612 792] /CropBox [1 2] >>"}) {
        const auto page = pageWith(text);
        EXPECT_FALSE(page->hasCropBox()) << text;
        EXPECT_EQ(page->cropBox(), QRectF(0, 0, 612, 792)) << text;
        EXPECT_EQ(page->bounds(), QRectF(0, 0, 612, 792)) << text;
    }
}

// The setters edit the page's present dictionary in place, unlike the default paper, which brings
// in a new one.
TEST(QBPDFPage, SettingBoxesWritesThePageDictionary)
{
    const auto parent = dictionary("<< /MediaBox [0 0 595 842] >>");
    const auto page = childPage(parent);
    const auto before = page->pageDictionary();
    page->setMediaBox(QRectF(0, 0, 300, 400));
    page->setCropBox(QRectF(10, 20, 100, 200));
    EXPECT_EQ(page->pageDictionary(), before);
    EXPECT_EQ(entryText(*page, u"MediaBox"_s), u"[ 0 0 300 400 ]"_s);
    // Written back as corners: the origin (10, 20) plus the size 100 by 200 gives (110, 220).
    EXPECT_EQ(entryText(*page, u"CropBox"_s), u"[ 10 20 110 220 ]"_s);
    EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 300, 400));
    EXPECT_EQ(page->cropBox(), QRectF(10, 20, 100, 200));
    // The new box hides the inherited one and must not be written through to the parent, which
    // other pages may share.
    EXPECT_EQ(qbpdf::CGRectFromPDFArray(parent->object(u"MediaBox"_s)), QRectF(0, 0, 595, 842));
}

// Angles are brought into the range 0 to 359 by whole turns: -90 + 360 = 270 and 450 - 360 = 90.
// They are not snapped to quarter turns, so 45 stays 45. A value that is not a number counts as no
// rotation at all.
TEST(QBPDFPage, RotationIsNormalised)
{
    const struct
    {
        const char *text;
        bool has;
        quint64 angle;
    } cases[] = {
        {"<< /Rotate -90 >>", true, 270}, {"<< /Rotate 450 >>", true, 90},   {"<< /Rotate 0 >>", true, 0},
        {"<< >>", false, 0},              {"<< /Rotate -720 >>", true, 0},   {"<< /Rotate 45 >>", true, 45},
        {"<< /Rotate 180.0 >>", true, 180}, {"<< /Rotate /R90 >>", false, 0},
    };
    for (const auto &c : cases) {
        const auto page = pageWith(c.text);
        EXPECT_EQ(page->hasRotationAngle(), c.has) << c.text;
        EXPECT_EQ(page->rotationAngle(), c.angle) << c.text;
        // The cache holds 360 for an angle of zero, since 0 there means that the angle has not
        // been read yet. An absent Rotate is stored the same way.
        EXPECT_EQ(page->cachedRotationAngle(), c.angle == 0 ? 360u : c.angle) << c.text;
    }
}

TEST(QBPDFPage, SettingTheRotation)
{
    const auto parent = dictionary("<< /Rotate 180 >>");
    const auto page = childPage(parent);
    page->setRotationAngle(450);
    EXPECT_EQ(entryText(*page, u"Rotate"_s), u"90"_s);
    EXPECT_EQ(page->rotationAngle(), 90u);
    // A full turn reduces to zero, and zero is stored by removing the entry. Under a rotated
    // parent the page therefore goes back to the parent's angle, not to 0.
    page->setRotationAngle(360);
    EXPECT_EQ(entryText(*page, u"Rotate"_s), u"(none)"_s);
    EXPECT_EQ(page->rotationAngle(), 180u) << "the inherited Rotate applies again";
}

// The getters differ in how they treat a quarter turn. For this 612 by 792 box at (10, 20),
// croppedMediaBox() swaps the size but keeps the origin, boundsOfCroppedMediaBox() swaps both, and
// bounds() and pageBounds() swap the size and start at zero. pageCroppedBounds() leaves the size
// unturned.
TEST(QBPDFPage, QuarterTurnedBounds)
{
    const auto page = pageWith("<< /MediaBox [10 20 622 812] /Rotate 90 >>");
    EXPECT_EQ(page->croppedMediaBox(), QRectF(10, 20, 792, 612));
    EXPECT_EQ(page->boundsOfCroppedMediaBox(), QRectF(20, 10, 792, 612));
    EXPECT_EQ(page->bounds(), QRectF(0, 0, 792, 612));
    EXPECT_EQ(page->pageBounds(), QRectF(0, 0, 792, 612));
    EXPECT_EQ(page->pageCroppedBounds(), QRectF(0, 0, 612, 792));

    // The crop box reaches past the media box on two sides. Clipping leaves x from 100 to 612 and
    // y from 0 to 400, so 512 by 400, while the page bounds keep the full crop size of 600 by 450.
    // A half turn swaps nothing.
    const auto upright = pageWith("<< /MediaBox [0 0 612 792] /CropBox [100 -50 700 400] /Rotate 180 >>");
    EXPECT_EQ(upright->croppedMediaBox(), QRectF(100, 0, 512, 400));
    EXPECT_EQ(upright->pageBounds(), QRectF(0, 0, 600, 450));
    EXPECT_EQ(upright->pageCroppedBounds(), QRectF(0, 0, 600, 450));
}

TEST(QBPDFPage, CropBoxOutsideTheMediaBoxLeavesNothingVisible)
{
    const auto page = pageWith("<< /MediaBox [0 0 612 792] /CropBox [700 800 900 900] >>");
    const QRectF visible = page->croppedMediaBox();
    // The origin at infinity sets "no overlap" apart from an empty rectangle at a real position,
    // so code that does arithmetic with this origin has to expect it.
    EXPECT_TRUE(std::isinf(visible.x()) && std::isinf(visible.y()));
    EXPECT_EQ(visible.size(), QSizeF(0, 0));
}

TEST(QBPDFPage, PageTransforms)
{
    const QRectF bounds(0, 0, 612, 792);
    EXPECT_TRUE(QBPDFPage::pageTransformForRotation(0, bounds, bounds).isIdentity());
    // This function does not normalise its angle: -90 is not taken as 270 but gives no turn.
    EXPECT_TRUE(QBPDFPage::pageTransformForRotation(-90, bounds, bounds).isIdentity());
    // Two points per angle pin down both the turn and the shift that brings the page back to the
    // origin. For 90 the points fit x' = 792 - y and y' = x, so (0, 0) lands on (792, 0).
    const struct
    {
        qint64 angle;
        QPointF from, to;
    } cases[] = {
        {90, {0, 792}, {0, 0}},     {90, {0, 0}, {792, 0}},     {180, {0, 0}, {612, 792}},
        {180, {612, 792}, {0, 0}},  {270, {612, 0}, {0, 0}},    {270, {0, 0}, {0, 612}},
    };
    for (const auto &c : cases) {
        const QPointF mapped = QBPDFPage::pageTransformForRotation(c.angle, bounds, bounds).map(c.from);
        EXPECT_NEAR(mapped.x(), c.to.x(), 1e-9) << c.angle;
        EXPECT_NEAR(mapped.y(), c.to.y(), 1e-9) << c.angle;
    }

    EXPECT_TRUE(QBPDFPage::pageTransformForSmallRotation(0, bounds).isIdentity());
    const QTransform skew = QBPDFPage::pageTransformForSmallRotation(2, bounds);
    EXPECT_NEAR(skew.map(QPointF(306, 396)).x(), 306, 1e-9) << "turns about the centre";
    EXPECT_NEAR(skew.map(QPointF(306, 396)).y(), 396, 1e-9);
    EXPECT_GT(skew.map(QPointF(612, 396)).y(), 396) << "counter-clockwise";
}

TEST(QBPDFPage, MatchesReferencesToItsPresentAndFormerDictionaries)
{
    const auto document = QBPDFDocument::create();
    const auto first = QBPDFMakeDictionaryWithID({}, qbpdf::objectHolder(document), 5, 0);
    // The dictionaries are registered under the same numbers they carry, so that references to 5 0
    // and 9 0 have something to resolve to.
    document->setObject(first, 5, 0);
    const auto second = QBPDFMakeDictionaryWithID({}, qbpdf::objectHolder(document), 9, 0);
    document->setObject(second, 9, 0);
    const auto page = QBPDFPage::pageWithDocument(document, 0, first);

    // A reference is required: even the page's own dictionary does not match when passed directly.
    EXPECT_FALSE(page->matchesPageReference(first));
    EXPECT_FALSE(page->matchesPageReference(nullptr));
    EXPECT_TRUE(page->matchesPageReference(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 5, 0)));
    // Number, generation and document must all agree. The same number with another generation
    // fails, and so does 5 0 of a different document.
    EXPECT_FALSE(page->matchesPageReference(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 5, 1)));
    EXPECT_FALSE(page->matchesPageReference(QBPDFMakeReferenceWithID(qbpdf::objectHolder(QBPDFDocument::create()), 5, 0)));

    page->setPageDictionary(second);
    EXPECT_TRUE(page->matchesPageReference(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 9, 0)));
    EXPECT_TRUE(page->matchesPageReference(QBPDFMakeReferenceWithID(qbpdf::objectHolder(document), 5, 0))) << "former dictionary";
    EXPECT_TRUE(page->matchesPageReference(QBPDFMakeReference(second)));
}

TEST(QBPDFPage, NewDictionaryForgetsTheGeometryCaches)
{
    // With the boxes read before the new dictionary, and with none read before it.
    for (const bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst);
        const auto page = pageWith("<< /MediaBox [0 0 100 100] /CropBox [0 0 50 50] /Rotate 90 >>");
        // Reading first leaves filled caches that the new dictionary has to clear. The other
        // branch uses just the cached getters, which shows the unread state: null boxes, angle 0
        // and no rotation flag.
        if (readFirst) {
            EXPECT_EQ(page->cropBox(), QRectF(0, 0, 50, 50));
            EXPECT_EQ(page->rotationAngle(), 90u);
            EXPECT_EQ(page->cachedCropBox(), QRectF(0, 0, 50, 50));
        } else {
            EXPECT_TRUE(page->cachedMediaBox().isNull());
            EXPECT_TRUE(page->cachedCropBox().isNull());
            EXPECT_EQ(page->cachedRotationAngle(), 0u);
            EXPECT_FALSE(page->cachedHasRotationAngle());
        }
        // The new dictionary has neither CropBox nor Rotate, so a stale cache would show up as a
        // crop box of 50 by 50 or an angle of 90.
        page->setPageDictionary(dictionary("<< /MediaBox [0 0 200 300] >>"));
        EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 200, 300));
        EXPECT_FALSE(page->hasCropBox());
        EXPECT_FALSE(page->hasRotationAngle());
        EXPECT_EQ(page->copy()->mediaBox(), QRectF(0, 0, 200, 300));
        // A value put into the cache by hand takes precedence over the dictionary's 200 by 300.
        page->setCachedMediaBox(QRectF(0, 0, 5, 5));
        EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 5, 5));
    }
}

// A copy gets its own dictionary and identifier, keeps the numbers and flags, and shares the
// graphics state object with the page it came from.
TEST(QBPDFPage, CopiesKeepIdentityButNotState)
{
    const auto document = QBPDFDocument::create();
    const auto original = QBPDFMakeDictionaryWithID({}, qbpdf::objectHolder(document), 7, 0);
    original->setObject(u"MediaBox"_s, dictionary("<< /A [0 0 10 20] >>")->object(u"A"_s));
    document->setObject(original, 7, 0);
    const auto page = QBPDFPage::pageWithDocument(document, 3, original);
    page->setPageIndex(4);
    page->setProcessedAnnotations(true);
    page->gstate()->setTfontSize(11);
    // Fills the cache before copying; otherwise the null cache of the copy below would prove
    // nothing.
    EXPECT_EQ(page->mediaBox(), QRectF(0, 0, 10, 20));

    const auto copy = page->copy();
    EXPECT_EQ(copy->document(), document);
    EXPECT_EQ(copy->pageNumber(), 3u);
    EXPECT_EQ(copy->pageIndex(), 4u);
    EXPECT_NE(copy->pageDictionary(), original);
    EXPECT_EQ(copy->objectNumber(), 7u);
    // Equality holds although the dictionaries are distinct objects, as the copy still carries
    // object number 7.
    EXPECT_TRUE(copy->isEqual(*page));
    // The copy is deep: the array inside is a new object too, so editing a box in one dictionary
    // leaves the other alone.
    EXPECT_NE(copy->pageDictionary()->object(u"MediaBox"_s), original->object(u"MediaBox"_s));
    // The same object, not an equal one, so a text size set through one page is seen through the
    // other.
    EXPECT_EQ(copy->gstate(), page->gstate());
    EXPECT_EQ(copy->gstateStack(), QList{page->gstate()});
    EXPECT_TRUE(copy->processedAnnotations());
    EXPECT_NE(copy->uuid(), page->uuid());
    EXPECT_TRUE(copy->cachedMediaBox().isNull());
    EXPECT_FALSE(page->isEqual(*pageWith("<< >>")));
}

TEST(QBPDFPage, BookkeepingMostPagesNeverUseAnswersEmptyUntilSet)
{
    const auto page = pageWith("<< >>");
    EXPECT_FALSE(page->processedAnnotations());
    EXPECT_FALSE(page->jsOpenPageActionWasPerformed());
    EXPECT_TRUE(page->contentImprints().isEmpty());
    EXPECT_TRUE(qbpdf::QBPDFPagePrivate::get(*page).imprintFormNames().isEmpty());
    EXPECT_TRUE(page->savedPointingOutlines().isEmpty());
    EXPECT_TRUE(page->deletedTOCEntries().isEmpty());
    EXPECT_TRUE(qbpdf::QBPDFPagePrivate::get(*page).referenceObjectNumbers().isEmpty());
    // Removing from an empty list does nothing, even with an index that is out of range.
    page->removeImprintAtIndex(0);
    page->clearSavedPointingOutlines();
    EXPECT_TRUE(page->copy()->contentImprints().isEmpty());

    // Threads that ask at once for the identifier of a page that has none yet get the same one.
    QString seen[4];
    std::vector<std::thread> threads;
    // Each thread writes to its own slot, which leaves the page as the one object they contend
    // for. The test makes no earlier uuid() call on it, so the threads compete for the first
    // answer.
    for (QString &identifier : seen)
        threads.emplace_back([&page, &identifier] { identifier = page->uuid(); });
    // Joining comes before the slots are read, and a joinable std::thread that is destroyed would
    // end the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &identifier : seen)
        EXPECT_EQ(identifier, page->uuid());

    const auto imprint = std::make_shared<QBPDFImprint>(nullptr, QPointF(1, 2));
    const auto entry = QBPDFOutline::bookmarkWithTitle(u"Gone"_s, nullptr);
    page->addImprint(imprint);
    qbpdf::QBPDFPagePrivate::get(*page).setImprintFormNames({u"Fm1"_s});
    page->addDeletedTOCEntry(entry);
    page->setSavedPointingOutlines({entry});
    page->setJsOpenPageActionWasPerformed(true);
    EXPECT_EQ(page->contentImprints(), QList{imprint});
    EXPECT_EQ(qbpdf::QBPDFPagePrivate::get(*page).imprintFormNames(), QStringList{u"Fm1"_s});
    EXPECT_TRUE(page->jsOpenPageActionWasPerformed());

    const auto copy = page->copy();
    ASSERT_EQ(copy->contentImprints().size(), 1);
    // Imprints are duplicated for the copy, whereas the outline entries checked next are shared.
    // The lists themselves are separate, so the removals below do not reach the copy.
    EXPECT_NE(copy->contentImprints().first(), imprint);
    EXPECT_EQ(copy->deletedTOCEntries(), QList{entry});
    EXPECT_EQ(copy->savedPointingOutlines(), QList{entry});
    page->removeImprint(imprint);
    page->removeDeletedTOCEntry(entry);
    EXPECT_TRUE(page->contentImprints().isEmpty());
    EXPECT_TRUE(page->deletedTOCEntries().isEmpty());
    EXPECT_EQ(copy->contentImprints().size(), 1);
}

TEST(QBPDFPage, TransparencyGroupAndDescription)
{
    EXPECT_TRUE(pageWith("<< /Group << /S /Transparency /CS /DeviceRGB >> >>")->hasTransparencyGroup());
    EXPECT_FALSE(pageWith("<< /Group << /S /Other >> >>")->hasTransparencyGroup());
    EXPECT_FALSE(pageWith("<< >>")->hasTransparencyGroup());
    // A form of the page's own resources counts, looked up when first asked; a value set wins.
    const char *withGroupForm = "<< /Resources << /XObject << /Fm0 << /Group << /S /Transparency >> >> >> >> >>";
    EXPECT_TRUE(pageWith(withGroupForm)->hasTransparencyGroup());
    const auto unset = pageWith(withGroupForm);
    // Set before the first question, so the lookup in the resources cannot replace it.
    unset->setHasTransparencyGroup(false);
    EXPECT_FALSE(unset->hasTransparencyGroup());
    const QString description = pageWith("<< >>")->description();
    // Addresses change between runs, so just the fixed text around them is compared.
    EXPECT_TRUE(description.startsWith(u"<QBPDFPage: 0x"_s)) << qPrintable(description);
    EXPECT_TRUE(description.contains(u"> { page #0, <QBPDFObjectDictionary: 0x"_s)) << qPrintable(description);
}

TEST(QBPDFPage, GraphicsStateStack)
{
    const auto page = pageWith("<< >>");
    const auto initial = page->gstate();
    EXPECT_EQ(page->gstateStack(), QList{initial});

    page->pushGraphicsStateOnStack();
    EXPECT_NE(page->gstate(), initial);
    // Changing the pushed state must not touch the saved one, whose size is still 0 after the pop.
    page->gstate()->setTfontSize(9);
    page->popGraphicsStateFromStack();
    EXPECT_EQ(page->gstate(), initial);
    EXPECT_EQ(initial->TfontSize(), 0);

    page->popGraphicsStateFromStack(); // the stack's first entry is the state itself
    EXPECT_EQ(page->gstate(), initial);
    EXPECT_TRUE(page->gstateStack().isEmpty());
    // With the stack empty a pop is ignored and the current state stays, so unbalanced restores in
    // page content do not leave the page without one.
    page->popGraphicsStateFromStack();
    EXPECT_EQ(page->gstate(), initial);
}

TEST(QBPDFPage, TextLinesAndDrawnFontSize)
{
    const auto page = pageWith("<< >>");
    page->gstate()->setTextLineMatrix(QTransform(2, 0, 0, 2, 10, 10));
    // The offset is scaled by the line matrix before it is added: x is 2 * 5 + 10 = 20 and y is 2
    // * -12 + 10 = -14. The text matrix then restarts from the new line.
    page->handleTd(5, -12);
    EXPECT_EQ(page->gstate()->textLineMatrix(), QTransform(2, 0, 0, 2, 20, -14));
    EXPECT_EQ(page->gstate()->textMatrix(), page->gstate()->textLineMatrix());

    QBPDFGraphicsState state;
    state.setTfontSize(12);
    state.setTextMatrix(QTransform(1, 0, 0, 2, 0, 0));
    state.setCTM(QTransform(1, 0, 0, -1, 0, 0));
    // The vertical scales count and the sign is dropped: 12 * 2 * 1 = 24, although the CTM flips
    // the y axis. The horizontal scale of 1 in the text matrix would have given 12.
    EXPECT_EQ(QBPDFPage::fontSizeFromGraphicsState(&state), 24);
    EXPECT_EQ(QBPDFPage::fontSizeFromGraphicsState(nullptr), 0);
}

TEST(QBPDFPage, MovingToADocumentIsReported)
{
    const auto document = QBPDFDocument::create();
    const auto page = pageWith("<< >>");
    const auto other = pageWith("<< >>");
    document->setPages({other, page});
    // Wrong values set after setPages(), so the 1 expected below, the page's position in the list,
    // has to come from setPageDocument().
    page->setPageNumber(7);
    page->setPageIndex(7);

    int reports = 0;
    // Registered after setPages(), so that call cannot add to the count, and limited to this page
    // as the sender.
    const auto token = qbpdf::NotificationCenter::defaultCenter().addObserver(u"document"_s, page.get(), [&](const qbpdf::Notification &) {
        ++reports;
        EXPECT_EQ(page->document(), document) << "reported after the change";
    });
    page->setPageDocument(document);
    // The observer captures local variables by reference, so it has to be removed before they go
    // out of scope.
    qbpdf::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(page->pageNumber(), 1u);
    EXPECT_EQ(page->pageIndex(), 1u);

    const auto stranger = pageWith("<< >>");
    stranger->setPageNumber(4);
    // A page that is not among the document's pages has no position to take, so its number is left
    // as it was.
    stranger->updatePageNumbersAndIndexes(document);
    EXPECT_EQ(stranger->pageNumber(), 4u);
}
