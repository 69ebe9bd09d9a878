/*
 * Builds small PDF forms in memory, saves them through the document class, reopens the saved bytes
 * and checks what the save added or left alone. The submit button's /FolvexFlags drive the
 * outcome: bit 2 asks for an instruction page in front, bit 4 for hidden fields with the
 * document's ID and title. A save also changes the document in memory, so several tests save the
 * same object again or edit it between saves. Helpers read the result back from the raw
 * dictionaries and the widgets, and qpdf checks the file structure.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButtonSubmit.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"
#include "resources/QBPDFBundle.h"
#include "writer/QBPDFEdition.h"
#include "writer/SubmitInstructionPage.h"

#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kInstructionTitle = "How to fill in and submit this form";

// Form pages with the text "Form page N"; a submit button with `buttonFlags` on the last one.
// With `instructionPageFirst` the first page is marked as the instruction page already; with
// `belowParent` the button is a kid of a parent field "group".
QByteArray formWithSubmitButton(int formPages, quint64 buttonFlags, bool instructionPageFirst = false, bool belowParent = false)
{
    // Object numbers are fixed: 1 to 3 for catalog, page tree and font, 20 for the info
    // dictionary, 30 and 31 for the button and its parent. Pages take 4 + 2i and their contents 5
    // + 2i, so eight pages end at 19 and a ninth would collide with 20.
    PdfBuilder pdf;
    pdf.set(1, belowParent ? "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ 31 0 R ] >> >>"
                           : "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ 30 0 R ] >> >>");
    if (belowParent)
        pdf.set(31, "<< /T (group) /Kids [ 30 0 R ] >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(30, QByteArray(belowParent ? "<< /Parent 31 0 R " : "<< ") + "/Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (send) /Rect [ 72 72 172 100 ] "
                "/A << /S /SubmitForm /F << /FS /URL /F (https://forms.example/submit) >> /Flags 32 >> /FolvexFlags "
                    + QByteArray::number(buttonFlags) + " >>");
    // The title, like the /ID in the trailer, is what the identity field test expects to find
    // again as a field value.
    pdf.set(20, "<< /Title (Travel claim) >>");
    QByteArray kids;
    const int pages = formPages + (instructionPageFirst ? 1 : 0);
    for (int i = 0; i < pages; ++i) {
        const quint32 page = 4 + 2 * i;
        // The same /FolvexFlags key serves pages and buttons with separate meanings: 1 on a page
        // marks it as the instruction page, whereas on the button the value is a set of request
        // bits.
        const bool instructionPage = instructionPageFirst && i == 0;
        QByteArray entries = "/Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Resources << /Font << /F1 3 0 R >> >> "
                             "/Contents " + QByteArray::number(page + 1) + " 0 R";
        if (instructionPage)
            entries += " /FolvexFlags 1";
        // With no form pages and the instruction page first, the last page is the instruction page
        // itself, so the button lands there.
        if (i == pages - 1)
            entries += " /Annots [ 30 0 R ]";
        pdf.set(page, "<< " + entries + " >>");
        // N is the position in the whole document: behind an instruction page the first form page
        // reads "Form page 2".
        const QByteArray text = instructionPage ? QByteArray("Old instructions") : "Form page " + QByteArray::number(i + 1);
        pdf.setStream(page + 1, "", "BT /F1 12 Tf 72 700 Td (" + text + ") Tj ET");
        kids += QByteArray::number(page) + " 0 R ";
    }
    pdf.set(2, "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(pages) + " >>");
    pdf.setTrailer("/Root 1 0 R /Info 20 0 R /ID [ <00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF> ]");
    return pdf.build();
}

// A null dictionary and a missing entry both read as 0, so callers can't tell them from flags that
// are really 0.
qint64 folvexFlags(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    return dictionary ? dictionary->integerFor(u"FolvexFlags"_s).value_or(0) : 0;
}

// The page number (from 1) the catalog's open action goes to; 0 without one.
quint64 openActionPage(const std::shared_ptr<QBPDFDocument> &document)
{
    const auto action = document->rootObject()->dictionaryFor(u"OpenAction"_s);
    const auto destination = action ? action->arrayFor(u"D"_s) : nullptr;
    if (!destination)
        return 0;
    // These checks record a failure but don't stop the helper, so the page number is still worked
    // out for an action of another kind.
    EXPECT_EQ(QBPDFStringValueOf(action->object(u"S"_s)), u"GoTo"_s);
    EXPECT_EQ(QBPDFStringValueOf(destination->object(1)), u"XYZ"_s);
    const auto page = document->pageForReference(destination->arrayValue().value(0));
    // The index counts from 0, so adding 1 keeps 0 free for "no open action" and for a destination
    // whose page isn't in the document.
    return page ? document->indexForPage(page) + 1 : 0;
}

int instructionPages(const std::shared_ptr<QBPDFDocument> &document)
{
    int count = 0;
    // Tests the bit rather than the whole value, so a page carrying further flags would still be
    // counted.
    for (const auto &page : document->pages())
        count += (folvexFlags(page->pageDictionary()) & qbpdf::SubmitInstructionPage::kInstructionPageFlag) ? 1 : 0;
    return count;
}

std::shared_ptr<QBPDFAnnotationWidgetButtonSubmit> submitButton(const std::shared_ptr<QBPDFDocument> &document)
{
    // The cast gives null for other kinds of widget, such as the hidden identity fields, and the
    // first submit button found is returned. The forms built here have just one.
    for (const auto &widget : document->allWidgets())
        if (const auto button = std::dynamic_pointer_cast<QBPDFAnnotationWidgetButtonSubmit>(widget))
            return button;
    return nullptr;
}

// The form's fields by full name, with their values as text.
QMap<QString, QString> formFields(const std::shared_ptr<QBPDFDocument> &document)
{
    QMap<QString, QString> fields;
    // Widgets sharing a full name collapse into one map entry, which is why the identity field
    // test compares the widget count as well.
    for (const auto &annotation : document->allWidgets()) {
        const auto widget = std::static_pointer_cast<QBPDFAnnotationWidget>(annotation);
        fields.insert(widget->fieldName(), QBPDFStringValueOf(widget->value()));
    }
    return fields;
}

// The full names of the terminal fields the form's "Fields" lead to.
QStringList namesInForm(const QBPDFArrayList &fields, const QString &prefix = {})
{
    QStringList names;
    for (const QBPDFObjectPtr &entry : fields) {
        const auto field = entry->resolvedDictionary();
        const QString name = prefix + QBPDFStringValueOf(field->object(u"T"_s));
        const auto kids = field->arrayFor(u"Kids"_s);
        // Kids with their own /T are fields, so the name is extended and the walk goes down: "com"
        // passes on the prefix "com.". Kids without /T are mere widgets of this field, which makes
        // it terminal. The first kid decides for its siblings, and a /Kids array that is present
        // must not be empty.
        if (kids && kids->arrayValue().first()->resolvedDictionary()->object(u"T"_s))
            names += namesInForm(kids->arrayValue(), name + u'.');
        else
            names.append(name);
    }
    // Sorting makes the result independent of the order in /Fields and /Kids, so it can be
    // compared with a sorted list.
    names.sort();
    return names;
}

void expectCleanFile(const QByteArray &bytes)
{
    // When runTool gives no result the check is skipped and the test goes on.
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, bytes)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

// Replaces the static resource path for the lifetime of the object. The destructor resets it even
// when an ASSERT leaves the test early; otherwise later tests would look for the page in the wrong
// place.
class ResourcePointedAt
{
public:
    explicit ResourcePointedAt(const QString &path) { qbpdf::SubmitInstructionPage::setResourcePathForTesting(path); }
    ~ResourcePointedAt() { qbpdf::SubmitInstructionPage::setResourcePathForTesting(std::nullopt); }
};

}

TEST(SubmitInstructionPage, IsInsertedInFrontOnceAndTheDocumentOpensOnThePageAfterIt)
{
    struct Case {
        const char *name;
        int formPages;
        quint64 buttonFlags;
        bool instructionPageFirst;
        int pagesAfter;
        quint64 openAt;
        bool belowParent = false;
    };
    // Two form pages with flags 2 become 3 pages opening on page 2; flags 1 lack bit 2, so nothing
    // is inserted and no open action appears. An instruction page already in front isn't doubled,
    // and when it is the sole page there is nothing after it to open on, hence 0.
    const Case cases[] = {
        {"two form pages", 2, 2, false, 3, 2},
        {"one form page", 1, 3, false, 2, 2},
        {"no request", 2, 1, false, 2, 0},
        {"instruction page already first", 1, 2, true, 2, 2},
        {"instruction page alone", 0, 2, true, 1, 0},
        {"button below a parent field", 2, 2, false, 3, 2, true},
        {"no request below a parent field", 2, 1, false, 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document =
            QBPDFDocument::initWithData(formWithSubmitButton(c.formPages, c.buttonFlags, c.instructionPageFirst, c.belowParent));
        ASSERT_TRUE(document);
        const QByteArray saved = document->dataRepresentationForUpdatedDocument();
        expectCleanFile(saved);
        const auto written = QBPDFDocument::initWithData(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->pageCount(), quint64(c.pagesAfter));
        EXPECT_EQ(openActionPage(written), c.openAt);
        EXPECT_EQ(instructionPages(written), (c.buttonFlags & 2) ? 1 : 0);
        // The page stays in the saved document's own list.
        EXPECT_EQ(document->pageCount(), quint64(c.pagesAfter));
        if (c.formPages > 0) {
            // Saving must leave the request bits in place, since a later save reads them again.
            // The row without form pages is left out of this check.
            EXPECT_EQ(folvexFlags(submitButton(written)->annotDict()), qint64(c.buttonFlags));
        }
    }
}

TEST(SubmitInstructionPage, ShowsTheInstructionsAndStaysOneThroughFurtherSaves)
{
    const auto document = QBPDFDocument::initWithData(formWithSubmitButton(2, 2));
    ASSERT_TRUE(document);
    const QByteArray first = document->dataRepresentationForUpdatedDocument();
    // Limits the extraction to page 1, so the expected words have to come from the inserted page
    // and not from a form page.
    if (const auto text = runTool(u"pdftotext"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"{in}"_s, u"-"_s}, first)) {
        EXPECT_TRUE(text->output.contains(kInstructionTitle)) << text->output.constData();
        EXPECT_TRUE(text->output.contains("Submit button")) << text->output.constData();
    }
    // The second save starts from the document that already holds the inserted page, the third
    // from a reopened copy of the first save. Both must recognise the page: the count stays at 2 +
    // 1 = 3 rather than growing to 4.
    const QByteArray second = document->dataRepresentationForUpdatedDocument();
    const auto reopened = QBPDFDocument::initWithData(first);
    ASSERT_TRUE(reopened);
    const QByteArray third = reopened->dataRepresentationForUpdatedDocument();
    for (const QByteArray &saved : {second, third}) {
        expectCleanFile(saved);
        const auto written = QBPDFDocument::initWithData(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->pageCount(), 3u);
        EXPECT_EQ(instructionPages(written), 1);
        // Compares the whole value, so the first page must carry this flag and no other.
        EXPECT_EQ(folvexFlags(written->pages().first()->pageDictionary()), qbpdf::SubmitInstructionPage::kInstructionPageFlag);
        EXPECT_EQ(openActionPage(written), 2u);
    }
}

TEST(SubmitInstructionPage, RemovedByTheUserIsNotPutBackAndTheButtonsStopAsking)
{
    for (const bool openedWithIt : {true, false}) {
        SCOPED_TRACE(openedWithIt ? "opened with the page" : "page put in by an earlier save");
        // Flags 6 ask for both the page and the identity fields. With openedWithIt the file has
        // the marked page from the start; without it, the save below has to insert it.
        const auto document = QBPDFDocument::initWithData(formWithSubmitButton(2, 6, openedWithIt));
        ASSERT_TRUE(document);
        EXPECT_EQ(document->hadFormSubmitInstructionsOnOpen(), openedWithIt);
        // The returned bytes are dropped on purpose: the call is made for its side effect of
        // putting the page into this document's own list.
        if (!openedWithIt)
            document->dataRepresentationForUpdatedDocument();
        // Has to hold before the removal, as otherwise index 0 would be a form page and the later
        // counts would mislead.
        ASSERT_EQ(instructionPages(document), 1);
        ASSERT_TRUE(document->removePageAtIndex(0));
        const QByteArray saved = document->dataRepresentationForUpdatedDocument();
        expectCleanFile(saved);
        const auto written = QBPDFDocument::initWithData(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->pageCount(), 2u);
        EXPECT_EQ(instructionPages(written), 0);
        // No form page is skipped: an earlier save's open action goes to what is page 1 now.
        EXPECT_LE(openActionPage(written), 1u);
        // Removing the page withdraws the request: 6 without bit 2 leaves 4, so the identity
        // fields are still asked for.
        EXPECT_EQ(folvexFlags(submitButton(written)->annotDict()), 4) << "bit 2 cleared, the others kept";
    }
}

TEST(SubmitInstructionPage, AMissingOrUnreadableResourceLeavesThePageOutAndTheSaveGoesOn)
{
    // Declared outside the loop because the temporary file is deleted with its object, and the
    // second case needs it on disk.
    QTemporaryFile garbage;
    ASSERT_TRUE(garbage.open());
    garbage.write("this is no PDF");
    // Without the flush the text could still sit in the write buffer when the save opens the file
    // by name.
    garbage.flush();
    const struct {
        QString path;
        QString line;
    } cases[] = {
        {u"/nonexistent/submitinfo.pdf"_s, u"Form-submit instruction page /nonexistent/submitinfo.pdf is missing; saving without it"_s},
        {garbage.fileName(), u"Form-submit instruction page %1 is unreadable; saving without it"_s.arg(garbage.fileName())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Lives for one round, so the path is reset before the next case sets its own.
        const ResourcePointedAt pointed(c.path);
        LogCapture log;
        const auto document = QBPDFDocument::initWithData(formWithSubmitButton(2, 2));
        ASSERT_TRUE(document);
        const QByteArray saved = document->dataRepresentationForUpdatedDocument();
        EXPECT_TRUE(log.contains(c.line)) << log.lines().join(u'\n').toStdString();
        expectCleanFile(saved);
        const auto written = QBPDFDocument::initWithData(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->pageCount(), 2u);
        EXPECT_EQ(instructionPages(written), 0);
        EXPECT_EQ(openActionPage(written), 0u) << "no page to skip";
    }
}

TEST(SubmitInstructionPage, IdentityFieldsAreAddedOnceWithTheEditionsNames)
{
    for (const bool annotationsRead : {false, true}) {
        SCOPED_TRACE(annotationsRead ? "page annotations read" : "page annotations not read");
        const auto document = QBPDFDocument::initWithData(formWithSubmitButton(1, 4));
        ASSERT_TRUE(document);
        // Called just to have the page's annotations read before the save adds its widgets. The
        // added fields must come out the same whether or not that list already exists.
        if (annotationsRead)
            document->pages().first()->annotationImprints();
        const QByteArray first = document->dataRepresentationForUpdatedDocument();
        // The fields there are updated, not added again.
        document->setDocumentAttributes({{u"Title"_s, u"Claim 2"_s}});
        const QByteArray second = document->dataRepresentationForUpdatedDocument();
        // The first bytes were written before the title changed, so this copy must still carry
        // "Travel claim", while the second save of the live document shows "Claim 2".
        const QByteArray reopenedAndSaved = QBPDFDocument::initWithData(first)->dataRepresentationForUpdatedDocument();
        for (const auto &[saved, title] : {std::pair{first, u"Travel claim"_s}, std::pair{second, u"Claim 2"_s},
                                           std::pair{reopenedAndSaved, u"Travel claim"_s}}) {
            expectCleanFile(saved);
            const auto written = QBPDFDocument::initWithData(saved);
            ASSERT_TRUE(written);
            const QMap<QString, QString> fields = formFields(written);
            const QStringList expected = {u"com.folvex.docID"_s, u"com.folvex.docTitle"_s, u"send"_s};
            // QMap returns its keys in ascending order, so the expected list has to be written
            // sorted.
            EXPECT_EQ(fields.keys(), expected);
            // The submit button and the two identity fields: a save that added the fields again
            // would give 5 widgets, though the map above would look the same.
            EXPECT_EQ(written->allWidgets().size(), 3);
            const auto form = written->rootObject()->dictionaryFor(u"AcroForm"_s);
            EXPECT_EQ(namesInForm(form->arrayFor(u"Fields"_s)->arrayValue()), expected);
            // The top level holds "com" and "send"; both identity fields hang below "com".
            EXPECT_EQ(form->arrayFor(u"Fields"_s)->count(), 2) << "the two share one parent \"com\"";
            // The value is the trailer's /ID written as hex digits. Both ID strings in the test
            // file are equal, so this doesn't show which of them is used.
            EXPECT_EQ(fields.value(u"com.folvex.docID"_s), u"00112233445566778899AABBCCDDEEFF"_s);
            EXPECT_EQ(fields.value(u"com.folvex.docTitle"_s), title);
            // Flags 4 lack bit 2, so the identity fields arrive without an instruction page.
            EXPECT_EQ(written->pageCount(), 1u);
            // Hidden widgets on page 1.
            int hidden = 0;
            for (const auto &annotation : written->pages().first()->annotationImprints())
                hidden += annotation->isHidden() ? 1 : 0;
            // The two identity widgets are hidden, while the submit button on the same page must
            // stay visible.
            EXPECT_EQ(hidden, 2);
        }
    }
}

TEST(SubmitInstructionPage, EditionsNameTheirFieldsAndInstructionPage)
{
    const qbpdf::EditionNames partner = qbpdf::editionNames(true);
    const qbpdf::EditionNames plain = qbpdf::editionNames(false);
    EXPECT_EQ(partner.documentIDField, u"com.tavrel.docID"_s);
    EXPECT_EQ(partner.documentTitleField, u"com.tavrel.docTitle"_s);
    EXPECT_EQ(partner.instructionPageResource, u"submitinfo-tavrel"_s);
    EXPECT_EQ(plain.documentIDField, u"com.folvex.docID"_s);
    EXPECT_EQ(plain.documentTitleField, u"com.folvex.docTitle"_s);
    EXPECT_EQ(plain.instructionPageResource, u"submitinfo"_s);
    // The test program is no partner edition; both resources are in the engine.
    EXPECT_FALSE(QBPDFIsKRWDL());
    EXPECT_EQ(QBPDFGetAppDocID(), u"com.folvex.docID"_s);
    for (const QString &resource : {partner.instructionPageResource, plain.instructionPageResource}) {
        const QUrl url = QBPDFURLForBundleResource(resource, u"pdf"_s);
        ASSERT_TRUE(url.isValid()) << resource.toStdString();
        // QFile takes resource paths in the form ":/name", so the URL's path gets a colon in front
        // instead of its scheme.
        QFile file(u":"_s + url.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto page = QBPDFDocument::initWithData(file.readAll());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageCount(), 1u);
    }
}
