/*
 * Saves documents in full and reads the result back to pin down what such a save keeps, drops,
 * sorts and links. Most tests build a PDF as text, open it, change it through the document's
 * objects, take the saved bytes and open those again; the checks look at the new document's
 * objects or at the bytes themselves. Two go below that: one sorts a names dictionary directly,
 * the other drives the save step by step to learn where a string landed. Where qpdf can be run it
 * checks the file as well, and where it cannot, that check is left out without skipping the test.
 */
#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/annotations/QBPDFAnnotationPopup.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"
#include "writer/DocumentSave.h"
#include "writer/OutlineOutput.h"
#include "writer/QBPDFMutableDataWriter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two pages below an intermediate node that hands down Rotate, the root handing down MediaBox
// and Resources; a text note with its pop-up, a text field with one widget, an outline item, a
// layer and a named destination that only the catalog reaches, embedded-file names out of
// order, an XFA form and an object nothing reaches; and an update on top changing the page
// content and adding the information dictionary.
QByteArray formFile()
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /AcroForm << /Fields [ 30 0 R ] /XFA 40 0 R >> "
               "/OCProperties 50 0 R /Names << /Dests 51 0 R /EmbeddedFiles 60 0 R >> /Perms << /DocMDP 99 0 R >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 2 /MediaBox [ 0 0 300 200 ] /Resources << /Font << /F1 9 0 R >> >> >>");
    // Rotate is found only here, and this node is not kept by the save, so the pages must take the
    // value over or lose it.
    pdf.set(3, "<< /Type /Pages /Parent 2 0 R /Kids [ 4 0 R 6 0 R ] /Count 2 /Rotate 90 >>");
    pdf.set(4, "<< /Type /Page /Parent 3 0 R /Contents 5 0 R /Annots [ 10 0 R 11 0 R ] >>");
    pdf.setStream(5, "", "BT /F1 12 Tf 20 20 Td (Hello) Tj ET");
    pdf.set(6, "<< /Type /Page /Parent 3 0 R /Contents 7 0 R /Annots [ 31 0 R ] >>");
    pdf.setStream(7, "", "BT /F1 12 Tf 20 20 Td (World) Tj ET");
    pdf.set(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The note comes before its pop-up in the page's Annots, the reverse of the order used for
    // pop-ups made in memory.
    pdf.set(10, "<< /Type /Annot /Subtype /Text /Rect [ 10 10 30 30 ] /Contents (note) /Popup 11 0 R >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Popup /Rect [ 40 10 140 80 ] /Parent 10 0 R >>");
    pdf.set(20, "<< /Type /Outlines /First 21 0 R /Last 21 0 R /Count 1 >>");
    pdf.set(21, "<< /Title (Chapter) /Parent 20 0 R /Dest [ 6 0 R /Fit ] >>");
    pdf.set(30, "<< /FT /Tx /T (name) /Kids [ 31 0 R ] /V (old) /DA (/F1 10 Tf 0 g) >>");
    pdf.set(31, "<< /Type /Annot /Subtype /Widget /Parent 30 0 R /Rect [ 50 50 150 70 ] >>");
    pdf.setStream(40, "", "<xdp/>");
    pdf.set(50, "<< /OCGs [ 52 0 R ] /D << /Order [ 52 0 R ] >> >>");
    pdf.set(51, "<< /Names [ (there) [ 4 0 R /Fit ] ] >>");
    pdf.set(52, "<< /Type /OCG /Name (Layer) >>");
    // The keys are out of order on purpose: b comes before a, and readers that search a name tree
    // by halves rely on sorted keys.
    pdf.set(60, "<< /Names [ (b) 61 0 R (a) 62 0 R ] >>");
    pdf.set(61, "<< /Type /Filespec /F (b.txt) >>");
    pdf.set(62, "<< /Type /Filespec /F (a.txt) >>");
    pdf.set(80, "<< /Unused true >>");
    pdf.set(99, "<< /Type /Sig >>");
    // What follows is a second section on top of the first: the new object 5 replaces the old one,
    // and the trailer set last names object 70 as the information dictionary.
    pdf.startUpdate();
    pdf.setStream(5, "", "BT /F1 12 Tf 20 20 Td (Hello again) Tj ET");
    // Trapped holds a name and Title a string, which is what tells apart the entry dropped from
    // the one kept.
    pdf.set(70, "<< /Title (Report) /Trapped /True >>");
    pdf.setTrailer("/Root 1 0 R /Info 70 0 R");
    return pdf.build();
}

