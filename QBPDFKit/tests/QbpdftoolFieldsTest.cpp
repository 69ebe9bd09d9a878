/*
 * Checks how qbpdftool lists, fills and assembles form fields, mostly by comparing it with what
 * qpdf reads from the same bytes. Both sides are brought to sorted lines such as "Tx name =
 * Hello": fieldLines takes them from the tool's output, expectedLines makes them from the JSON
 * array that qpdfFields extracts. The hand-built forms are filled or assembled and the written
 * file is read back, in one test also through QBPDFDocument. Where qpdf gives no result, the test
 * is skipped from that point on, so checks placed before it still count.
 */
#include "support/TestCorpus.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// qpdf's text of a value: "u:text" strings, "/Name" names as written.
QString qpdfValueText(const QJsonValue &value)
{
    // A JSON value that is no string gives a null text here and falls through to the null result,
    // which expectedLines takes as no value. An empty PDF string, "u:", gives an empty text that
    // is not null and so still counts as a value.
    const QString text = value.toString();
    if (text.startsWith(u"u:"_s))
        return text.mid(2);
    return text.startsWith(u'/') ? text.mid(1) : QString();
}

// The backslash must be replaced first: done last, it would double the backslashes that the
// line-break replacements insert. A line break becomes a backslash and an n, while a backslash
// already in the text becomes two, so the two stay distinct.
QString oneLine(QString text)
{
    return text.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
}

// No value means that qpdf could not be run; an empty array means that it ran but no fields were
// found in its output. The exit code is not looked at, since qpdf also returns a nonzero one for
// mere warnings.
std::optional<QJsonArray> qpdfFields(const QByteArray &pdf)
{
    const auto run = runTool(u"qpdf"_s, {u"--json"_s, u"--json-key=acroform"_s, u"{in}"_s}, pdf);
    if (!run)
        return std::nullopt;
    // qpdf's warnings about a damaged file come before and after the JSON.
    const qsizetype start = run->output.indexOf('{');
    // The slice includes both braces, hence the + 1: with the first at 10 and the last at 50 it
    // takes 41 bytes from 10.
    const QByteArray json = run->output.mid(start, run->output.lastIndexOf('}') + 1 - start);
    return QJsonDocument::fromJson(json).object().value(u"acroform"_s).toObject().value(u"fields"_s).toArray();
}

// The lines qbpdftool fields should print, sorted.
QStringList expectedLines(const QJsonArray &fields)
{
    QStringList lines;
    for (const QJsonValue &entry : fields) {
        const QJsonObject field = entry.toObject();
        QStringList values;
        const QJsonValue value = field.value(u"value"_s);
        // A single value is wrapped in an array so that it takes the same path as the several
        // values of a multiple choice.
        for (const QJsonValue &element : value.isArray() ? value.toArray() : QJsonArray{value})
            if (const QString text = qpdfValueText(element); !text.isNull())
                values.append(text);
        // The type loses its leading slash, so /Ch with the values Pear and Plum gives "Ch fruit =
        // Pear,Plum". Passing the three texts in one arg call matters: chained calls would also
        // replace a %2 or %3 that occurs inside a field's name.
        const QString line = u"%1 %2 = %3"_s.arg(field.value(u"fieldtype"_s).toString().mid(1),
                                                 field.value(u"fullname"_s).toString(),
                                                 values.isEmpty() ? u"-"_s : oneLine(values.join(u',')));
        // qpdf reports a field once for each of its widgets, so repeats are dropped. Different
        // fields with the same type, name and value also become one line here, whereas fieldLines
        // keeps repeats; unnamed fields in a test therefore need distinct values.
        if (!lines.contains(line))
            lines.append(line);
    }
    lines.sort();
    return lines;
}

// A failed run gives a single line starting with "failed: ", so the caller's list comparison fails
// and shows the tool's message.
QStringList fieldLines(const QByteArray &pdf)
{
    const auto run = runQbpdftool({u"fields"_s, u"{in}"_s}, pdf);
    if (!run || run->exitCode != 0)
        return {u"failed: "_s + QString::fromUtf8(run ? run->output : QByteArray())};
    QStringList lines = QString::fromUtf8(run->output).split(u'\n', Qt::SkipEmptyParts);
    // Log lines share the output with the fields, and the separator tells them apart. This relies
    // on line breaks in values being escaped, or the rest of a value would be lost.
    lines.removeIf([](const QString &line) { return !line.contains(u" = "_s); });
    lines.sort();
    return lines;
}

