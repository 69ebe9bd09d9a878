/*
 * Adds form widgets to small PDFs built in memory, saves them, and checks the field tree in the
 * written bytes: a dotted name becomes a chain of parent fields, and widgets of one name share one
 * field. Widgets go in through addAnnotationToPage and bytes come out of
 * dataRepresentationForUpdatedDocument, so what is judged is a newly read document, not the one
 * that was edited. The tree is compared as text from treeOf, in file order, while names are
 * compared as sorted lists. Where qpdf can be run it reads the same bytes as a second opinion;
 * otherwise those checks are skipped without failing.
 */
#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// `pages` pages, the first listing `annots`, and a form whose fields are 30 and 32.
PdfBuilder formPages(int pages, const QByteArray &annots)
{
    PdfBuilder pdf = PdfBuilder::withPages(pages);
    // This replaces the builder's catalog, so callers must define objects 30 and 32 themselves
    // before building.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ 30 0 R 32 0 R ] >> >>");
    // Object 4 is the first page. It is written again in full, because the new body replaces the
    // old one, and so has to name its parent and contents once more.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 5 0 R /Annots " + annots + " >>");
    return pdf;
}

// A page with a parent field "p" (carrying "DA") over a text field "old" and a parent "r" of a
// text field "s", and a text field whose own name is "x.y".
QByteArray formFile()
{
    // Only the widgets are listed here. Objects 30 and 33 are fields without a widget, reachable
    // through the form alone.
    PdfBuilder pdf = formPages(1, "[ 31 0 R 32 0 R 34 0 R ]");
    pdf.set(30, "<< /T (p) /DA (/Helv 9 Tf 0 g) /Kids [ 31 0 R 33 0 R ] >>");
    pdf.set(33, "<< /T (r) /Parent 30 0 R /Kids [ 34 0 R ] >>");
    pdf.set(34, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (s) /Parent 33 0 R /Rect [ 50 150 150 170 ] >>");
    pdf.set(31, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (old) /Parent 30 0 R /Rect [ 50 50 150 70 ] >>");
    // The period is part of this field's own name, so "x.y" is one top-level field and there is no
    // parent "x" to go below.
    pdf.set(32, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (x.y) /Rect [ 50 100 150 120 ] >>");
    return pdf.build();
}

// New text fields on page 1, as the application adds them.
void addTextFields(const std::shared_ptr<QBPDFDocument> &document, const QStringList &names)
{
    const auto page = document->pages().first();
    page->processAnnotations();
    double y = 200;
    for (const QString &name : names) {
        const auto widget = QBPDFAnnotationWidgetText::init();
        // y grows before it is used: the first widget lies at 230, the next at 260. With a height
        // of 20 they do not overlap, and they stay clear of the file's own widgets, which end at
        // 170.
        widget->setLocation(QPointF(50, y += 30));
        widget->setSize(QSizeF(100, 20));
        widget->setFieldName(name);
        qbpdf::addAnnotationToPage(widget, page);
    }
}

// The form's field tree as "T(kid,kid) T …" from its "Fields"; each kid names its parent.
QString treeOf(const QBPDFArrayList &fields, const std::shared_ptr<QBPDFObjectDictionary> &parent = nullptr)
{
    QStringList parts;
    for (const QBPDFObjectPtr &entry : fields) {
        const auto field = entry->resolvedDictionary();
        // The parents are compared as pointers, so a kid must lead back to the very object the
        // walk came from, not to an equal copy. At the top level the expected parent is null, and
        // a "Parent" entry there fails.
        const QBPDFObjectPtr up = field->object(u"Parent"_s);
        EXPECT_EQ(up ? up->resolvedObject() : nullptr, parent);
        const auto kids = field->arrayFor(u"Kids"_s);
        const QString name = QBPDFStringValueOf(field->object(u"T"_s));
        // The inner call joins its parts with spaces, which become commas here: kids "x y" of "b"
        // give "b(x,y)". Names must therefore hold no spaces. A widget without a "T" adds an empty
        // part, so one such kid shows as "b()" and two as "b(,)".
        parts.append(kids ? name + u'(' + treeOf(kids->arrayValue(), field).replace(u' ', u',') + u')' : name);
    }
    return parts.join(u' ');
}

std::shared_ptr<QBPDFObjectDictionary> formOf(const std::shared_ptr<QBPDFDocument> &document)
{
    return document->rootObject()->dictionaryFor(u"AcroForm"_s);
}

// The list has one name per widget, not per field, so a name shared by two widgets appears twice.
// Sorting makes it independent of the order of pages and annotations.
QStringList readNames(const std::shared_ptr<QBPDFDocument> &document)
{
    QStringList names;
    for (const auto &widget : document->allWidgets())
        names.append(std::static_pointer_cast<QBPDFAnnotationWidget>(widget)->fieldName());
    names.sort();
    return names;
}

// The full names qpdf reads, sorted; none without qpdf.
std::optional<QStringList> qpdfNames(const QByteArray &pdf, const QString &password = {})
{
    const auto json = runTool(u"qpdf"_s, {u"--password="_s + password, u"--json"_s, u"--json-key=acroform"_s, u"{in}"_s}, pdf);
    // No value means that there was nothing to compare, which callers skip. An empty list would be
    // a real answer and fail the comparison.
    if (!json)
        return std::nullopt;
    // Parsing starts at the first brace, so text printed ahead of the JSON does no harm. Output
    // without JSON ends as an empty list.
    const QJsonArray fields = QJsonDocument::fromJson(json->output.mid(json->output.indexOf('{')))
                                  .object().value(u"acroform"_s).toObject().value(u"fields"_s).toArray();
    QStringList names;
    for (const QJsonValue &field : fields)
        names.append(field.toObject().value(u"fullname"_s).toString());
    names.sort();
    return names;
}

// qpdf exits with 0 only if it found neither errors nor warnings, so a mere warning fails the test
// too, with the tool's output as the message.
void expectCheckedClean(const QByteArray &pdf)
{
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, pdf)) {
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
    }
}

// The document saved, saved again, and saved after reopening the first save, each read back:
// checked clean, with the widgets' full names (as we and qpdf read them) and the field tree.
QList<std::shared_ptr<QBPDFDocument>> savedTwiceAndAfterReopening(const std::shared_ptr<QBPDFDocument> &document,
                                                                  const QStringList &expectedNames, const QString &tree)
{
    // The second save shows that saving does not add the parents again to the document in memory;
    // the third shows that parents read from a file are found and reused.
    const QByteArray first = document->dataRepresentationForUpdatedDocument();
    const QByteArray again = document->dataRepresentationForUpdatedDocument();
    const QByteArray reopenedAndSaved = QBPDFDocument::initWithData(first)->dataRepresentationForUpdatedDocument();
    QList<std::shared_ptr<QBPDFDocument>> read;
    for (const QByteArray &saved : {first, again, reopenedAndSaved}) {
        expectCheckedClean(saved);
        const auto written = QBPDFDocument::initWithData(saved);
        EXPECT_TRUE(written);
        // A function that returns a value cannot use ASSERT_TRUE, so the failure is recorded and
        // the file left out. Callers then loop over readable documents only.
        if (!written)
            continue;
        EXPECT_EQ(readNames(written).join(u' ').toStdString(), expectedNames.join(u' ').toStdString());
        if (const auto names = qpdfNames(saved)) {
            EXPECT_EQ(names->join(u' ').toStdString(), expectedNames.join(u' ').toStdString());
        }
        EXPECT_EQ(treeOf(formOf(written)->arrayFor(u"Fields"_s)->arrayValue()).toStdString(), tree.toStdString());
        read.append(written);
    }
    return read;
}

}