// Input and saved result are both opened here, so they are read under the same option and the
// page's Rotate entry can be compared. The result may be null, which callers assert against before
// using it.
std::shared_ptr<QBPDFDocument> reopened(const QByteArray &bytes)
{
    return QBPDFDocument::initWithData(bytes, {{QBPDFDocumentOptionNoRemoveRotationKey, true}});
}

std::shared_ptr<QBPDFObjectDictionary> catalogOf(const std::shared_ptr<QBPDFDocument> &document)
{
    return document->rootObject();
}

}

TEST(FullRewrite, WritesWhatTheCatalogReachesWithPagesStandingAlone)
{
    const auto document = reopened(formFile());
    ASSERT_TRUE(document);
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    ASSERT_TRUE(saved.startsWith("%PDF-1.7"));
    // The input has two sections, the file and its update; one table and no Prev show that they
    // were merged and not carried along.
    EXPECT_EQ(saved.count("\nxref\n"), 1);
    EXPECT_FALSE(saved.contains("/Prev"));
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }

    const auto written = reopened(saved);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->pageCount(), 2u);
    for (const auto &page : written->pages()) {
        const auto dictionary = page->pageDictionary();
        // The one Pages node left hands nothing down: every page carries what it inherited.
        EXPECT_EQ(dictionary->dictionaryFor(u"Parent"_s), written->pagesObject());
        EXPECT_EQ(dictionary->integerFor(u"Rotate"_s), 90);
        EXPECT_TRUE(dictionary->arrayFor(u"MediaBox"_s));
        EXPECT_TRUE(dictionary->dictionaryFor(u"Resources"_s));
    }
    // The text of the update must win over the first version of object 5, which said only Hello.
    EXPECT_EQ(written->pages().first()->pageDictionary()->streamFor(u"Contents"_s)->decodedData()->data(),
              "BT /F1 12 Tf 20 20 Td (Hello again) Tj ET");
    // Objects keep their numbers, so a dropped one leaves its number empty and can be looked up
    // directly.
    EXPECT_FALSE(written->objectWithNumber(3, 0, true)) << "the intermediate node is gone";
    EXPECT_FALSE(written->objectWithNumber(80, 0, true)) << "nothing reaches it";

    const auto catalog = catalogOf(written);
    // Objects that only the catalog reaches survive a file with updates.
    const auto layers = catalog->dictionaryFor(u"OCProperties"_s)->arrayFor(u"OCGs"_s);
    ASSERT_TRUE(layers);
    EXPECT_EQ(QBPDFStringValueOf(layers->object(0)->resolvedDictionary()->object(u"Name"_s)), u"Layer"_s);
    EXPECT_EQ(written->destinations().keys(), QStringList{u"there"_s});
    // Perms pointed at a signature and XFA at a second description of the form; both were in the
    // input's catalog and neither may be written.
    EXPECT_FALSE(catalog->object(u"Perms"_s));
    EXPECT_FALSE(catalog->dictionaryFor(u"AcroForm"_s)->object(u"XFA"_s));
    // A Names array alternates keys and values, so the keys are at 0 and 2, and a has moved ahead
    // of b.
    const auto names = catalog->dictionaryFor(u"Names"_s)->dictionaryFor(u"EmbeddedFiles"_s)->arrayFor(u"Names"_s);
    EXPECT_EQ(QBPDFStringValueOf(names->object(0)), u"a"_s);
    EXPECT_EQ(QBPDFStringValueOf(names->object(2)), u"b"_s);
    // The input's catalog has no PageMode, so this value was added by the save because of the
    // embedded files.
    EXPECT_EQ(written->pageMode(), 1) << "a document that carries files opens with them showing";
    // The information keeps its texts only.
    EXPECT_EQ(written->documentAttributes().keys(), QStringList{u"Title"_s});
}