// A form of a text field, a check box and a multiple-choice list box.
QByteArray formPdf()
{
    // Objects 1 and 4 are set again to add the form and the annotations; their references to 2 and
    // 5 still lead to the page tree and content that withPages made.
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 21 0 R 22 0 R] "
               "/DA (/Helv 0 Tf 0 g) >> >>");
    // Each of the three objects is a field and its own widget in one, so it appears both in the
    // form's /Fields and in the page's /Annots.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R 21 0 R 22 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [50 700 250 720] /P 4 0 R /F 4 >>");
    // The keys under /N name the states the box can take, Yes and Off; a fill with another state
    // is refused.
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /V /Off /AS /Off /Rect [50 650 70 670] /P 4 0 R "
                "/F 4 /AP << /N << /Yes 23 0 R /Off 24 0 R >> >> >>");
    // 2097152 is 2 to the 21st, the multiple-selection flag. The first option is a pair of export
    // value "a" and shown text "Apple"; the other two use one text for both.
    pdf.set(22, "<< /Type /Annot /Subtype /Widget /FT /Ch /T (fruit) /Ff 2097152 /Rect [50 550 250 630] /P 4 0 R "
                "/F 4 /Opt [[(a) (Apple)] (Pear) (Plum)] >>");
    pdf.set(23, "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 21 >>\nstream\n0 0 20 20 re f 0 g\nendstream");
    pdf.set(24, "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream");
    return pdf.build();
}

} // namespace

TEST(QbpdftoolFields, AgreesWithQpdfOnRealForms)
{
    SKIP_WITHOUT_CORPUS();
    const QStringList files = {
        u"pdfcpu__pkg_samples_form_demoSinglePage_chineseSimple.pdf"_s,
        u"pdfcpu__pkg_samples_form_demoSinglePage_ukrainian.pdf"_s,
        u"pdfcpu__pkg_samples_form_demo_chineseTraditional.pdf"_s,
        u"pdfcpu__pkg_samples_form_demo_czech.pdf"_s,
        u"pdfcpu__pkg_samples_form_demo_japanese.pdf"_s,
        u"pdfcpu__pkg_samples_form_demo_korean.pdf"_s,
        u"pdfcpu__pkg_samples_form_demo_russian.pdf"_s,
        u"pdfcpu__pkg_samples_form_flow_createFormAndUpdatePageCJKUserFont.pdf"_s,
        u"pdfcpu__pkg_samples_form_multifill_csv_person_04.pdf"_s,
        u"pdfcpu__pkg_samples_form_multifill_csv_person_15.pdf"_s,
        u"pdfcpu__pkg_samples_form_reset_chineseSimple-reset.pdf"_s,
        u"pdfcpu__pkg_samples_signatures_adbe.x509.rsa_sha1_sample01.pdf"_s,
        u"pdfium__testing_resources_bug_487928.pdf"_s,
        u"pdfium__testing_resources_bug_572871.pdf"_s,
        u"pdfium__testing_resources_pixel_xfa_specific_static_password_field_rotate.pdf"_s,
        u"pdfjs__test_pdfs_annotation-choice-widget.pdf"_s,
        u"pdfjs__test_pdfs_bug854315.pdf"_s,
        u"pdfjs__test_pdfs_evaljs.pdf"_s,
        u"pdfjs__test_pdfs_issue12504.pdf"_s,
        u"pdfjs__test_pdfs_issue13003.pdf"_s,
        u"pdfjs__test_pdfs_issue15262.pdf"_s,
        u"pdfjs__test_pdfs_issue6127.pdf"_s,
        u"pdfminer__samples_nonfree_i1040nr.pdf"_s,
        u"pdfminer__samples_nonfree_kampo.pdf"_s,
        u"pikepdf__tests_resources_form_210966.pdf"_s,
        u"pikepdf__tests_resources_form_dd0293.pdf"_s,
        u"poppler__unittestcases_form_set_icon.pdf"_s,
        u"poppler__unittestcases_latex-hyperref-checkbox-issue-655.pdf"_s,
        u"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_coverage-anomalie_73dc0c19.pdf"_s,
        u"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_minimal-signed-tw_e495f948.pdf"_s,
        u"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_minimal-signed-twice-both-created.pdf"_s,
        u"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_pades-lta-dss-indirect-arrs-test.pdf"_s,
        u"pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_simple-acroform-states.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_digitally-signed.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_fields-two-pages.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_manual-appearances.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_minimal-signed-restricted.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_need-appearances-more.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_other-file-first.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_overlay-copy-annotations-p5.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_overlay-copy-annotations.pdf"_s,
        u"qpdf__qpdf_qtest_qpdf_test80a1.pdf"_s,
        u"verapdf__PDF_A-2b_6.1_File_structure_6.1.12_Permissions_veraPDF_test_suite_6-1-12-t02-fail-c.pdf"_s,
    };
    int compared = 0;
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(TestCorpus::filePath(name));
        // A file absent from the corpus is passed over; the count after the loop keeps the test
        // from passing when none was compared.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray pdf = file.readAll();
        const auto fields = qpdfFields(pdf);
        // The skip leaves the whole test, not just this file, since qpdf would be missing for the
        // others too.
        if (!fields)
            GTEST_SKIP() << "qpdf is not installed";
        EXPECT_EQ(fieldLines(pdf), expectedLines(*fields));
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(QbpdftoolFields, FillSavesValuesAndAppearances)
{
    // Naming fruit twice adds up to a selection of two options; the second assignment does not
    // replace the first.
    const auto run = runQbpdftool({u"fill"_s, u"{in}"_s, u"{out}"_s, u"name=Hello"_s, u"box=Yes"_s, u"fruit=Pear"_s,
                                   u"fruit=Plum"_s},
                                  formPdf());
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitCode, 0) << run->output.constData();
    const auto fields = qpdfFields(run->outputFile);
    if (!fields)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(fields->size(), 3);
    EXPECT_EQ(expectedLines(*fields), (QStringList{u"Btn box = Yes"_s, u"Ch fruit = Pear,Plum"_s, u"Tx name = Hello"_s}));
    const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, run->outputFile);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->exitCode, 0) << check->output.constData();

    // The listing shows values alone, so the written file is opened with the library to look at
    // the appearance, state and selection entries of each widget.
    const auto document = QBPDFDocument::initWithData(run->outputFile);
    ASSERT_TRUE(document);
    const auto widgets = document->allWidgets();
    // This must stop the test on a wrong count, because the widgets are indexed below in the
    // page's annotation order: name, box, fruit.
    ASSERT_EQ(widgets.size(), 3);
    for (const auto &widget : widgets)
        EXPECT_TRUE(widget->annotDict()->dictionaryFor(u"AP"_s)) << widget->annotDict()->directObject().constData();
    // A check box is drawn in the state that /AS names, so changing /V alone would leave it
    // looking unchecked.
    EXPECT_EQ(widgets[1]->annotDict()->nameFor(u"AS"_s)->stringValue(), u"Yes"_s);
    // /I holds positions in /Opt counted from 0: Apple is 0, Pear 1 and Plum 2. It has to agree
    // with the /V checked next.
    EXPECT_EQ(widgets[2]->annotDict()->object(u"I"_s)->directObject(), "[ 1 2 ]");
    EXPECT_EQ(widgets[2]->annotDict()->object(u"V"_s)->directObject(), "[ (Pear) (Plum) ]");
}

