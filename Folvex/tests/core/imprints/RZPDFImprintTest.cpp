#include "ImprintTestSupport.h"
#include "../LogCapture.h"

#include "model/imprints/RZCollector.h"
#include "model/imprints/RZControlPointData.h"
#include "model/imprints/RZImprintKinds.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A kind registered for `kind`: a plain object that says which class it stands for.
class NamedKind : public RZPDFImprint
{
public:
    NamedKind(const std::shared_ptr<QBPDFImprint> &engine, ImprintKind kind) : RZPDFImprint(engine, nullptr), m_kind(kind) { }
    ImprintKind kind() const override { return m_kind; }

private:
    ImprintKind m_kind;
};

// A text field's widget with field flags `fieldFlags`, as a page reads it back.
std::shared_ptr<RZPDFImprint> formWidget(qint64 fieldFlags)
{
    // The field type "Tx" makes this a text field, and a fieldFlags value of 1 sets its read-only
    // bit. The rectangle is written as two corners, (0, 0) and (10, 10), not as a corner and a
    // size.
    const auto dictionary = QBPDFMakeDictionary({
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"Subtype"_s, QBPDFMakeName(u"Widget"_s)},
        {u"FT"_s, QBPDFMakeName(u"Tx"_s)},
        {u"Ff"_s, QBPDFMakeInteger(fieldFlags)},
        {u"Rect"_s, QBPDFMakeArray({QBPDFMakeReal(0), QBPDFMakeReal(0), QBPDFMakeReal(10), QBPDFMakeReal(10)})},
    });
    return RZPDFImprint::imprintWith(QBPDFAnnotationWidgetText::annotationWithDictionary(dictionary, nullptr), nullptr);
}

// Registers a stand-in class for every kind key; the registry is process-wide, so the result
// puts this build's own kinds back when it goes.
std::shared_ptr<void> registerTestKinds()
{
    const std::pair<const char *, ImprintKind> kinds[] = {
        {"link", ImprintKind::link},           {"annotationText", ImprintKind::note},
        {"widgetButton", ImprintKind::buttonField}, {"widgetText", ImprintKind::textField},
        {"textData", ImprintKind::textBox},    {"line", ImprintKind::line},
        {"highlight", ImprintKind::highlight}, {"path", ImprintKind::stroke},
        {"widgetChoice", ImprintKind::choiceField}};
    for (const auto &[key, kind] : kinds) {
        // The value type is part of the registration: a key whose value is not a byte array does
        // not select the class, as the "textData" case with 42 shows below. The lambda copies
        // `kind` because the registry keeps it after this loop's variables are gone.
        RZImprintKinds::registerKind(QString::fromLatin1(key), QMetaType::fromType<QByteArray>(),
                                     [kind](const auto &engine, const auto &) {
                                         return std::make_shared<NamedKind>(engine, kind);
                                     });
    }
    return std::shared_ptr<void>(nullptr, [](void *) { RZImprintKinds::resetToBuiltInKinds(); });
}