// The other side of the page mode check above: a Collection keeps the mode it states even though
// it carries files, and a document without files is not given one.
TEST(FullRewrite, APortfolioKeepsItsPageModeAndADocumentWithoutFilesGetsNone)
{
    for (const bool portfolio : {true, false}) {
        SCOPED_TRACE(portfolio ? "portfolio" : "no files");
        PdfBuilder pdf = PdfBuilder::withPages(1);
        // This replaces the catalog that withPages made, while its page tree at object 2 stays in
        // use.
        pdf.set(1, portfolio ? "<< /Type /Catalog /Pages 2 0 R /PageMode /UseNone /Collection << /View /D >> "
                               "/Names << /EmbeddedFiles << /Names [ (a) << /Type /Filespec /F (a.txt) >> ] >> >> >>"
                             : "<< /Type /Catalog /Pages 2 0 R >>");
        const auto document = reopened(pdf.build());
        ASSERT_TRUE(document);
        const auto written = reopened(document->dataRepresentationForUpdatedDocument());
        ASSERT_TRUE(written);
        EXPECT_EQ(written->pageMode(), 0);
        // The mode reads as 0 both for an explicit UseNone and for no entry at all, so only the
        // presence of the entry tells the two apart.
        EXPECT_EQ(catalogOf(written)->object(u"PageMode"_s) != nullptr, portfolio);
    }
}

TEST(FullRewrite, AnnotationsKeepTheirOrderWithNewPopupsBeforeTheirParents)
{
    const auto document = reopened(formFile());
    ASSERT_TRUE(document);
    const auto page = document->pages().first();
    const auto note = page->annotationImprints().first();
    ASSERT_EQ(note->annotationType(), 1u);
    // A new pop-up made in memory for the second page's widget is numbered and linked on saving.
    const auto widget = document->pages().at(1)->annotationImprints().first();
    // The pop-up exists only in memory at this point, which its object number 0 shows; the save
    // has to find it through the widget it is set on.
    const auto popup = widget->createDefaultPopupWithRect(QRectF(100, 100, 80, 40));
    widget->setPopup(popup);
    ASSERT_EQ(popup->annotDict()->objectNumber(), 0u);

    // Saving changes the live document too: the pop-up made above receives its number here, and
    // the checks below compare the file with that number.
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    EXPECT_NE(popup->annotDict()->objectNumber(), 0u) << "the pop-up is bound to what was written";
    const auto written = reopened(saved);
    const auto annots = written->pages().at(1)->pageDictionary()->arrayFor(u"Annots"_s);
    ASSERT_TRUE(annots);
    // The widget was alone in this array; the new pop-up goes in front of it, at 0, and the widget
    // moves to 1.
    ASSERT_EQ(annots->count(), 2);
    const auto writtenPopup = annots->object(0)->resolvedDictionary();
    const auto writtenWidget = annots->object(1)->resolvedDictionary();
    EXPECT_EQ(writtenPopup->objectNumber(), popup->annotDict()->objectNumber());
    EXPECT_EQ(QBPDFStringValueOf(writtenPopup->object(u"Subtype"_s)), u"Popup"_s);
    // The links must run both ways, Parent from the pop-up and Popup from the widget. Comparing
    // the dictionaries themselves works because references to one number lead to one object in a
    // document.
    EXPECT_EQ(writtenPopup->dictionaryFor(u"Parent"_s), writtenWidget);
    EXPECT_EQ(writtenWidget->dictionaryFor(u"Popup"_s), writtenPopup);
    EXPECT_EQ(writtenPopup->dictionaryFor(u"P"_s), written->pages().at(1)->pageDictionary());
    // The note's own pop-up, listed after it, keeps that place, saved once more as well.
    for (const auto &again : {written, reopened(written->dataRepresentationForUpdatedDocument())}) {
        // The first round looks at the file already written, the second at a save of that file, so
        // an order that flips on each save would show.
        const auto firstAnnots = again->pages().first()->pageDictionary()->arrayFor(u"Annots"_s);
        ASSERT_EQ(firstAnnots->count(), 2);
        EXPECT_EQ(QBPDFStringValueOf(firstAnnots->object(0)->resolvedDictionary()->object(u"Subtype"_s)), u"Text"_s);
        EXPECT_EQ(QBPDFStringValueOf(firstAnnots->object(1)->resolvedDictionary()->object(u"Subtype"_s)), u"Popup"_s);
    }
}