TEST(QbpdftoolFields, FillRefusesUnknownFieldsAndStates)
{
    // One case for each refusal: a field that does not exist, a state the check box has no
    // appearance for, and an option the list does not offer.
    for (const QString &assignment : {u"nothing=1"_s, u"box=Maybe"_s, u"fruit=Fig"_s}) {
        const auto run = runQbpdftool({u"fill"_s, u"{in}"_s, u"{out}"_s, assignment}, formPdf());
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, 1) << assignment.toStdString();
    }
}

// Fields of a later file named like fields already in the new document take free names, so that
// each stays a field of its own.
TEST(QbpdftoolFields, AssembleRenamesFieldsWhoseNamesAreTaken)
{
    QByteArray assembled;
    {
        // The same form is given twice, so each of its three field names clashes on the second
        // pass.
        const auto run = runQbpdftool({u"assemble"_s, u"{out}"_s, u"{in}"_s, u"{in}"_s}, formPdf());
        ASSERT_TRUE(run);
        ASSERT_EQ(run->exitCode, 0) << run->output.constData();
        assembled = run->outputFile;
    }
    // The first copy keeps its names and the second gets a 1 appended. The box shows Off because
    // its /V says so; the other fields have no /V and show a dash.
    EXPECT_EQ(fieldLines(assembled), (QStringList{u"Btn box = Off"_s, u"Btn box1 = Off"_s, u"Ch fruit = -"_s,
                                                  u"Ch fruit1 = -"_s, u"Tx name = -"_s, u"Tx name1 = -"_s}));
    const auto fields = qpdfFields(assembled);
    if (!fields)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(fields->size(), 6);
}