TEST(RZPDFImprintTest, KindKeysChooseTheClassInTheirOrder)
{
    // Held by name to the end of the test, since letting go of it resets the registry.
    const auto restore = registerTestKinds();
    const QByteArray data("x");
    struct Case
    {
        QVariantMap dictionary;
        QString className;
    };
    // Where two keys are present, one wins whatever the map's own order is. QVariantMap sorts its
    // keys, so "textData" comes before "widgetText" and "annotationText" before "link", yet in
    // both pairs the later one decides the class. Keys that name no kind, such as "color" and
    // "locked", leave a plain object.
    const Case cases[] = {
        {{{u"widgetText"_s, data}, {u"textData"_s, data}}, u"RZPDFAnnotationWidgetText"_s},
        {{{u"line"_s, data}, {u"path"_s, data}}, u"RZPDFLineImprint"_s},
        {{{u"path"_s, data}, {u"widgetChoice"_s, data}}, u"RZPDFStrokeImprint"_s},
        {{{u"link"_s, data}, {u"annotationText"_s, data}}, u"RZPDFAnnotationLink"_s},
        {{{u"color"_s, data}, {u"locked"_s, true}}, u"RZPDFImprint"_s},
        // A kind key with a value of the wrong type reads as a plain object.
        {{{u"textData"_s, 42}}, u"RZPDFImprint"_s},
        {{{u"unknownKind"_s, data}}, u"RZPDFImprint"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(imprintWithDictionary(c.dictionary)->className(), c.className) << c.dictionary.keys().join(u',').toStdString();
    // With no engine object there is no dictionary to read a key from, and the result is a plain
    // object rather than null.
    EXPECT_EQ(RZPDFImprint::imprintWith(nullptr, nullptr)->className(), u"RZPDFImprint"_s);
}

// Only the exact classes the annotations pane lists have a list: a call-out is a text box the
// pane does not list, and sounds, pop-ups and the application's own drawings have none.
TEST(RZPDFImprintTest, EachKindBelongsInTheSummaryListOfItsClass)
{
    using List = AnnotationSummaryList;
    // Both free text kinds are here because they part ways: freeText goes to the comments while
    // callout has no list. The stroke, picture and textField rows cover kinds that must answer
    // none instead of falling into a default list.
    const std::pair<ImprintKind, List> cases[] = {
        {ImprintKind::note, List::notes},          {ImprintKind::ink, List::notes},
        {ImprintKind::annotationLine, List::notes}, {ImprintKind::shape, List::notes},
        {ImprintKind::polygon, List::notes},       {ImprintKind::stamp, List::notes},
        {ImprintKind::freeText, List::comments},   {ImprintKind::callout, List::none},
        {ImprintKind::link, List::links},          {ImprintKind::markup, List::highlights},
        {ImprintKind::textBox, List::texts},       {ImprintKind::sound, List::none},
        {ImprintKind::popup, List::none},          {ImprintKind::stroke, List::none},
        {ImprintKind::picture, List::none},        {ImprintKind::textField, List::none},
    };
    for (const auto &[kind, list] : cases)
        EXPECT_EQ(RZImprintKinds::summaryList(kind), list) << RZImprintKinds::className(kind).toStdString();
}

TEST(RZPDFImprintTest, StoredControlPointsGoThroughTheMatrixAndBackIntoTheDictionary)
{
    // The stored points are in the object's own space. The translation by 10 turns (1, 2) and (3,
    // 4) into (11, 2) and (13, 4), and the dictionary is then rewritten with the moved points, so
    // reading it again must not apply the matrix a second time.
    const QByteArray stored = RZControlPointData::encode(RZControlPoints({QPointF(1, 2), QPointF(3, 4)}));
    const auto imprint = imprintWithDictionary({{u"controlPoints"_s, stored}}, {0, 0, 1, 1}, QTransform::fromTranslate(10, 0));
    EXPECT_EQ(imprint->geometry().controlPoints(), RZControlPoints({QPointF(11, 2), QPointF(13, 4)}));
    const QByteArray rewritten = imprint->pdfImprint()->dictionary()->value(u"controlPoints"_s).toByteArray();
    EXPECT_EQ(*RZControlPointData::decode(rewritten).points, imprint->geometry().controlPoints());
    // The engine object follows the points.
    EXPECT_EQ(imprint->pdfImprint()->rect(), QRectF(11, 2, 2, 2));
}

TEST(RZPDFImprintTest, DamagedStoredPointsFallBack)
{
    LogCapture log;
    // Eight bytes make one point, the same size per point that the oversized array below is built
    // from. Points that cannot be used are replaced by the default points, not by the engine
    // rectangle as in the next two cases.
    const QByteArray nan = QByteArray::fromHex("7FC000003F800000");
    EXPECT_EQ(imprintWithDictionary({{u"controlPoints"_s, nan}})->geometry().controlPoints(), RZControlPoints::defaultPoints());
    // Absurd counts and values of another type: the engine rectangle.
    const QRectF rect(5, 6, 70, 80);
    // One point more than the limit, so the length is a whole number of points and the count alone
    // is the reason to refuse it.
    const QByteArray huge((RZControlPointData::kMaxPoints + 1) * 8, '\0');
    EXPECT_EQ(imprintWithDictionary({{u"controlPoints"_s, huge}}, rect)->geometry().drawnBounds(), rect);
    EXPECT_EQ(imprintWithDictionary({{u"controlPoints"_s, u"text"_s}}, rect)->geometry().drawnBounds(), rect);
    // Counted before `odd` is made below, since that object could add lines of its own.
    EXPECT_EQ(log.lines().size(), 2 + 3); // two refusals, and each object says once that it has no content
    // Colour and lock of other types are ignored.
    const auto odd = imprintWithDictionary({{u"color"_s, u"red"_s}, {u"locked"_s, QVariantList()}});
    EXPECT_FALSE(odd->storedForm().hasColor());
    EXPECT_FALSE(odd->storedForm().locked());
}

TEST(RZPDFImprintTest, SizeToFitShrinksAndCentres)
{
    // Fitting 200 x 100 into 100 x 100 scales by 0.5 to 100 x 50, and the spare height of 50 is
    // split evenly, which puts the top at y = 25.
    const auto imprint = imprintWithDictionary({}, {0, 0, 200, 100});
    imprint->geometry().size(QSizeF(200, 100), QRectF(0, 0, 100, 100));
    EXPECT_EQ(imprint->geometry().drawnBounds(), QRectF(0, 25, 100, 50));

    // An object that already fits is centred but not enlarged: (100 - 20) / 2 = 40 and (100 - 10)
    // / 2 = 45.
    const auto small = imprintWithDictionary({}, {0, 0, 20, 10});
    small->geometry().sizeToFit(QRectF(0, 0, 100, 100));
    EXPECT_EQ(small->geometry().drawnBounds(), QRectF(40, 45, 20, 10));

    // A width of zero must not end up as a divisor when the scale is worked out. The object keeps
    // its size and is centred, with x at 100 / 2 = 50.
    const auto flat = imprintWithDictionary({}, {0, 0, 0, 10});
    flat->geometry().sizeToFit(QRectF(0, 0, 100, 100));
    EXPECT_EQ(flat->geometry().drawnBounds(), QRectF(50, 45, 0, 10));
}

TEST(RZPDFImprintTest, FixTransformRoundsHalfAwayFromZero)
{
    // The origin moves to (-10.5, -0.4) and is rounded to (-11, 0). Rounding halves upwards would
    // give -10 instead, so the negative half is what tells the two rules apart. The size stays 10
    // x 10, and the dictionary has to hold the rounded points as well.
    const auto imprint = imprintWithDictionary({}, {0, 0, 10, 10});
    imprint->geometry().transform(QTransform::fromTranslate(-10.5, -0.4));
    imprint->geometry().fixTransform();
    EXPECT_EQ(imprint->geometry().drawnBounds(), QRectF(-11, 0, 10, 10));
    const QByteArray stored = imprint->pdfImprint()->dictionary()->value(u"controlPoints"_s).toByteArray();
    EXPECT_EQ(RZControlPointData::decode(stored).points->drawnBounds(), QRectF(-11, 0, 10, 10));
}

TEST(RZPDFImprintTest, FixCenterKeepsTheObjectInside)
{
    // A box 300 wide cannot fit into an area 200 wide. Centred on x = 50 it runs from -100 to 200,
    // so its right edge meets the edge of the area while the left one sticks out.
    const auto wide = imprintWithDictionary({}, {0, 0, 300, 10});
    wide->geometry().fixCenterOfRect(wide->geometry().drawnBounds(), QPointF(50, 50), QRectF(0, 0, 200, 200));
    EXPECT_EQ(wide->geometry().drawnBounds().right(), 200);
}

TEST(RZPDFImprintTest, HitTesting)
{
    const auto box = imprintWithDictionary({}, {0, 0, 100, 100});
    // Builds a fresh collector for each probe, so a hit from one check cannot carry over to the
    // next. The size of its array is 1 for a hit and 0 for a miss.
    const auto collect = [](const std::shared_ptr<RZPDFImprint> &imprint, RZCollector::Arg arg, qint32 layer = 0) {
        RZCollector collector(arg, 1, layer);
        imprint->geometry().addIfSelected(collector);
        return collector.array().size();
    };
    // A point may lie slightly outside the box and still hit: 3 past the right edge counts, 5 past
    // it does not, and 3.5 past the corner on both axes does.
    EXPECT_EQ(collect(box, QPointF(103, 50)), 1);
    EXPECT_EQ(collect(box, QPointF(105, 50)), 0);
    EXPECT_EQ(collect(box, QPointF(0, 0)), 1);
    EXPECT_EQ(collect(box, QPointF(103.5, 103.5)), 1);
    // A rectangle hits when it overlaps the box, here by a single unit at the corner. The next one
    // has no width and lies 10 away, so it misses.
    EXPECT_EQ(collect(box, QRectF(99, 99, 20, 20)), 1);
    EXPECT_EQ(collect(box, QRectF(110, 50, 0, 5)), 0);
    // The point is in the middle of the box, so the layer is what rules it out: the box is found
    // on layer 0, not on -1.
    EXPECT_EQ(collect(box, QPointF(50, 50), -1), 0);

    // A lock takes a plain object out of hit testing altogether, for its body and for its control
    // points, even with the point exactly on the corner.
    box->storedForm().setLocked(true);
    EXPECT_EQ(collect(box, QPointF(50, 50)), 0);
    RZCollector handles(QPointF(100, 100), 2, 0);
    box->geometry().addIfControlPointSelected(handles);
    EXPECT_TRUE(handles.array().isEmpty());

    box->storedForm().setLocked(false);
    // The same collector can be used again because the locked attempt left it empty.
    box->geometry().addIfControlPointSelected(handles);
    EXPECT_EQ(handles.top(), box);
    // Being 3 away from the corner is too far for a control point in this collector, which is made
    // with 2 as its second argument where the body checks pass 1.
    RZCollector beside(QPointF(103, 100), 2, 0);
    box->geometry().addIfControlPointSelected(beside);
    EXPECT_TRUE(beside.array().isEmpty());

    // The box is unlocked again by now, so flattening alone is what hides it from the hit test.
    box->storedForm().setFlatten(true);
    EXPECT_EQ(collect(box, QPointF(50, 50)), 0);
}

TEST(RZPDFImprintTest, CollectorFiltersKeepOrder)
{
    const auto restore = registerTestKinds();
    const QByteArray data("x");
    const auto image = imprintWithDictionary({});
    const auto field = formWidget(0);
    const auto stroke = imprintWithDictionary({{u"path"_s, data}});
    // The widget sits between the other two, so taking it out shows that the rest close up without
    // changing places.
    auto collector = RZCollector::collectorWithArg(QTransform(), {image, field, stroke});
    collector.removeFormWidgetSelectables();
    EXPECT_EQ(collector.array(), RZCollector::Objects({image, stroke}));
    // No layer was given to collectorWithArg(), and -1 is what such a collector reports.
    EXPECT_EQ(collector.layer(), -1);
}

TEST(RZPDFImprintTest, ReadingOrderAndCopies)
{
    // PDF pages have y pointing up, so the object at y = 700 is read before the one at y = 500,
    // and -1 means "comes first". At equal heights the smaller x goes first, and an object
    // compared with itself gives 0.
    const auto high = imprintWithDictionary({}, {0, 700, 10, 10});
    const auto low = imprintWithDictionary({}, {300, 500, 10, 10});
    EXPECT_EQ(high->locationCompare(*low), -1);
    EXPECT_EQ(low->locationCompare(*high), 1);
    const auto right = imprintWithDictionary({}, {50, 500, 10, 10});
    const auto left = imprintWithDictionary({}, {20, 500, 10, 10});
    EXPECT_EQ(right->locationCompare(*left), 1);
    EXPECT_EQ(left->locationCompare(*left), 0);

    high->storedForm().setLocked(true);
    high->storedForm().setColor(QBPDFColor::redColor());
    // A copy takes over the lock, the colour and the control points but belongs to no page, and it
    // has an engine object of its own, so the two do not share one.
    const auto copied = high->copy();
    EXPECT_TRUE(copied->storedForm().locked());
    EXPECT_TRUE(copied->storedForm().hasColor());
    EXPECT_EQ(copied->page(), nullptr);
    EXPECT_EQ(copied->geometry().controlPoints(), high->geometry().controlPoints());
    EXPECT_NE(copied->pdfImprint(), high->pdfImprint());
}

class TextKind : public RZPDFImprint
{
public:
    // The snapshot is published from this constructor because a virtual call made in the base
    // constructor would not reach the override below, and search() would then have no text to look
    // through.
    TextKind() : RZPDFImprint(nullptr, nullptr) { publishSnapshot(); }
    QString searchStringRep() const override { return u"xABabx"_s; }
};

TEST(RZPDFImprintTest, SearchReadsThePublishedText)
{
    TextKind text;
    // The search ignores case: "ab" is found in "xABabx" as "AB" at 1 and as "ab" at 3. When
    // nothing matches, or the object has no text, the result tests false instead of being an empty
    // list, so callers must check it before use.
    const auto hits = text.search(u"ab"_s);
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 2);
    EXPECT_EQ(hits->at(0).location, 1);
    EXPECT_EQ(hits->at(1).location, 3);
    EXPECT_FALSE(text.search(u"q"_s));
    EXPECT_FALSE(imprintWithDictionary({})->search(u"ab"_s));
}

TEST(RZPDFImprintTest, ColourChangesRenderOnceAfterABatch)
{
    const auto picture = pictureImprint(30, 15);
    const auto before = picture->pdfImprint()->document();
    // While the object is being initialized a new colour is stored but not rendered, so the engine
    // keeps its document. doneInitialization() then renders once for the whole batch.
    picture->setBeingInitialized(true);
    picture->storedForm().setColor(QBPDFColor::redColor());
    EXPECT_EQ(picture->pdfImprint()->document(), before);
    picture->doneInitialization();
    EXPECT_NE(picture->pdfImprint()->document(), before);

    const auto during = picture->pdfImprint()->document();
    // A drag holds rendering back in the same way, yet the new colour can be read at once. Code
    // that reads the document during a drag therefore sees the old picture.
    picture->setDragType(1);
    picture->storedForm().setColor(QBPDFColor::blueColor());
    EXPECT_EQ(picture->pdfImprint()->document(), during);
    EXPECT_EQ(*picture->storedForm().color(), QBPDFColor::blueColor());
}

// A note annotation over (0, 0, 10, 10) with the annotation flags `flags`, wrapped as a page object.
std::shared_ptr<RZPDFImprint> note(qint64 flags)
{
    const auto dictionary = QBPDFMakeDictionary({
        {u"Type"_s, QBPDFMakeName(u"Annot"_s)},
        {u"Subtype"_s, QBPDFMakeName(u"Text"_s)},
        {u"Rect"_s, QBPDFMakeArray({QBPDFMakeReal(0), QBPDFMakeReal(0), QBPDFMakeReal(10), QBPDFMakeReal(10)})},
        {u"F"_s, QBPDFMakeInteger(flags)},
    });
    return RZPDFImprint::imprintWith(QBPDFAnnotation::annotationWithDictionary(dictionary, nullptr), nullptr);
}

TEST(RZPDFImprintTest, AnnotationFlagsDecideVisibilityAndPrinting)
{
    // PDF counts annotation flag bits from 1, so its bit 2 is written here as a shift by 1, bit 3
    // as a shift by 2 and bit 6 as a shift by 5.
    const qint64 hidden = 1 << 1, print = 1 << 2, noView = 1 << 5;
    struct Case
    {
        qint64 flags;
        bool hiddenForScreen, alwaysHidden, prints;
    };
    // Without the print flag an annotation shows on screen but not on paper. No-view hides it on
    // screen and still lets it print, while hidden wins over print and removes it from both.
    const Case cases[] = {{print, false, false, true},
                          {0, false, false, false},
                          {noView | print, true, false, true},
                          {hidden | print, true, true, false}};
    for (const Case &c : cases) {
        const auto imprint = note(c.flags);
        EXPECT_TRUE(imprint->storedForm().isAnnotation());
        EXPECT_EQ(imprint->storedForm().isHiddenForScreen(), c.hiddenForScreen) << c.flags;
        EXPECT_EQ(imprint->storedForm().isAlwaysHidden(), c.alwaysHidden) << c.flags;
        EXPECT_EQ(imprint->storedForm().shouldPrint(), c.prints) << c.flags;
    }
    // A locked annotation is still collected; a locked plain object is not (HitTesting).
    const auto locked = note(print);
    locked->storedForm().setLocked(true);
    RZCollector collector(QPointF(5, 5), 1, 0);
    locked->geometry().addIfSelected(collector);
    EXPECT_EQ(collector.top(), locked);
    // The note with the no-view flag is dropped here, and the locked one stays, as a lock does not
    // hide anything.
    auto shown = RZCollector::collectorWithArg(QPointF(), {locked, note(noView)});
    shown.removeHiddenImprints();
    EXPECT_EQ(shown.array(), RZCollector::Objects({locked}));

    // Widgets are form fields whatever class wraps them; their read-only flag is bit 1 of "Ff".
    const auto field = formWidget(0);
    EXPECT_TRUE(field->storedForm().isFormWidget());
    EXPECT_FALSE(locked->storedForm().isFormWidget());
    EXPECT_FALSE(field->storedForm().readOnly());
    EXPECT_TRUE(formWidget(1)->storedForm().readOnly());
    // Of the three objects the read-only widget goes first, which leaves two: the locked note,
    // whose lock does not count as read-only, and the editable field. Removing the widgets then
    // leaves the note alone.
    auto clickable = RZCollector::collectorWithArg(QPointF(), {locked, field, formWidget(1)});
    clickable.removeReadOnlyItems();
    EXPECT_EQ(clickable.array().size(), 2);
    clickable.removeFormWidgetSelectables();
    EXPECT_EQ(clickable.array(), RZCollector::Objects({locked}));
}

TEST(RZPDFImprintTest, WrappingAnAnnotationLeavesItsDictionaryAlone)
{
    // These decimals have no exact binary form, so writing the rectangle back after a conversion
    // could change it slightly. The object under "Rect" must be the same one after wrapping,
    // unlike a plain object, whose stored points are rewritten.
    const auto rect = QBPDFMakeArray({QBPDFMakeReal(0.1), QBPDFMakeReal(0.2), QBPDFMakeReal(10.3), QBPDFMakeReal(10.4)});
    const auto dictionary = QBPDFMakeDictionary(
        {{u"Type"_s, QBPDFMakeName(u"Annot"_s)}, {u"Subtype"_s, QBPDFMakeName(u"Square"_s)}, {u"Rect"_s, rect}});
    const auto annotation = QBPDFAnnotation::annotationWithDictionary(dictionary, nullptr);
    const auto before = annotation->annotDict()->object(u"Rect"_s);
    const auto imprint = RZPDFImprint::imprintWith(annotation, nullptr);
    EXPECT_EQ(annotation->annotDict()->object(u"Rect"_s), before);
    EXPECT_NEAR(imprint->geometry().drawnBounds().x(), 0.1, 1e-9);
    EXPECT_NEAR(imprint->geometry().drawnBounds().bottom(), 10.4, 1e-9);
}

TEST(RZPDFImprintTest, ScalingHappensInTheObjectsOwnFrame)
{
    // A 100 x 50 box turned by 90 degrees, scaled twice along its own width about its origin.
    const auto turned = imprintWithDictionary({});
    turned->setBeingInitialized(true);
    // Turned by 90 degrees, the box's own width runs along the page's y axis. Scaling page x
    // directly would stretch its height of 50, whereas here the width grows from 100 to 200 and
    // shows up as the height of the drawn bounds.
    turned->geometry().setRectControlPointsOrigin(QPointF(10, 20), QPointF(110, 70), 90);
    turned->geometry().scaleAroundTranslation(QTransform::fromTranslate(-10, -20), QTransform::fromScale(2, 1));
    EXPECT_NEAR(turned->geometry().width(), 200, 1e-3);
    EXPECT_NEAR(turned->geometry().height(), 50, 1e-3);
    EXPECT_NEAR(turned->geometry().boundsWithRotation().angle, 90, 1e-3);
    EXPECT_NEAR(turned->geometry().drawnBounds().height(), 200, 1e-3);
}

TEST(RZPDFImprintTest, PathsAreTakenOnlyWhenTheFileExists)
{
    const auto imprint = imprintWithDictionary({});
    // The running test program is a file that is sure to exist. A missing file leaves the earlier
    // path in place, an empty string clears it, and "~" is expanded to the home directory, so a
    // directory is accepted too.
    const QString existing = QCoreApplication::applicationFilePath();
    imprint->setPath(existing);
    EXPECT_EQ(imprint->path(), existing);
    imprint->setPath(u"/no/such/picture.png"_s);
    EXPECT_EQ(imprint->path(), existing);
    imprint->setPath(QString());
    EXPECT_TRUE(imprint->path().isEmpty());
    imprint->setPath(u"~"_s);
    EXPECT_EQ(imprint->path(), QDir::homePath());
}

} // namespace