TEST(FullRewrite, FieldsTakeTheirWidgetsValuesAndLeaveTheFormWithTheirWidgets)
{
    const auto document = reopened(formFile());
    ASSERT_TRUE(document);
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(document->allWidgets().first());
    ASSERT_TRUE(widget);
    // The value is set on the widget, object 31, while the V it replaces belongs to the parent
    // field, object 30; the check below reads it from the field.
    widget->setValue(QBPDFMakeString(u"new"_s));
    auto written = reopened(document->dataRepresentationForUpdatedDocument());
    const auto fields = catalogOf(written)->dictionaryFor(u"AcroForm"_s)->arrayFor(u"Fields"_s);
    ASSERT_EQ(fields->count(), 1);
    const auto field = fields->object(0)->resolvedDictionary();
    EXPECT_EQ(QBPDFStringValueOf(field->object(u"V"_s)), u"new"_s);
    EXPECT_EQ(QBPDFStringValueOf(field->object(u"DA"_s)), u"/F1 10 Tf 0 g"_s) << "the field keeps what it had";

    // The page with the widget leaves: its field leaves the form.
    written->removePageAtIndex(1);
    const auto again = reopened(written->dataRepresentationForUpdatedDocument());
    // The Fields array itself must still be there, empty; it is the entry for the field that goes.
    EXPECT_EQ(catalogOf(again)->dictionaryFor(u"AcroForm"_s)->arrayFor(u"Fields"_s)->count(), 0);
    EXPECT_FALSE(again->destinations().isEmpty()) << "the destination to the page kept stays";
}

// Changes the outline in memory, with a child below Chapter and a second item at the top, and
// checks the links, counts and style entries that the save derives from the items.
TEST(FullRewrite, OutlineIsWrittenFromItsItems)
{
    const auto document = reopened(formFile());
    ASSERT_TRUE(document);
    const auto root = document->outlineRoot();
    ASSERT_EQ(root->numberOfChildren(), 1u);
    const auto chapter = root->children().first();
    chapter->addChild(QBPDFOutline::outlineWithTitle(u"Section"_s, QBPDFOutline::kBold, QBPDFColor::redColor(), nullptr));
    // Closing Chapter hides Section, and this is what turns Chapter's written count negative.
    chapter->setExpanded(false);
    root->addChild(QBPDFOutline::outlineWithTitle(u"Appendix"_s, 0, std::nullopt, nullptr));

    const auto written = reopened(document->dataRepresentationForUpdatedDocument());
    const auto outlines = catalogOf(written)->dictionaryFor(u"Outlines"_s);
    ASSERT_TRUE(outlines);
    // Only visible items count at the root: Chapter and Appendix make 2, while Section is hidden
    // in the closed Chapter. Were Chapter open, the count would be 3.
    EXPECT_EQ(outlines->integerFor(u"Count"_s), 2);
    const auto first = outlines->dictionaryFor(u"First"_s);
    const auto last = outlines->dictionaryFor(u"Last"_s);
    EXPECT_EQ(QBPDFStringValueOf(first->object(u"Title"_s)), u"Chapter"_s);
    EXPECT_EQ(first->dictionaryFor(u"Next"_s), last);
    EXPECT_EQ(last->dictionaryFor(u"Prev"_s), first);
    EXPECT_EQ(first->integerFor(u"Count"_s), -1) << "a closed item counts its hidden items negatively";
    // Chapter was not given a new destination, so the one read from the file must come through the
    // rewrite.
    EXPECT_TRUE(first->arrayFor(u"Dest"_s));
    EXPECT_FALSE(first->object(u"C"_s)) << "black is no colour";
    const auto section = first->dictionaryFor(u"First"_s);
    EXPECT_EQ(section->integerFor(u"F"_s), QBPDFOutline::kBold);
    EXPECT_TRUE(section->arrayFor(u"C"_s));
    // Appendix was made with flags 0, and a style of 0 is left out instead of being written as an
    // entry.
    EXPECT_FALSE(last->object(u"F"_s));
    EXPECT_EQ(written->outlineRoot()->children().size(), 2);
}

