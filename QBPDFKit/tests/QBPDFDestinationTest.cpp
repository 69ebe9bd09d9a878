/*
 * Checks how a link's dictionary is read into a destination and how changes to the destination are
 * written back. Fixture places the dictionary in a ten-page document and builds the destination on
 * that same object, so edits made through the destination show up in holder. The tests read the
 * destination's properties, or compare the dictionary's text through written(). A target sits
 * either under /Dest or in an action under /A, and retargeting may move it from one to the other.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/AnnotatedPdf.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Object 30 of a ten-page document holds the dictionary text; page i is object 4 + 2i.
struct Fixture
{
    explicit Fixture(const QByteArray &dictionary, const QByteArray &catalogExtra = {},
                     const std::map<quint32, QByteArray> &extra = {})
    {
        std::map<quint32, QByteArray> objects = extra;
        // Assigned after the copy, so the dictionary under test replaces an object 30 given in
        // extra.
        objects[30] = dictionary;
        document = annotatedDocument({}, objects, 10, catalogExtra);
        holder = document->objectWithNumber(30, 0, true)->asDictionary();
        destination = QBPDFDestination::destinationWithDictionary(holder, document);
    }
    // Members are destroyed in reverse order, so the destination goes first, then the dictionary,
    // then the document.
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<QBPDFObjectDictionary> holder;
    std::shared_ptr<QBPDFDestination> destination;
};

} // namespace

TEST(QBPDFDestination, ExplicitArraysByFitAndLength)
{
    struct Case
    {
        QByteArray dest;
        QBPDFFitMode fit;
        double left, bottom, right, top, zoom;
    };
    // Object 6 is page 1 (4 + 2 * 1). Numbers that are absent read as 0. Without a fit name, two
    // or more numbers are taken as XYZ, as in the third row, while the single 500 gives Fit and is
    // dropped.
    const Case cases[] = {
        {"[6 0 R /XYZ 100 700 0]", QBPDFFitModeXYZ, 100, 0, 0, 700, 0},
        {"[6 0 R /XYZ]", QBPDFFitModeXYZ, 0, 0, 0, 0, 0},
        {"[6 0 R 100 700 0]", QBPDFFitModeXYZ, 100, 0, 0, 700, 0},
        {"[6 0 R 500]", QBPDFFitModeFit, 0, 0, 0, 0, 0},
        {"[6 0 R /FitR 10 20 300 400]", QBPDFFitModeFitR, 10, 20, 300, 400, 0},
        {"[6 0 R /FitBH 55]", QBPDFFitModeFitBH, 0, 0, 0, 55, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dest.toStdString());
        const Fixture f("<< /Dest " + c.dest + " >>");
        EXPECT_EQ(f.destination->type(), QBPDFDestinationTypePage);
        EXPECT_EQ(f.destination->fit(), c.fit);
        EXPECT_EQ(f.destination->page(), f.document->pages()[1]);
        EXPECT_EQ(f.destination->left(), c.left);
        EXPECT_EQ(f.destination->bottom(), c.bottom);
        EXPECT_EQ(f.destination->right(), c.right);
        EXPECT_EQ(f.destination->top(), c.top);
        EXPECT_EQ(f.destination->zoom(), c.zoom);
    }
    const Fixture fitR("<< /Dest [6 0 R /FitR 10 20 300 400] >>");
    // Width is 300 - 10 = 290 and height 400 - 20 = 380. The rectangle's y is the lower edge, as
    // PDF coordinates grow upwards.
    EXPECT_EQ(fitR.destination->bounds(), QRectF(10, 20, 290, 380));
    EXPECT_EQ(written(fitR.destination->pageDestination()), u"[ 6 0 R /FitR 10 20 300 400 ]"_s);
}

TEST(QBPDFDestination, PageNumbersInLocalDestinations)
{
    // A page number counts from 0, so 3 is the fourth page, object 4 + 2 * 3 = 10. Reading it also
    // rewrites the dictionary: the number becomes a reference to that page.
    const Fixture inRange("<< /Dest [3 /Fit] >>");
    EXPECT_EQ(inRange.destination->page(), inRange.document->pages()[3]);
    EXPECT_EQ(written(inRange.holder->dictionaryValue().value(u"Dest"_s)), u"[ 10 0 R /Fit ]"_s);

    // A page the document does not have (a file split from a larger one) is no page.
    const Fixture outOfRange("<< /Dest [30 /Fit] >>");
    EXPECT_EQ(outOfRange.destination->page(), nullptr);
    EXPECT_EQ(written(outOfRange.holder->dictionaryValue().value(u"Dest"_s)), u"[ 30 /Fit ]"_s);
    // A negative number, a null, no page at all and a reference to an object that isn't a page
    // each leave the destination without one.
    for (const QByteArray dest : {"[-2 /Fit]", "[null /Fit]", "[/Fit]", "[99 0 R /Fit]"}) {
        const Fixture missing("<< /Dest " + dest + " >>");
        EXPECT_EQ(missing.destination->page(), nullptr) << dest.constData();
    }
}

TEST(QBPDFDestination, NamedDestinationsAndActions)
{
    // The name is found by walking the tree from the catalog through object 31 to its child 32.
    // The value there is a dictionary that wraps the array in /D, and object 8 is page 2.
    const Fixture named("<< /Dest (chapter) >>", "/Names << /Dests 31 0 R >>",
                        {{31, "<< /Kids [32 0 R] >>"}, {32, "<< /Names [(chapter) << /D [8 0 R /Fit] >>] >>"}});
    EXPECT_EQ(named.destination->page(), named.document->pages()[2]);

    // The page number of another file stays a number, since this document has no page object for
    // it.
    const Fixture remote("<< /A << /S /GoToR /F (other.pdf) /D [5 /XYZ null null null] >> >>");
    EXPECT_EQ(remote.destination->type(), QBPDFDestinationTypeRemotePage);
    EXPECT_EQ(remote.destination->fileDestinationPageNumber(), 5);
    EXPECT_EQ(remote.destination->relativePath(), u"other.pdf"_s);

    // The blank inside the address is dropped.
    const Fixture web("<< /A << /S /URI /URI (http://a.example/x y) >> >>");
    EXPECT_EQ(web.destination->type(), QBPDFDestinationTypeURL);
    EXPECT_EQ(web.destination->URL(), u"http://a.example/xy"_s);

    const Fixture launch("<< /A << /S /Launch /F << /F (run.sh) >> >> >>");
    EXPECT_EQ(launch.destination->type(), QBPDFDestinationTypeLaunch);
    EXPECT_TRUE(launch.destination->URL().endsWith(u"/run.sh"_s));

    // Object 33 refers to itself through /D. Reading must come to an end and leaves the fit at 0.
    const Fixture loop("<< /Dest 33 0 R >>", {}, {{33, "<< /D 33 0 R >>"}});
    EXPECT_EQ(loop.destination->fit(), 0u);
}

TEST(QBPDFDestination, RetargetingRewritesTheDictionary)
{
    Fixture f("<< /A << /S /GoTo /D [4 0 R /Fit] /Extra 1 >> >>");
    // Turning the action into a URI keeps its other keys, /D and /Extra, but page() no longer
    // gives a page.
    f.destination->setURL(u"http://b/"_s);
    EXPECT_EQ(written(f.holder->object(u"A"_s)), u"<< /D [ 4 0 R /Fit ] /Extra 1 /S /URI /URI (http://b/)>>"_s);
    EXPECT_EQ(f.destination->type(), QBPDFDestinationTypeURL);
    EXPECT_EQ(f.destination->page(), nullptr);

    // Here the earlier keys /Extra and /URI disappear. /F takes the relative path from the second
    // argument, not the full file path.
    f.destination->setFileURL(QUrl::fromLocalFile(u"/tmp/doc.pdf"_s), u"doc.pdf"_s, 2);
    EXPECT_EQ(written(f.holder->object(u"A"_s)), u"<< /D [ 2 /XYZ 0 10000 0 ] /F (doc.pdf) /S /GoToR>>"_s);
    EXPECT_EQ(f.destination->fileDestinationPageNumber(), 2);
    EXPECT_EQ(f.destination->type(), QBPDFDestinationTypeRemotePage);

    // The right edge is 10 + 100 = 110 and the top 20 + 50 = 70. Setting bounds leaves the fit
    // mode as it was.
    f.destination->setBounds(QRectF(10, 20, 100, 50));
    EXPECT_EQ(f.destination->top(), 70);
    EXPECT_EQ(f.destination->right(), 110);
    EXPECT_EQ(f.destination->fit(), QBPDFFitModeXYZ);
}

TEST(QBPDFDestination, SetPageGoesToTheTopEdgeOfTheVisibleBox)
{
    Fixture f("<< /A << /S /URI /URI (http://a/) >> >>");
    const auto page = f.document->pages()[4];
    // The crop box starts at x = 20 and ends at y = 100 + 600 = 700, the two numbers expected in
    // the new array. Page 4 is object 12.
    page->setCropBox(QRectF(20, 100, 500, 600));
    f.destination->setPage(page);
    // The action has to go once /Dest is written, so that the dictionary holds a single target.
    EXPECT_EQ(f.holder->object(u"A"_s), nullptr);
    EXPECT_EQ(written(f.holder->object(u"Dest"_s)), u"[ 12 0 R /XYZ 20 700 null ]"_s);
    EXPECT_EQ(f.destination->type(), QBPDFDestinationTypePage);
    EXPECT_EQ(f.destination->page(), page);
    EXPECT_EQ(f.destination->top(), 700);

    // Exchanges the page reference alone; the position 20 700 is kept and not computed anew from
    // page 0.
    f.destination->replaceToLocalPage(f.document->pages()[0]);
    EXPECT_EQ(written(f.holder->object(u"Dest"_s)), u"[ 4 0 R /XYZ 20 700 null ]"_s);

    // A null page removes /Dest altogether instead of leaving an array without a page.
    f.destination->setPage(nullptr);
    EXPECT_EQ(f.holder->object(u"Dest"_s), nullptr);
}