TEST(DottedFieldNames, NewFieldsGoBelowTheParentsTheirNamesCallForOnceAcrossSaves)
{
    // New top-level fields follow the form's own "p" and "x.y", and new kids follow existing ones.
    // For "p.q" and "p.r.t", "p" is found and gains "q" at its end, and "r" is found below it and
    // gains "t": "p(old,r(s,t),q)".
    const struct {
        QStringList added;
        QString tree;
    } cases[] = {
        {{u"a.b.c"_s}, u"p(old,r(s)) x.y a(b(c))"_s},
        {{u"a.b.x"_s, u"a.b.y"_s}, u"p(old,r(s)) x.y a(b(x,y))"_s},
        {{u"p.q"_s, u"p.r.t"_s}, u"p(old,r(s,t),q) x.y"_s},
        {{u"plain"_s}, u"p(old,r(s)) x.y plain"_s},
        // Below a field of widgets, or with an empty part, the name stays whole.
        {{u"p.old.z"_s, u"x.y.z"_s, u"e..f"_s}, u"p(old,r(s)) x.y p.old.z x.y.z e..f"_s},
        // Named like a field that is its widget: the field moves up into a field of its own.
        {{u"p.old"_s, u"x.y"_s}, u"p(old(,),r(s)) x.y(,)"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tree.toStdString());
        // Adding widgets changes the document, so each case starts from a new one.
        const auto document = QBPDFDocument::initWithData(formFile());
        ASSERT_TRUE(document);
        addTextFields(document, c.added);
        // The file's three widgets keep their names beside the added ones. In the last case
        // "p.old" and "x.y" are therefore expected twice, once for the old widget and once for the
        // new.
        QStringList expectedNames = c.added + QStringList{u"p.old"_s, u"p.r.s"_s, u"x.y"_s};
        expectedNames.sort();

        for (const auto &written : savedTwiceAndAfterReopening(document, expectedNames, c.tree)) {
            // "p" is the first entry of "Fields" and has to stay there, since it is fetched by
            // index.
            const auto parent = formOf(written)->arrayFor(u"Fields"_s)->object(0)->resolvedDictionary();
            EXPECT_EQ(QBPDFStringValueOf(parent->object(u"DA"_s)), u"/Helv 9 Tf 0 g"_s) << "the parent keeps its entries";
        }
    }
}