// An outline item can lead elsewhere through an action, such as a web address or another file.
// Those actions must survive as they are, while a GoTo to a page of the same file comes out as a
// plain Dest.
TEST(FullRewrite, OutlineItemsKeepActionsThatGoElsewhereThanAPage)
{
    struct Case
    {
        const char *title;
        QByteArray item; // the item's entries besides Title and Parent
        QString kind;    // the written action's S, or empty for none
        QString key;     // an entry of the written action and its text
        QString value;
    };
    // The order matters: items are chained in it, the loop below walks them in it, and the check
    // for an indirect action expects Launch in second place. Page has empty texts because no
    // action is written for it.
    const Case cases[] = {
        {"Web", "/A << /URI (https://example.org/) /S /URI >>", u"URI"_s, u"URI"_s, u"https://example.org/"_s},
        {"Launch", "/A 30 0 R", u"Launch"_s, u"F"_s, u"run.sh"_s},
        {"Named", "/A << /S /Named /N /NextPage >>", u"Named"_s, u"N"_s, u"NextPage"_s},
        {"Script", "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>", u"JavaScript"_s, u"JS"_s, u"app.alert(1)"_s},
        {"Remote", "/A << /S /GoToR /F (other.pdf) /D [ 0 /Fit ] >>", u"GoToR"_s, u"F"_s, u"other.pdf"_s},
        {"Page", "/A << /S /GoTo /D [ 4 0 R /Fit ] >>", {}, {}, {}},
    };
    PdfBuilder pdf = PdfBuilder::withPages(1); // catalog 1, pages 2, page 4
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R >>");
    const qsizetype count = std::size(cases);
    // The items take the numbers from 21 on, so with six cases the last one is 20 + 6 = 26.
    pdf.set(20, "<< /Type /Outlines /First 21 0 R /Last " + QByteArray::number(20 + count) + " 0 R /Count "
                    + QByteArray::number(count) + " >>");
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 number = quint32(21 + i);
        QByteArray entries = "/Title (" + QByteArray(cases[i].title) + ") /Parent 20 0 R " + cases[i].item;
        // The first item gets no Prev and the last no Next, so the chain ends where First and Last
        // say.
        if (i > 0)
            entries += " /Prev " + QByteArray::number(number - 1) + " 0 R";
        if (i + 1 < count)
            entries += " /Next " + QByteArray::number(number + 1) + " 0 R";
        pdf.set(number, "<< " + entries + " >>");
    }
    // Launch refers to this action by number, while the other items hold theirs inline.
    pdf.set(30, "<< /S /Launch /F (run.sh) >>");
    const auto document = reopened(pdf.build());
    ASSERT_TRUE(document);
    const QByteArray bytes = document->dataRepresentationForUpdatedDocument();
    const auto written = reopened(bytes);
    ASSERT_TRUE(written);
    auto item = catalogOf(written)->dictionaryFor(u"Outlines"_s)->dictionaryFor(u"First"_s);
    for (const Case &c : cases) {
        ASSERT_TRUE(item) << c.title;
        EXPECT_EQ(QBPDFStringValueOf(item->object(u"Title"_s)), QString::fromLatin1(c.title));
        const auto action = item->dictionaryFor(u"A"_s);
        // A missing action yields an empty string, which equals the empty kind of the Page case,
        // so one line covers both outcomes.
        EXPECT_EQ(action ? QBPDFStringValueOf(action->object(u"S"_s)) : QString(), c.kind) << c.title;
        if (action) {
            EXPECT_EQ(QBPDFStringValueOf(action->object(c.key)), c.value) << c.title;
        }
        // Dest and A exclude each other here: a Dest is expected exactly when no kind is.
        EXPECT_EQ(bool(item->arrayFor(u"Dest"_s)), c.kind.isEmpty()) << c.title << " goes to a page of its own file";
        item = item->dictionaryFor(u"Next"_s);
    }
    const auto launch = catalogOf(written)->dictionaryFor(u"Outlines"_s)->dictionaryFor(u"First"_s)->dictionaryFor(u"Next"_s);
    // The raw value is read, since dictionaryFor follows the reference and would hide whether the
    // action was written inline.
    EXPECT_EQ(launch->dictionaryValue().value(u"A"_s)->objectType(), QBPDFObjectTypeReference) << "an indirect action stays one";
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, bytes)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