// A read-only field of any kind keeps its value: a list box as a text field.
TEST(QbpdftoolFields, FillRefusesReadOnlyFields)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 21 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R 21 0 R] >>");
    // Bit 1 of /Ff, the value 1, marks a field as read-only.
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Ff 1 /Rect [50 700 250 720] /P 4 0 R /F 4 >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /FT /Ch /T (list) /Ff 1 /Rect [50 550 250 630] /P 4 0 R "
                "/F 4 /Opt [(Pear) (Plum)] >>");
    const QByteArray form = pdf.build();
    // Pear would be acceptable to both fields, as free text in one and as a listed option in the
    // other, so the flag alone can cause the refusal.
    for (const QString &field : {u"name"_s, u"list"_s}) {
        const auto run = runQbpdftool({u"fill"_s, u"{in}"_s, u"{out}"_s, field + u"=Pear"_s}, form);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->exitCode, 1) << field.toStdString();
        EXPECT_TRUE(run->output.contains(field.toUtf8() + " is read-only")) << run->output.constData();
    }
}

TEST(QbpdftoolFields, FieldsWithoutANameAreListedEachAndFilledByTheirPosition)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // Objects 20 and 22 carry no /T, and the named field stands between them, so a position that
    // counted unnamed fields alone would pick the wrong one.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 21 0 R 22 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R 21 0 R 22 0 R] >>");
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [50 700 250 720] /P 4 0 R /F 4 >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (named) /Rect [50 650 250 670] /P 4 0 R /F 4 >>");
    pdf.set(22, "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [50 600 250 620] /P 4 0 R /F 4 >>");
    const QByteArray form = pdf.build();
    const auto listed = runQbpdftool({u"fields"_s, u"{in}"_s}, form);
    ASSERT_TRUE(listed);
    // The output is split here instead of going through fieldLines, which sorts: the order in the
    // file is what the positions below refer to. An empty name leaves two spaces before the equals
    // sign.
    EXPECT_EQ(QString::fromUtf8(listed->output).split(u'\n').filter(u" = "_s),
              (QStringList{u"Tx  = -"_s, u"Tx named = -"_s, u"Tx  = -"_s}));

    // Positions start at 1 and count named fields as well, so #2 is the field called "named". They
    // are given out of order, so each must keep its meaning while the others are filled.
    const auto run = runQbpdftool({u"fill"_s, u"{in}"_s, u"{out}"_s, u"#3=third"_s, u"#1=first"_s, u"#2=second"_s}, form);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitCode, 0) << run->output.constData();
    EXPECT_EQ(fieldLines(run->outputFile), (QStringList{u"Tx  = first"_s, u"Tx  = third"_s, u"Tx named = second"_s}));
    // The form still lists the fields without a name.
    const auto json = runTool(u"qpdf"_s, {u"--json"_s, u"--json-key=acroform"_s, u"{in}"_s}, run->outputFile);
    if (!json)
        GTEST_SKIP() << "qpdf is not installed";
    // Warnings come around the JSON and qpdfFields cuts them away, so the raw output is searched
    // for them.
    EXPECT_FALSE(json->output.contains("WARNING")) << json->output.constData();
    // Using the result unchecked relies on the qpdf run just above having succeeded.
    EXPECT_EQ(expectedLines(*qpdfFields(run->outputFile)),
              (QStringList{u"Tx  = first"_s, u"Tx  = third"_s, u"Tx named = second"_s}));

    // The form has three fields, so #4 is the first position past the end.
    const auto beyond = runQbpdftool({u"fill"_s, u"{in}"_s, u"{out}"_s, u"#4=x"_s}, form);
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->exitCode, 1);
}

TEST(QbpdftoolFields, AValueFilledIntoAFieldIsNotHiddenByOneLeftOnItsWidget)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [21 0 R] >>");
    // Field and widget are separate objects here, and both hold the old value and selection. A
    // fill that changed the field alone would leave "a" on the widget, and a reader that looks
    // there first would still show it.
    pdf.set(20, "<< /FT /Ch /T (list) /Opt [(a) (b) (c)] /V (a) /I [0] /Kids [21 0 R] >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /Parent 20 0 R /Rect [50 600 250 660] /P 4 0 R /F 4 /V (a) /I [0] >>");
    const auto run = runQbpdftool({u"fill"_s, u"{in}"_s, u"{out}"_s, u"list=c"_s}, pdf.build());
    ASSERT_TRUE(run);
    ASSERT_EQ(run->exitCode, 0) << run->output.constData();
    // The tool and then qpdf read the result, so the new value must hold for two independent
    // readers.
    EXPECT_EQ(fieldLines(run->outputFile), QStringList{u"Ch list = c"_s});
    const auto fields = qpdfFields(run->outputFile);
    if (!fields)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(expectedLines(*fields), QStringList{u"Ch list = c"_s});
}