TEST(DottedFieldNames, PartNamesOfAnEncryptedFileAreEncryptedWithIt)
{
    const auto document = QBPDFDocument::initWithData(formFile());
    ASSERT_TRUE(document);
    // Encryption is set before the widgets are added, so the parents' names "a" and "b" come from
    // the save itself. Written unencrypted, they would be garbled by the decryption on reading.
    document->setUserPassword(u"u"_s, u"o"_s, QBPDFDocument::kAllPermissions, QBPDFEncryptionTypeAES256Rev6, true);
    addTextFields(document, {u"a.b.c"_s, u"p.q"_s});
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    const auto written = QBPDFDocument::initWithData(saved);
    ASSERT_TRUE(written);
    ASSERT_TRUE(written->unlockWithPassword(u"u"_s));
    // This text is written out in sorted order, as both readers return sorted names.
    const QString expected = u"a.b.c p.old p.q p.r.s x.y"_s;
    EXPECT_EQ(readNames(written).join(u' ').toStdString(), expected.toStdString());
    if (const auto names = qpdfNames(saved, u"u"_s)) {
        EXPECT_EQ(names->join(u' ').toStdString(), expected.toStdString());
    }
}

TEST(DottedFieldNames, AFileWithoutAFormGetsOneListingTheTopMostParent)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(1).build());
    ASSERT_TRUE(document);
    addTextFields(document, {u"a.b"_s});
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    expectCheckedClean(saved);
    const auto written = QBPDFDocument::initWithData(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(readNames(written).join(u' ').toStdString(), "a.b");
    // If "b" were listed in "Fields" beside its parent, the tree would read "a(b) b".
    EXPECT_EQ(treeOf(formOf(written)->arrayFor(u"Fields"_s)->arrayValue()).toStdString(), "a(b)");
}