// Calls the sorter on dictionaries made by hand. The references belong to no document and cannot
// be followed, so sorting has to work from the keys and the references alone.
TEST(FullRewrite, NamesAreSortedByKeyOnlyWhenTheyAreKeysAndReferences)
{
    const auto a = QBPDFMakeReferenceWithID(nullptr, 2, 0);
    const auto b = QBPDFMakeReferenceWithID(nullptr, 1, 0);
    const auto later = QBPDFMakeReferenceWithID(nullptr, 3, 0);
    const auto node = QBPDFMakeDictionary(
        {{u"Names"_s, QBPDFMakeArray({QBPDFMakeString(u"b"_s), b, QBPDFMakeString(u"a"_s), a, QBPDFMakeString(u"a"_s), later})}});
    // The key a occurs twice, with 2 0 R and then 3 0 R. The later one wins, so three pairs become
    // two, sorted by key.
    qbpdf::OutlineOutput::sortNamesDictionary(node);
    EXPECT_EQ(node->arrayFor(u"Names"_s)->directObject(), "[ (a) 3 0 R (b) 1 0 R ]");

    // One value is an inline dictionary here, and that is enough to leave the whole array as it
    // is, though b still stands before a.
    const auto inlineValues = QBPDFMakeDictionary(
        {{u"Names"_s, QBPDFMakeArray({QBPDFMakeString(u"b"_s), QBPDFMakeDictionary({}), QBPDFMakeString(u"a"_s), a})}});
    const QByteArray before = inlineValues->directObject();
    qbpdf::OutlineOutput::sortNamesDictionary(inlineValues);
    EXPECT_EQ(inlineValues->directObject(), before);
}

// A string that is to be filled in after the save must have a known place and length in the file
// and must not be encrypted, or the bytes put there later could not be read. The same steps run
// with and without encryption.
TEST(FullRewrite, RecordsWhereAStringSetAsideWentAndWritesItPlainEvenWhenEncrypting)
{
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted);
        const auto document = reopened(formFile());
        ASSERT_TRUE(document);
        if (encrypted)
            document->setUserPassword(u"u"_s, u"o"_s, QBPDFDocument::kAllPermissions, QBPDFEncryptionTypeAES256Rev6, true);
        // 10 marker bytes and 22 zero bytes make 32, which is the size the expected length below
        // is worked out from.
        const QByteArray placeholder = "ZZ_CONT_ZZ" + QByteArray(22, '\0');
        const auto signature = QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Sig"_s)},
                                                   {u"Name"_s, QBPDFMakeString(u"Signer"_s)},
                                                   {u"Contents"_s, QBPDFMakeStringUsingData(placeholder)}});
        const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(document->allWidgets().first());
        // The signature dictionary is new and in no file yet; as the widget's value it becomes
        // reachable from the form and so gets written.
        widget->setValue(QBPDFMakeReference(signature));

        qbpdf::DocumentSave save(document);
        // The request has to come before the write, because the place is noted while the string
        // goes out; placement() is asked only afterwards.
        save.recordStringPlacement(signature, u"Contents"_s);
        QBPDFMutableDataWriter sink;
        save.writeFullRewrite(sink);
        const auto placement = save.placement();
        ASSERT_TRUE(placement);
        // Each byte takes two hex digits and the brackets add two: 2 * 32 + 2 = 66.
        EXPECT_EQ(placement->length, quint64(2 * placeholder.size() + 2));
        // The offset points at the opening bracket, not at the first digit, and the digits are
        // upper case.
        EXPECT_EQ(sink.data().mid(qsizetype(placement->offset), qsizetype(placement->length)),
                  '<' + placeholder.toHex().toUpper() + '>');
        // The signer's name sits in the same dictionary as the recorded string, so it shows that
        // only that one string is exempt.
        EXPECT_EQ(sink.data().contains("(Signer)"), !encrypted) << "the other strings are encrypted as ever";
        save.finish(sink.data());
        const auto written = reopened(sink.data());
        ASSERT_TRUE(written);
        if (encrypted) {
            // The strings can be read only after unlocking, so this must come before the value is
            // fetched.
            ASSERT_TRUE(written->unlockWithPassword(u"u"_s));
        }
        const auto value = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(written->allWidgets().first())->value();
        ASSERT_TRUE(value && value->resolvedDictionary());
        // Reading the name back as text shows that it was encrypted in a form that the reader can
        // undo.
        EXPECT_EQ(QBPDFStringValueOf(value->resolvedDictionary()->object(u"Name"_s)), u"Signer"_s);
    }
}

