/*
 * Checks that a page holds annotations and placed objects in one ordered list, and that edits to
 * this list can be undone, redone and saved. Small files from PdfBuilder are opened as documents;
 * the tests change the list through the page and read it back through imprints() or its narrower
 * views, annotationImprints() and contentImprints(). Saved bytes are opened again and also given
 * to qpdf, so the order is confirmed by a second reader. Further tests cover widgets and
 * attachments, lookup by object number, password-protected files, fonts shared with a page copy,
 * and the choice of undo manager.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationShape.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Imprints = QList<std::shared_ptr<QBPDFImprint>>;

// A one-page document whose page holds a square (10) and a text note (11).
std::shared_ptr<QBPDFDocument> twoAnnotationDocument()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [10 0 R 11 0 R] >>");
    // /F 4 sets the print flag on the square, while the note below has no /F; the flagPrint()
    // checks rest on this difference.
    pdf.set(10, "<< /Type /Annot /Subtype /Square /Rect [40 30 50 45] /F 4 >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Text /Rect [60 0 80 20] /Contents (note) >>");
    return QBPDFDocument::initWithData(pdf.build());
}

// A new square annotation named `name`, not yet on any page.
std::shared_ptr<QBPDFAnnotation> newSquare(const QString &name, const std::shared_ptr<QBPDFPage> &page)
{
    QBPDFDictionaryMap entries;
    entries.insert(u"Type"_s, QBPDFMakeName(u"Annot"_s));
    entries.insert(u"Subtype"_s, QBPDFMakeName(u"Square"_s));
    entries.insert(u"Rect"_s, QBPDFObjectArrayFromRect(QRectF(10, 10, 20, 20)));
    entries.insert(u"NM"_s, QBPDFMakeString(name));
    return QBPDFAnnotation::annotationWithDictionary(QBPDFMakeDictionary(entries), page);
}

// The names (NM) of the page's annotations in drawing order.
QStringList namesOf(QBPDFPage &page)
{
    QStringList names;
    // Needs an NM entry on each annotation of the page, since the string found is used directly.
    for (const auto &annotation : page.annotationImprints())
        names.append(annotation->annotDict()->stringFor(u"NM"_s)->stringValue());
    return names;
}

// The names (NM) of the first page's /Annots entries as qpdf reads the file; none without qpdf.
std::optional<QStringList> annotsAsQpdfReadsThem(const QByteArray &file)
{
    // Two parts of qpdf's JSON are needed: "pages" names the page's object, and "qpdf" holds the
    // objects themselves.
    const auto json = runTool(u"qpdf"_s, {u"--json"_s, u"--json-key=pages"_s, u"--json-key=qpdf"_s, u"{in}"_s}, file);
    if (!json)
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(json->output).object();
    // The "qpdf" value is an array with the objects in its second entry, under keys such as "obj:4
    // 0 R". An index or key that isn't there yields an empty value in Qt's JSON classes, so
    // unexpected output ends as a wrong list and a failed comparison.
    const QJsonObject objects = root[u"qpdf"_s].toArray().at(1).toObject();
    const auto valueOf = [&](const QJsonValue &reference) {
        return objects[u"obj:"_s + reference.toString()].toObject()[u"value"_s].toObject();
    };
    // Pages and annotations are both given as references, so each is looked up once more to reach
    // its dictionary.
    const QJsonObject page = valueOf(root[u"pages"_s].toArray().at(0).toObject()[u"object"_s]);
    QStringList names;
    for (const QJsonValue reference : page[u"/Annots"_s].toArray()) {
        const QJsonObject value = valueOf(reference);
        names.append(value[u"/NM"_s].toString().mid(2)); // "u:" before the text
    }
    return names;
}

} // namespace

TEST(PageImprintList, AnnotationsAreImprintsOfTheSecondKindInOneListWithStoredObjects)
{
    const auto document = twoAnnotationDocument();
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    const auto stored = std::make_shared<QBPDFImprint>(nullptr, QPointF(5, 5));
    page->addImprint(stored);

    const Imprints imprints = page->imprints();
    // Stops the test on a wrong size, because the lines below index the list directly.
    ASSERT_EQ(imprints.size(), 3);
    EXPECT_EQ(imprints[0]->imprintType(), 2);
    EXPECT_EQ(imprints[1]->imprintType(), 2);
    // The stored object comes after both annotations, although nothing had asked for them before
    // it was added.
    EXPECT_EQ(imprints[2], stored);
    EXPECT_EQ(imprints[2]->imprintType(), 1);

    // Held as a page object, an annotation answers as one: its place is its Rect, its print
    // flag its own.
    const std::shared_ptr<QBPDFImprint> square = imprints[0];
    // The file gives corners, [40 30 50 45], and rect() gives origin and size: 50 - 40 = 10 wide
    // and 45 - 30 = 15 high.
    EXPECT_EQ(square->rect(), QRectF(40, 30, 10, 15));
    EXPECT_TRUE(square->flagPrint());
    EXPECT_FALSE(imprints[1]->flagPrint());
    EXPECT_FALSE(imprints[1]->isWatermarkable());
    ASSERT_TRUE(std::dynamic_pointer_cast<QBPDFAnnotationShape>(square));
    // Moving the page object has to show in the annotation's own rectangle, with the size kept.
    square->setLocation(QPointF(100, 100));
    EXPECT_EQ(std::dynamic_pointer_cast<QBPDFAnnotation>(square)->dictionaryRect(), QRectF(100, 100, 10, 15));

    // A copy made through the page-object interface is an annotation copy.
    const std::shared_ptr<QBPDFImprint> copied = square->copy();
    EXPECT_NE(copied, square);
    EXPECT_TRUE(std::dynamic_pointer_cast<QBPDFAnnotationShape>(copied));
    EXPECT_EQ(copied->rect(), square->rect());

    // The two views split the one list by kind and return the same objects, not copies of them.
    EXPECT_EQ(page->contentImprints(), Imprints{stored});
    EXPECT_EQ(page->annotationImprints().size(), 2);
    EXPECT_EQ(page->annotationImprints().first(), square);
}

TEST(PageImprintList, ReadersGetCopiesThatLaterEditsLeaveAlone)
{
    const auto document = twoAnnotationDocument();
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    const auto stored = std::make_shared<QBPDFImprint>(nullptr, QPointF(5, 5));
    page->addImprint(stored);
    // Both lists are taken before the removals. The page then drops the stored object and the
    // square, leaving one of its three entries, while the lists keep 1 and 3.
    const Imprints content = page->contentImprints();
    const Imprints all = page->imprints();
    page->removeImprint(stored);
    page->removeImprintAtIndex(0);
    EXPECT_EQ(content, Imprints{stored});
    EXPECT_EQ(all.size(), 3);
    EXPECT_TRUE(page->contentImprints().isEmpty());
    EXPECT_EQ(page->imprints().size(), 1);
}

TEST(PageImprintList, AnnotationEditsAreUndoneRedoneAndSavedInTheirNewOrder)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [10 0 R 11 0 R 12 0 R] >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /NM (a) >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Circle /Rect [20 0 30 10] /NM (b) >>");
    pdf.set(12, "<< /Type /Annot /Subtype /Text /Rect [40 0 50 10] /NM (c) >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    qbpdf::UndoManager &undo = page->undoManager();

    const auto d = newSquare(u"d"_s, page);
    page->addImprint(d);
    EXPECT_EQ(d->page(), page);
    // d went to the end, giving a b c d; inserting e at index 1 pushes b and the rest back.
    page->insertImprint(newSquare(u"e"_s, page), 1);
    EXPECT_EQ(namesOf(*page), (QStringList{u"a"_s, u"e"_s, u"b"_s, u"c"_s, u"d"_s}));
    // Index 2 is b, leaving a e c d; removing index 0 then takes a and leaves e c d.
    page->removeImprint(page->annotationImprints().at(2));
    page->removeImprintAtIndex(0);
    EXPECT_EQ(namesOf(*page), (QStringList{u"e"_s, u"c"_s, u"d"_s}));
    Imprints reversed = page->imprints();
    std::reverse(reversed.begin(), reversed.end());
    // Setting the whole list is a single undo step, however many entries move.
    page->setPageImprints(reversed);
    EXPECT_EQ(namesOf(*page), (QStringList{u"d"_s, u"c"_s, u"e"_s}));

    // Undo walks back step by step; redo comes forward again.
    undo.undo();
    EXPECT_EQ(namesOf(*page), (QStringList{u"e"_s, u"c"_s, u"d"_s}));
    // The first of these two undos brings back a, the second brings back b between e and c.
    undo.undo();
    undo.undo();
    EXPECT_EQ(namesOf(*page), (QStringList{u"a"_s, u"e"_s, u"b"_s, u"c"_s, u"d"_s}));
    undo.redo();
    undo.redo();
    undo.redo();
    EXPECT_EQ(namesOf(*page), (QStringList{u"d"_s, u"c"_s, u"e"_s}));
    // A change to nothing is no step.
    page->removeImprintAtIndex(9);
    page->setPageImprints(page->imprints());
    // One undo reaches the reversal only if the two calls above registered nothing: index 9 is
    // past the end, and the list set was the one already there.
    undo.undo();
    EXPECT_EQ(namesOf(*page), (QStringList{u"e"_s, u"c"_s, u"d"_s}));

    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    const auto reread = QBPDFDocument::initWithData(saved);
    ASSERT_TRUE(reread);
    // The document was saved after an undo, so the file must hold the order as it stands now and
    // not the reversed one.
    EXPECT_EQ(namesOf(*reread->pages().first()), (QStringList{u"e"_s, u"c"_s, u"d"_s}));
    const auto qpdfOrder = annotsAsQpdfReadsThem(saved);
    // Skipping ends the test here, but the checks above have already run. It also means that the
    // qpdf result below can be used without a test for null.
    if (!qpdfOrder)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(*qpdfOrder, (QStringList{u"e"_s, u"c"_s, u"d"_s}));
    const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved);
    // qpdf exits with 0 only when it has neither errors nor warnings, so a warning about the saved
    // file fails the test as well.
    EXPECT_EQ(check->exitCode, 0) << check->output.constData();
}

TEST(PageImprintList, WidgetsAttachmentsAndFieldsOfAPage)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [12 0 R] >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [10 0 R 11 0 R 13 0 R] >>");
    pdf.set(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [12 0 R] >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>");
    pdf.set(11, "<< /Type /Annot /Subtype /FileAttachment /Rect [20 0 30 10] /FS << /Type /Filespec /F (a.txt) >> >>");
    // Field and widget are merged in one dictionary here: it has a field type and name, is listed
    // in the form's /Fields and sits on the second page.
    pdf.set(12, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [0 0 100 20] /P 5 0 R >>");
    // A widget of no field type is listed among the widgets but is no form field.
    pdf.set(13, "<< /Type /Annot /Subtype /Widget /Rect [40 0 50 10] >>");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto first = document->pages().at(0);
    const auto second = document->pages().at(1);

    // Whether a page has fields is answered from what was read, without reading.
    EXPECT_FALSE(second->hasFields());
    EXPECT_FALSE(second->processedAnnotations());
    ASSERT_EQ(second->widgets().size(), 1);
    EXPECT_TRUE(second->hasFields());
    EXPECT_EQ(first->widgets().size(), 1);
    // The first page's annotations have been read by now, so false here means that widget 13,
    // which has no /FT, doesn't count as a field.
    EXPECT_FALSE(first->hasFields());
    ASSERT_EQ(first->attachments().size(), 1);
    EXPECT_EQ(first->attachments().first()->annotDict()->objectNumber(), 11u);
    EXPECT_TRUE(second->attachments().isEmpty());

    // Annotations by object number, across pages.
    EXPECT_EQ(document->annotationWithObjectNumber(12), second->widgets().first());
    EXPECT_EQ(document->annotationWithObjectNumber(10), first->annotationImprints().first());
    // Object 4 exists but is a page, so the lookup must not return it.
    EXPECT_FALSE(document->annotationWithObjectNumber(4));
    // No annotation has number 0 yet. The new square added below has no object number of its own,
    // and from then on a lookup for 0 finds it.
    EXPECT_FALSE(document->annotationWithObjectNumber(0));
    first->addImprint(newSquare(u"direct"_s, first));
    EXPECT_EQ(document->annotationWithObjectNumber(0), first->annotationImprints().last());
}

TEST(PageImprintList, AnEncryptedFileAwaitsItsPassword)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    const QByteArray plain = pdf.build();
    const auto opened = QBPDFDocument::initWithData(plain);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->awaitingPassword());
    // qpdf takes the user password, the owner password and the key length in that order, and "--"
    // closes the encryption options. The encrypted file comes back in outputFile rather than in
    // output.
    const auto encrypted = runTool(u"qpdf"_s, {u"--encrypt"_s, u"user"_s, u"owner"_s, u"256"_s, u"--"_s, u"{in}"_s, u"{out}"_s}, plain);
    if (!encrypted)
        GTEST_SKIP() << "qpdf is not installed";
    const auto locked = QBPDFDocument::initWithData(encrypted->outputFile);
    // A locked file still opens as a document; awaitingPassword() is what tells it from a readable
    // one.
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->awaitingPassword());
    EXPECT_EQ(qbpdf::aa("Tj"), u"Tj"_s);
    EXPECT_TRUE(qbpdf::aa("\xE9").isNull());
}

TEST(PageImprintList, APageCopySharesTheFontsUntilEitherStartsAnew)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "BT /F1 12 Tf 20 20 Td (Page text) Tj ET");
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    // Comes before the first font lookup, and the assertion makes sure F1 is there, since two null
    // results would also compare equal below.
    page->prepareForSearch();
    ASSERT_TRUE(page->fontWithName(u"F1"_s));

    const auto copy = page->copy();
    EXPECT_EQ(copy->fontWithName(u"F1"_s), page->fontWithName(u"F1"_s));
    // Adding F2 through the copy makes it appear on the page too, so both use one font table and
    // not two equal ones.
    copy->addFont(page->fontWithName(u"F1"_s), u"F2"_s, QString());
    EXPECT_TRUE(page->fontWithName(u"F2"_s));
    // Resetting gives up the copy's share only: F1 is gone from the copy, while the page still
    // finds it.
    copy->resetContent();
    EXPECT_FALSE(copy->fontWithName(u"F1"_s));
    EXPECT_TRUE(page->fontWithName(u"F1"_s));
}

// A manager given to the page takes its edits while it lives; an edit the caller keeps the
// undo of registers nothing.
TEST(PageImprintList, EditsRegisterOnTheGivenManagerOrNowhere)
{
    const auto document = twoAnnotationDocument();
    const auto page = document->pages().first();
    auto given = std::make_shared<qbpdf::UndoManager>();
    page->setUndoManager(given);
    // Compares addresses, so the page must hand out the very manager it was given.
    ASSERT_EQ(&page->undoManager(), given.get());

    page->addImprint(newSquare(u"d"_s, page));
    EXPECT_TRUE(given->canUndo());
    // Clears the step left by adding d, so that canUndo() below speaks only for the next two
    // edits.
    given->removeAllActions();
    const auto e = newSquare(u"e"_s, page);
    // With false as the last argument, the insertion and the removal leave undoing to the caller
    // and register nothing.
    page->insertImprint(e, 0, false);
    page->removeImprint(e, false);
    EXPECT_FALSE(given->canUndo());

    // Lets go of the test's own reference to the manager. The page must still answer undoManager()
    // with a working one, and the removal below is registered there.
    given.reset();
    page->removeImprintAtIndex(0);
    EXPECT_TRUE(page->undoManager().canUndo());
}
