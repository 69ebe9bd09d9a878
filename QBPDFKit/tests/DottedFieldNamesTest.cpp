#include <QBPDFKit/annotations/AnnotationPlacement.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page with a parent field "p" (carrying "DA") over a text field "old" and a parent "r" of a
// text field "s", and a text field whose own name is "x.y".
QByteArray formFile()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [ 30 0 R 32 0 R ] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 5 0 R /Annots [ 31 0 R 32 0 R 34 0 R ] >>");
    pdf.set(30, "<< /T (p) /DA (/Helv 9 Tf 0 g) /Kids [ 31 0 R 33 0 R ] >>");
    pdf.set(33, "<< /T (r) /Parent 30 0 R /Kids [ 34 0 R ] >>");
    pdf.set(34, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (s) /Parent 33 0 R /Rect [ 50 150 150 170 ] >>");
    pdf.set(31, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (old) /Parent 30 0 R /Rect [ 50 50 150 70 ] >>");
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
        const QBPDFObjectPtr up = field->object(u"Parent"_s);
        EXPECT_EQ(up ? up->resolvedObject() : nullptr, parent);
        const auto kids = field->arrayFor(u"Kids"_s);
        const QString name = QBPDFStringValueOf(field->object(u"T"_s));
        parts.append(kids ? name + u'(' + treeOf(kids->arrayValue(), field).replace(u' ', u',') + u')' : name);
    }
    return parts.join(u' ');
}

std::shared_ptr<QBPDFObjectDictionary> formOf(const std::shared_ptr<QBPDFDocument> &document)
{
    return document->rootObject()->dictionaryFor(u"AcroForm"_s);
}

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
    if (!json)
        return std::nullopt;
    const QJsonArray fields = QJsonDocument::fromJson(json->output.mid(json->output.indexOf('{')))
                                  .object().value(u"acroform"_s).toObject().value(u"fields"_s).toArray();
    QStringList names;
    for (const QJsonValue &field : fields)
        names.append(field.toObject().value(u"fullname"_s).toString());
    names.sort();
    return names;
}

void expectCheckedClean(const QByteArray &pdf)
{
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, pdf))
        EXPECT_EQ(check->exitCode, 0) << check->output.constData();
}

}

TEST(DottedFieldNames, NewFieldsGoBelowTheParentsTheirNamesCallForOnceAcrossSaves)
{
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tree.toStdString());
        const auto document = QBPDFDocument::initWithData(formFile());
        ASSERT_TRUE(document);
        addTextFields(document, c.added);
        QStringList expectedNames = c.added + QStringList{u"p.old"_s, u"p.r.s"_s, u"x.y"_s};
        expectedNames.sort();

        const QByteArray first = document->dataRepresentationForUpdatedDocument();
        const QByteArray again = document->dataRepresentationForUpdatedDocument();
        const QByteArray reopenedAndSaved = QBPDFDocument::initWithData(first)->dataRepresentationForUpdatedDocument();
        for (const QByteArray &saved : {first, again, reopenedAndSaved}) {
            expectCheckedClean(saved);
            const auto written = QBPDFDocument::initWithData(saved);
            ASSERT_TRUE(written);
            EXPECT_EQ(readNames(written).join(u' ').toStdString(), expectedNames.join(u' ').toStdString());
            if (const auto names = qpdfNames(saved))
                EXPECT_EQ(names->join(u' ').toStdString(), expectedNames.join(u' ').toStdString());
            const auto form = formOf(written);
            EXPECT_EQ(treeOf(form->arrayFor(u"Fields"_s)->arrayValue()).toStdString(), c.tree.toStdString());
            const auto parent = form->arrayFor(u"Fields"_s)->object(0)->resolvedDictionary();
            EXPECT_EQ(QBPDFStringValueOf(parent->object(u"DA"_s)), u"/Helv 9 Tf 0 g"_s) << "the parent keeps its entries";
        }
    }
}

TEST(DottedFieldNames, PartNamesOfAnEncryptedFileAreEncryptedWithIt)
{
    const auto document = QBPDFDocument::initWithData(formFile());
    ASSERT_TRUE(document);
    document->setUserPassword(u"u"_s, u"o"_s, QBPDFDocument::kAllPermissions, QBPDFEncryptionTypeAES256Rev6, true);
    addTextFields(document, {u"a.b.c"_s, u"p.q"_s});
    const QByteArray saved = document->dataRepresentationForUpdatedDocument();
    const auto written = QBPDFDocument::initWithData(saved);
    ASSERT_TRUE(written);
    ASSERT_TRUE(written->unlockWithPassword(u"u"_s));
    const QString expected = u"a.b.c p.old p.q p.r.s x.y"_s;
    EXPECT_EQ(readNames(written).join(u' ').toStdString(), expected.toStdString());
    if (const auto names = qpdfNames(saved, u"u"_s))
        EXPECT_EQ(names->join(u' ').toStdString(), expected.toStdString());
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
    EXPECT_EQ(treeOf(formOf(written)->arrayFor(u"Fields"_s)->arrayValue()).toStdString(), "a(b)");
}