// The widget's Parent is its page and not a field. Climbing from the widget to the top of its
// field tree must stop before the page, or the page would be taken for a field.
TEST(FullRewrite, AFieldTreeLeadingIntoThePageTreeEndsThere)
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ 30 0 R ] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 5 0 R /Annots [ 30 0 R ] >>");
    pdf.set(30, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Parent 4 0 R /Rect [ 50 50 150 70 ] >>");
    const auto document = reopened(pdf.build());
    ASSERT_TRUE(document);
    const auto written = reopened(document->dataRepresentationForUpdatedDocument());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->pageCount(), 2u);
    // Both the count and the Kids are checked, since a page treated as a field could disturb the
    // tree while one of them still looks right.
    EXPECT_EQ(written->pagesObject()->arrayFor(u"Kids"_s)->count(), 2);
    const auto fields = catalogOf(written)->dictionaryFor(u"AcroForm"_s)->arrayFor(u"Fields"_s);
    ASSERT_EQ(fields->count(), 1);
    // The form's one entry is the widget itself and not the page that its Parent names.
    EXPECT_EQ(QBPDFStringValueOf(fields->object(0)->resolvedDictionary()->object(u"Subtype"_s)), u"Widget"_s);
}

TEST(FullRewrite, ObjectsNeverParsedAreCopiedAsTheirTextWithAllTheyReach)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Extra 20 0 R >>");
    // A chain only unparsed text reaches, a stream with an indirect length, a loop and an object
    // parsed at open that an unparsed one refers to.
    pdf.set(20, "<</Next[21 0 R 22 0 R]  /Page 3 0 R>>");
    // Refers back to object 20, so following references through the texts must remember what was
    // visited or it would never end.
    pdf.set(21, "<</Back 20 0 R>>");
    pdf.set(22, "<< /Length 23 0 R >>\nstream\nabc\nendstream");
    pdf.set(23, "3");
    pdf.set(24, "<< /Unused true >>");
    const auto document = reopened(pdf.build());
    ASSERT_TRUE(document);
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    EXPECT_TRUE(saved.contains("20 0 obj\n<</Next[21 0 R 22 0 R]  /Page 3 0 R>>\nendobj\n"));
    EXPECT_TRUE(saved.contains("21 0 obj\n<</Back 20 0 R>>\nendobj\n"));
    // The dictionary and the data are copied as they stand; only the line end after the stream
    // keyword changes, from a line feed to a carriage return and line feed. The length stays a
    // reference, so object 23 has to be written too.
    EXPECT_TRUE(saved.contains("22 0 obj\n<< /Length 23 0 R >>\nstream\r\nabc\nendstream\nendobj\n"));
    EXPECT_TRUE(saved.contains("23 0 obj\n3\nendobj\n"));
    EXPECT_FALSE(saved.contains("24 0 obj"));
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
    // The document reads what it saved.
    const auto stream = document->rootObject()->dictionaryFor(u"Extra"_s)->arrayFor(u"Next"_s)->object(1);
    ASSERT_TRUE(stream && stream->objectType() == QBPDFObjectTypeStream);
    EXPECT_EQ(std::static_pointer_cast<QBPDFObjectStream>(stream)->decodedData()->data(), "abc");
}