namespace {

// Two pages; a text field "f" over one widget on page 1 and a text widget "m" that is its own
// field (merged).
QByteArray sharedNamesFile()
{
    PdfBuilder pdf = formPages(2, "[ 31 0 R 32 0 R ]");
    // The name, type and value are on the field alone, and widget 31 gets them through its parent.
    // Object 32 holds both roles in one dictionary, so the untouched file reads "f() m".
    pdf.set(30, "<< /FT /Tx /T (f) /V (fv) /Kids [ 31 0 R ] >>");
    pdf.set(31, "<< /Type /Annot /Subtype /Widget /Parent 30 0 R /Rect [ 50 50 150 70 ] >>");
    pdf.set(32, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (m) /V (mv) /Rect [ 50 100 150 120 ] >>");
    return pdf.build();
}

// The page is an index from 0. The export value is used for check boxes and radio buttons and
// ignored for text.
struct NewWidget
{
    char kind; // 't'ext, 'c'heck box, 'r'adio button
    QString name;
    int page = 0;
    QString exportValue = {};
};

void addWidgets(const std::shared_ptr<QBPDFDocument> &document, const QList<NewWidget> &widgets)
{
    // One y runs through the whole list, even across pages, so widgets put on the same page never
    // overlap.
    double y = 200;
    for (const NewWidget &added : widgets) {
        const auto page = document->pages().at(added.page);
        page->processAnnotations();
        const QRectF frame(50, y += 30, 20, 20);
        std::shared_ptr<QBPDFAnnotationWidget> widget;
        if (added.kind == 't') {
            widget = QBPDFAnnotationWidgetText::init();
            widget->setLocation(frame.topLeft());
            widget->setSize(frame.size());
            widget->setFieldName(added.name);
        } else if (added.kind == 'c') {
            widget = QBPDFAnnotationWidgetButton::initCheckbox(added.name, frame, added.exportValue, page, true);
        } else {
            widget = QBPDFAnnotationWidgetButton::initRadio(added.name, frame, added.exportValue, page);
            // The radio button exporting "B" is the one switched on; the test then expects "B" as
            // the value of the shared field.
            if (added.exportValue == u"B"_s)
                widget->setValue(QBPDFMakeName(u"B"_s));
        }
        qbpdf::addAnnotationToPage(widget, page);
    }
}

// Widgets below a field object carry none of its entries.
void expectKidsWithoutFieldEntries(const QBPDFArrayList &fields)
{
    for (const QBPDFObjectPtr &entry : fields) {
        const auto field = entry->resolvedDictionary();
        const auto kids = field->arrayFor(u"Kids"_s);
        if (kids)
            expectKidsWithoutFieldEntries(kids->arrayValue());
        // Top-level fields and parents that are no widgets may carry these entries and are passed
        // over. So would a lone text widget below a dotted parent, being its own field, yet it
        // would fail here: use this check only on trees without one.
        if (!field->object(u"Parent"_s) || QBPDFStringValueOf(field->object(u"Subtype"_s)) != u"Widget"_s)
            continue;
        for (const QString &key : {u"T"_s, u"FT"_s, u"V"_s, u"Ff"_s})
            EXPECT_FALSE(field->object(key)) << key.toStdString();
    }
}

}

TEST(NewWidgetFields, WidgetsOfOneNameShareOneFieldAndOnlyALoneTextWidgetIsItsOwnField)
{
    // Empty parentheses mark a field with one nameless widget below it: a lone check box gives
    // "c()", while a lone text widget is its own field and gives "t". Adding a second "m" splits
    // the merged one into a field over two widgets, "m(,)", and its value "mv" must move up with
    // it.
    const struct {
        QList<NewWidget> added;
        QString tree;
        QString value = {}; // of the field the new widgets share
    } cases[] = {
        {{{'t', u"a.b"_s, 0}, {'t', u"a.b"_s, 1}}, u"f() m a(b(,))"_s},
        {{{'t', u"n"_s}, {'t', u"n"_s}, {'t', u"n"_s, 1}}, u"f() m n(,,)"_s},
        {{{'t', u"t"_s}}, u"f() m t"_s},
        {{{'c', u"c"_s, 0, u"Yes"_s}}, u"f() m c()"_s},
        {{{'r', u"r"_s, 0, u"A"_s}, {'r', u"r"_s, 1, u"B"_s}}, u"f() m r(,)"_s, u"B"_s},
        // Named like a field of the form: below it; one that was its own widget's makes room.
        {{{'t', u"f"_s}}, u"f(,) m"_s, u"fv"_s},
        {{{'t', u"m"_s, 1}}, u"f() m(,)"_s, u"mv"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tree.toStdString());
        const auto document = QBPDFDocument::initWithData(sharedNamesFile());
        ASSERT_TRUE(document);
        addWidgets(document, c.added);
        QStringList expectedNames{u"f"_s, u"m"_s};
        for (const NewWidget &added : c.added)
            expectedNames.append(added.name);
        expectedNames.sort();

        for (const auto &written : savedTwiceAndAfterReopening(document, expectedNames, c.tree)) {
            expectKidsWithoutFieldEntries(formOf(written)->arrayFor(u"Fields"_s)->arrayValue());
            if (!c.value.isEmpty()) {
                // The last widget is taken to be an added one, so a case with a value must put its
                // new widget after the others in page order. As that widget has no "V" of its own,
                // the value it reports comes from the shared field.
                const auto shared = std::static_pointer_cast<QBPDFAnnotationWidget>(written->allWidgets().last());
                EXPECT_EQ(shared->valueTexts(), QStringList{c.value});
            }
        }
    }
}