// A page's inline resources are not parsed for the save: what their text refers to is written,
// as a parsed object where one was changed, and what nothing reaches is left out.
TEST(FullRewrite, InlineContainersOfAPageBringWhatTheirTextRefersTo)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    // The resources are written straight into the page, with and without blanks around the
    // brackets, so references have to be found in the text however it is spaced.
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
               "/Resources << /Font << /F1 10 0 R >> /XObject << /X1 11 0 R >> /ExtGState<</G1 12 0 R>> >> >>");
    pdf.setStream(4, "", "q /G1 gs /X1 Do Q BT /F1 12 Tf 20 20 Td (Hi) Tj ET");
    pdf.set(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The font F2 is named only in this form's own resources, so object 13 is reached in two
    // steps: page to form, form to font.
    pdf.setStream(11, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << /F2 13 0 R >> >>", "0 0 m 10 10 l S");
    pdf.set(12, "<< /Type /ExtGState /CA 0.5 >>");
    pdf.set(13, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    pdf.set(20, "<< /Unused true >>");
    const auto document = reopened(pdf.build());
    ASSERT_TRUE(document);
    // Object 10 is now parsed and changed, so copying its old text would bring back Helvetica. The
    // page's text that refers to it is still untouched.
    document->objectWithNumber(10, 0, true)->resolvedDictionary()->setObject(u"BaseFont"_s, QBPDFMakeName(u"Times-Roman"_s));
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    const auto reread = reopened(saved);
    ASSERT_TRUE(reread);
    const auto resources = reread->pages().first()->pageDictionary()->dictionaryFor(u"Resources"_s);
    ASSERT_TRUE(resources);
    EXPECT_EQ(QBPDFStringValueOf(resources->dictionaryFor(u"Font"_s)->dictionaryFor(u"F1"_s)->object(u"BaseFont"_s)), u"Times-Roman"_s);
    EXPECT_NEAR(resources->dictionaryFor(u"ExtGState"_s)->dictionaryFor(u"G1"_s)->object(u"CA"_s)->realValue(), 0.5, 1e-6);
    // The state, the form and the form's font must all be written, though none of them was fetched
    // by the test before the save.
    for (const QByteArray &object : {QByteArray("11 0 obj"), QByteArray("12 0 obj"), QByteArray("13 0 obj")})
        EXPECT_TRUE(saved.contains(object)) << object.constData();
    EXPECT_FALSE(saved.contains("20 0 obj"));
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

// Parsed objects, more than are serialised ahead at a time, go out in number order among the ones
// copied as their text, each where the table says.
TEST(FullRewrite, ManyParsedObjectsGoOutInOrderWhereTheTableSays)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray list;
    // The 9000 objects from 20 to 9019 each carry their own number as N, so an object read from a
    // wrong place gives itself away.
    for (quint32 number = 20; number < 9020; ++number) {
        pdf.set(number, "<< /N " + QByteArray::number(number) + " /A [ " + QByteArray::number(number) + " ] >>");
        list += QByteArray::number(number) + " 0 R ";
    }
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Extra [ " + list + "] >>");
    const auto document = reopened(pdf.build());
    ASSERT_TRUE(document);
    // Every other one parsed and changed: the rest stay text to copy.
    for (quint32 number = 20; number < 9020; number += 2)
        document->objectWithNumber(number, 0, true)->resolvedDictionary()->setObject(u"Changed"_s, QBPDFMakeName(u"Yes"_s));
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    const auto reread = reopened(saved);
    ASSERT_TRUE(reread);
    // The step is odd, so the samples alternate between changed and copied objects: 20, 1019, 2018
    // and so on up to 9011.
    for (quint32 number = 20; number < 9020; number += 999) {
        const auto dictionary = reread->objectWithNumber(number, 0, true)->resolvedDictionary();
        ASSERT_TRUE(dictionary) << number;
        // The lookup goes through the written table, so the right N means that its entry points at
        // the right object.
        EXPECT_EQ(dictionary->object(u"N"_s)->longLongValue(), number);
        EXPECT_EQ(dictionary->object(u"Changed"_s) != nullptr, number % 2 == 0) << number;
    }
    // 4000 and 4002 were changed and 4001 was copied, so these two lines check the order across
    // both kinds. The list in the catalog cannot match, as its entries end in R and not in obj.
    EXPECT_LT(saved.indexOf("4000 0 obj"), saved.indexOf("4001 0 obj"));
    EXPECT_LT(saved.indexOf("4001 0 obj"), saved.indexOf("4002 0 obj"));
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}
