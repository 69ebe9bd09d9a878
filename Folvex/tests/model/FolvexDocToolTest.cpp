/*
 * Drives folvexdoc as a separate program through its commands for opening, listing, appending,
 * saving, form filling and line numbering, and checks exit status, standard output and standard
 * error. Input files are built in the fixture's folder by ModelFixtures or PdfBuilder, except for
 * the real forms, which come from the test corpus. Written files are read back with folvexdoc or
 * QBPDFDocument, and by qpdf or pdftotext where these are installed. A missing outside tool skips
 * a test only at the point where it is needed, so the checks before it have already run.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"
#include "support/TestCorpus.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FolvexDocTool : public FolderTest
{
protected:

    // User "user", owner "owner"; the user may not print.
    QString encrypted() const
    {
        // The mask clears the bit of value 4, the print permission, from 0xFFFFFFFC, which leaves
        // 0xFFFFFFF8. Each call writes locked.pdf again and returns its path.
        return file(u"locked.pdf"_s, ModelFixtures::encrypted(ModelFixtures::pages(2), u"user"_s, u"owner"_s,
                                                              0xFFFFFFFC & ~quint32(4)));
    }
};

} // namespace

TEST_F(FolvexDocTool, OpenSaysHowTheDocumentOpened)
{
    const ToolRun plain = folvexdoc({u"open"_s, file(u"plain.pdf"_s, ModelFixtures::pages(2))});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, u"pages 2\ntype pdf\nrepaired no\nencrypted no\nunlocked none\ntries 0\n"_s);
    EXPECT_TRUE(plain.err.isEmpty());

    // "tries" counts the passwords used up to the one that fits: two bad ones and then the owner's
    // make 3. A file without encryption needs none and reports 0.
    const ToolRun owner = folvexdoc({u"open"_s, encrypted(), u"--password"_s, u"bad"_s, u"--password"_s, u"bad"_s,
                                 u"--password"_s, u"owner"_s});
    EXPECT_EQ(owner.status, 0);
    EXPECT_TRUE(owner.out.contains(u"encrypted yes\nunlocked owner\ntries 3\n"_s)) << qPrintable(owner.out);
    const ToolRun user = folvexdoc({u"open"_s, encrypted(), u"--password"_s, u"user"_s});
    EXPECT_TRUE(user.out.contains(u"unlocked user\ntries 1\n"_s)) << qPrintable(user.out);
}

TEST_F(FolvexDocTool, RefusalsAndUsageErrorsHaveTheirExitStatus)
{
    const QString locked = encrypted();
    const QString bad = u"--password"_s;
    // Status 1 means that the command was understood but refused, status 2 that the command line
    // itself was wrong. Four passwords are a usage error even though the last one is right,
    // because three tries are the limit. Saving onto the source file is refused as usage too; that
    // one.pdf exists by then, since the "objects" entry above it wrote it while the list was
    // built.
    const struct
    {
        QStringList arguments;
        int status;
        QString error; // the whole of standard error, when given
    } cases[] = {
        {{}, 2, {}},
        {{u"open"_s, locked, bad, u"a"_s, bad, u"b"_s, bad, u"c"_s}, 1, u"Password Incorrect. Try Again.\n"_s},
        {{u"open"_s, locked, bad, u"a"_s}, 1, u"Password Incorrect. Try Again.\n"_s},
        {{u"open"_s, locked}, 1, u"\u201clocked.pdf\u201d is locked: a password is needed to open it.\n"_s},
        {{u"open"_s, locked, bad, u"a"_s, bad, u"b"_s, bad, u"c"_s, bad, u"owner"_s}, 2, {}},
        {{u"open"_s, file(u"junk.pdf"_s, "no PDF here")}, 1,
         u"The file \u201cjunk.pdf\u201d couldn\u2019t be opened because it isn\u2019t in the correct format. (NSCocoaErrorDomain 259)\n"_s},
        {{u"open"_s}, 2, {}},
        {{u"open"_s, locked, u"--accept-repair"_s, u"--decline-repair"_s}, 2, {}},
        {{u"objects"_s, file(u"one.pdf"_s, ModelFixtures::pages(1)), u"--page"_s, u"2"_s}, 1,
         u"The document has no page 2.\n"_s},
        {{u"save"_s, path(u"one.pdf"_s), u"-o"_s, path(u"one.pdf"_s)}, 2, {}},
        {{u"save"_s, path(u"one.pdf"_s)}, 2, {}},
    };
    for (const auto &entry : cases) {
        const ToolRun run = folvexdoc(entry.arguments);
        EXPECT_EQ(run.status, entry.status) << qPrintable(entry.arguments.join(u' ')) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(entry.arguments.join(u' '));
        // An entry with {} holds a null QString, which leaves its error text unchecked. An empty
        // but non-null text would demand that standard error be empty.
        if (!entry.error.isNull()) {
            EXPECT_EQ(run.err, entry.error) << qPrintable(entry.arguments.join(u' '));
        }
    }
    // The command list shows its usage texts as written, not their UTF-8 bytes taken one by one.
    EXPECT_TRUE(folvexdoc({}).err.contains(u"STEP\u2026"_s));
}

TEST_F(FolvexDocTool, ARedrawnFileOpensOnlyWithConsent)
{
    const QString redrawn = file(u"redrawn.pdf"_s, ModelFixtures::readableOnlyByRedrawing());
    const QString alert = u"Folvex was unable to process the original document. Would you like to try opening with an "
                          u"alternative method? Annotations and interactive form fields will be lost. Please consider "
                          u"sending the original file to support@folvex.org for analysis.\n"_s;
    // Giving neither option must act like --decline-repair: the alert goes to standard error and
    // the file stays closed.
    for (const QStringList &declined : {QStringList{u"open"_s, redrawn}, {u"open"_s, redrawn, u"--decline-repair"_s}}) {
        const ToolRun run = folvexdoc(declined);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, alert);
    }
    const ToolRun accepted = folvexdoc({u"open"_s, redrawn, u"--accept-repair"_s});
    EXPECT_EQ(accepted.status, 0);
    EXPECT_TRUE(accepted.out.contains(u"repaired yes\n"_s));
}

TEST_F(FolvexDocTool, PermsListsSixteenAnswersAndTheOwnerMayPrint)
{
    const ToolRun run = folvexdoc({u"perms"_s, encrypted(), u"--password"_s, u"owner"_s});
    EXPECT_EQ(run.status, 0);
    // Without trimmed() the final newline would add an empty seventeenth entry and spoil both the
    // count and last().
    const QStringList lines = run.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.first(), u"canAssembleDocument yes"_s);
    EXPECT_EQ(lines.last(), u"canUserExtract yes"_s);
    // Two different questions: the owner who opened the file may print, while canUserPrint still
    // tells what the file grants its user, whose print bit encrypted() cleared.
    EXPECT_TRUE(lines.contains(u"canPrint yes"_s));
    EXPECT_TRUE(lines.contains(u"canUserPrint no"_s));
}

TEST_F(FolvexDocTool, PagesAndObjectsPrintOneLineEach)
{
    // The width of 300.5 comes out as 300.00: the fraction is dropped before the number is written
    // with two decimals.
    const ToolRun pages = folvexdoc({u"pages"_s, file(u"sizes.pdf"_s, ModelFixtures::pagesOfSizes({{612, 792}, {300.5, 400}}))});
    EXPECT_EQ(pages.out, u"1 612.00 792.00 0\n2 300.00 400.00 0\n"_s);

    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(8, "<< /Type /Annot /Subtype /Square /Rect [10 20 110 220] >>");
    pdf.set(9, "<< /Type /Annot /Subtype /Movie /Rect [0 0 10 10] >>");
    // Object 6 is the second page, replaced here by one with annotations. Its list names the
    // square twice around a Movie annotation. Each mention of the square gets a line of its own,
    // numbered 1 and 2; the unsupported Movie takes no number and is reported on standard error.
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Annots [8 0 R 9 0 R 8 0 R] >>");
    const QString annotated = file(u"annotated.pdf"_s, pdf.build());
    const ToolRun objects = folvexdoc({u"objects"_s, annotated});
    EXPECT_EQ(objects.status, 0);
    EXPECT_EQ(objects.out, u"2 1 RZPDFAnnotationShape 10.00 20.00 110.00 220.00\n"
                           u"2 2 RZPDFAnnotationShape 10.00 20.00 110.00 220.00\n"_s);
    EXPECT_TRUE(objects.err.contains(u"Unsupported annotation type: Movie"_s));
    EXPECT_TRUE(folvexdoc({u"objects"_s, annotated, u"--page"_s, u"1"_s}).out.isEmpty());
}

TEST_F(FolvexDocTool, AppendAndSaveWriteReadableFiles)
{
    // An outline of two entries, A1 for the first page (object 4) and B1 for the second (object
    // 6), linked both ways through /Next and /Prev.
    PdfBuilder withOutline = PdfBuilder::withPages(2);
    withOutline.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R >>");
    withOutline.set(8, "<< /Type /Outlines /First 9 0 R /Last 10 0 R /Count 2 >>");
    withOutline.set(9, "<< /Title (A1) /Parent 8 0 R /Next 10 0 R /Dest [4 0 R /Fit] >>");
    withOutline.set(10, "<< /Title (B1) /Parent 8 0 R /Prev 9 0 R /Dest [6 0 R /Fit] >>");
    const QString first = file(u"first.pdf"_s, ModelFixtures::pages(1));
    const ToolRun append = folvexdoc({u"append"_s, first, file(u"other.pdf"_s, withOutline.build()), u"-o"_s, path(u"joined.pdf"_s)});
    ASSERT_EQ(append.status, 0) << qPrintable(append.err);
    const auto joined = QBPDFDocument::initWithURL(path(u"joined.pdf"_s));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->pageCount(), 3u);
    // The appended document's outline hangs below a new last entry titled "---". Its entries
    // arrive in reverse order, B1 before A1, and the test holds the command to that order.
    const auto item = joined->outlineRoot()->children().last();
    EXPECT_EQ(item->title(), u"---"_s);
    ASSERT_EQ(item->children().size(), 2);
    EXPECT_EQ(item->children().at(0)->title(), u"B1"_s);
    EXPECT_EQ(item->children().at(1)->title(), u"A1"_s);

    const ToolRun save = folvexdoc({u"save"_s, encrypted(), u"--password"_s, u"user"_s, u"-o"_s, path(u"saved.pdf"_s)});
    ASSERT_EQ(save.status, 0) << qPrintable(save.err);
    const QString qpdf = QStandardPaths::findExecutable(u"qpdf"_s);
    // The joined file has already been checked through QBPDFDocument by now; only the outside
    // check of both files is left out. The test then counts as skipped, not as passed.
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed: the saved files are not checked by an outside reader";
    // saved.pdf came from the encrypted file, so qpdf is given the user password to read it.
    for (const QStringList &check : {QStringList{u"--check"_s, path(u"joined.pdf"_s)},
                                     QStringList{u"--check"_s, u"--password=user"_s, path(u"saved.pdf"_s)}}) {
        QProcess process;
        process.start(qpdf, check);
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(QString::fromUtf8(process.readAll()));
    }
}

namespace {

// The field names that `fields` prints ("PAGE CLASS NAME = VALUE" per widget), sorted.
QStringList sortedFieldNames(const QString &fieldsOutput)
{
    QStringList names;
    // From "1 RZPDFAnnotationWidgetText name = Ann" the first section keeps what stands before " =
    // ", and the second drops the page and the class, leaving "name". Taking all from the third
    // word on keeps names that contain spaces whole. Names that occur more than once stay in the
    // list as often as they were printed.
    for (const QString &line : fieldsOutput.split(u'\n', Qt::SkipEmptyParts))
        names.append(line.section(u" = "_s, 0, 0).section(u' ', 2));
    names.sort();
    return names;
}

// qpdf's full names of the form's terminal field widgets, sorted; none when qpdf is missing.
std::optional<QStringList> qpdfFieldNames(const QString &path)
{
    const QString qpdf = QStandardPaths::findExecutable(u"qpdf"_s);
    // nullopt tells a missing qpdf from a form without fields, which gives an empty list. Callers
    // skip on the first and compare the second.
    if (qpdf.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(qpdf, {u"--json"_s, u"--json-key=acroform"_s, path});
    process.waitForFinished(60000);
    QStringList names;
    // Qt returns empty values for a missing key or for text that isn't JSON, so a failed qpdf run
    // ends as an empty list and shows up in the caller's comparison.
    const QJsonArray fields = QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(u"acroform"_s).toObject().value(u"fields"_s).toArray();
    for (const auto &field : fields)
        names.append(field.toObject().value(u"fullname"_s).toString());
    names.sort();
    return names;
}

// qpdf ends with 0 only when it finds neither errors nor warnings, so a warning fails this check
// too. Callers first make sure that qpdf is installed, by way of qpdfFieldNames.
bool qpdfCheckPasses(const QString &path)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(u"qpdf"_s), {u"--check"_s, path});
    process.waitForFinished(60000);
    return process.exitCode() == 0;
}

} // namespace

TEST_F(FolvexDocTool, FormCommandsListCheckFillAndReset)
{
    using ModelFixtures::textField;
    // "total" is required (/Ff 2), has no value and has a default of 0; "name" has a value but no
    // default; the button is off. The listing prints "-" for a field without a value and for a
    // button that is /Off.
    const QString form = file(u"form.pdf"_s, ModelFixtures::pagesWithFields(
                                                 {{textField("name", "/V (Ann)"), textField("total", "/Ff 2 /DV (0)")},
                                                  {"/FT /Btn /T (box) /V /Off"}}));
    EXPECT_EQ(folvexdoc({u"fields"_s, form}).out, u"1 RZPDFAnnotationWidgetText name = Ann\n"
                                                  "1 RZPDFAnnotationWidgetText total = -\n"
                                                  "2 RZPDFAnnotationWidgetButton box = -\n"_s);
    // Lists required fields that are still empty, so "total" leaves the list once it is filled and
    // the command prints "none".
    EXPECT_EQ(folvexdoc({u"required"_s, form}).out, u"1 RZPDFAnnotationWidgetText total = -\n"_s);

    // The value holds a real line break. The listing writes it as a backslash and an n, which
    // keeps each field on one line, as sortedFieldNames needs.
    const ToolRun fill = folvexdoc({u"fill"_s, form, u"total=12"_s, u"name=Line\nbreak"_s, u"-o"_s, path(u"filled.pdf"_s)});
    ASSERT_EQ(fill.status, 0) << fill.err.toStdString();
    EXPECT_EQ(folvexdoc({u"fields"_s, path(u"filled.pdf"_s)}).out, u"1 RZPDFAnnotationWidgetText name = Line\\nbreak\n"
                                                                    "1 RZPDFAnnotationWidgetText total = 12\n"
                                                                    "2 RZPDFAnnotationWidgetButton box = -\n"_s);
    EXPECT_EQ(folvexdoc({u"required"_s, path(u"filled.pdf"_s)}).out, u"none\n"_s);

    // Reset goes back to the default and not to the value first loaded: "total" returns to 0, and
    // "name", which has no default, becomes empty instead of Ann.
    ASSERT_EQ(folvexdoc({u"reset-form"_s, path(u"filled.pdf"_s), u"-o"_s, path(u"reset.pdf"_s)}).status, 0);
    EXPECT_EQ(folvexdoc({u"fields"_s, path(u"reset.pdf"_s)}).out, u"1 RZPDFAnnotationWidgetText name = -\n"
                                                                   "1 RZPDFAnnotationWidgetText total = 0\n"
                                                                   "2 RZPDFAnnotationWidgetButton box = -\n"_s);

    // An unknown field name depends on the document and is refused with 1, with no file written. A
    // missing -o or an empty name before "=" can be seen from the command line alone and gives 2.
    const ToolRun unknown = folvexdoc({u"fill"_s, form, u"nothing=1"_s, u"-o"_s, path(u"no.pdf"_s)});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_FALSE(QFile::exists(path(u"no.pdf"_s)));
    EXPECT_EQ(folvexdoc({u"fill"_s, form, u"total=1"_s}).status, 2);
    EXPECT_EQ(folvexdoc({u"fill"_s, form, u"=1"_s, u"-o"_s, path(u"no.pdf"_s)}).status, 2);
}

// A button's state is a name; its #xx escapes spell UTF-8, and the listing shows the text.
TEST_F(FolvexDocTool, FieldsShowANamedValueAsItsText)
{
    // The bytes C3 A1 are one character, U+00E1, and C3 AD are U+00ED. Reading each escape as a
    // character of its own would give two wrong letters for each.
    const QString form = file(u"states.pdf"_s,
                              ModelFixtures::pagesWithFields({{"/FT /Btn /T (gender) /V /nebin#c3#a1rn#c3#ad"}}));
    EXPECT_EQ(folvexdoc({u"fields"_s, form}).out, u"1 RZPDFAnnotationWidgetButton gender = nebin\u00e1rn\u00ed\n"_s);
}

// Appended fields whose names the document uses are renamed (base name and the lowest free
// number), so that each stays a field of its own; one spread over two pages stays one.
TEST_F(FolvexDocTool, AppendRenamesFieldsWhoseNamesTheDocumentUses)
{
    using ModelFixtures::textField;
    // The target already uses "name" and "name1", so the lowest free name for the appended "name"
    // is "name2". "other" clashes with nothing and keeps its name.
    const QString target = file(u"target.pdf"_s, ModelFixtures::pagesWithFields({{textField("name", "/V (Ann)"), textField("name1")}}));
    const QString other = file(u"other.pdf"_s, ModelFixtures::pagesWithFields({{textField("name", "/V (Bob)"), textField("other")},
                                                                              {textField("name", "/V (Bob)")}}));
    const QString joined = path(u"joined.pdf"_s);
    const ToolRun append = folvexdoc({u"append"_s, target, other, u"-o"_s, joined});
    ASSERT_EQ(append.status, 0) << qPrintable(append.err);
    // Both widgets of the appended field, on pages 2 and 3 of the result, must get the same new
    // name. Giving each widget its own number would split one field into two.
    EXPECT_EQ(folvexdoc({u"fields"_s, joined}).out, u"1 RZPDFAnnotationWidgetText name = Ann\n"
                                                    "1 RZPDFAnnotationWidgetText name1 = -\n"
                                                    "2 RZPDFAnnotationWidgetText name2 = Bob\n"
                                                    "2 RZPDFAnnotationWidgetText other = -\n"
                                                    "3 RZPDFAnnotationWidgetText name2 = Bob\n"_s);
    const std::optional<QStringList> names = qpdfFieldNames(joined);
    if (!names)
        GTEST_SKIP() << "qpdf is not installed: the written form is not checked by an outside reader";
    EXPECT_TRUE(qpdfCheckPasses(joined));
    // Compared as sets because "name2" has two widgets and may be listed more than once; here only
    // the names count.
    EXPECT_EQ(QSet<QString>(names->cbegin(), names->cend()), (QSet<QString>{u"name"_s, u"name1"_s, u"name2"_s, u"other"_s}));
}

TEST_F(FolvexDocTool, FieldsOfRealFormsAreQpdfsAndFillingKeepsThemReadable)
{
    SKIP_WITHOUT_CORPUS();
    const char *forms[] = {"pdfcpu__pkg_samples_form_demo_czech.pdf", "qpdf__qpdf_qtest_qpdf_fields-two-pages.pdf",
                           "pdfminer__samples_nonfree_i1040nr.pdf", "pdfjs__test_pdfs_issue6127.pdf",
                           "qpdf__qpdf_qtest_qpdf_manual-appearances.pdf"};
    for (const char *name : forms) {
        const QString source = TestCorpus::filePath(QString::fromLatin1(name));
        const std::optional<QStringList> expected = qpdfFieldNames(source);
        if (!expected)
            GTEST_SKIP() << "qpdf is not installed: field names are not compared with an outside reader";
        const ToolRun fields = folvexdoc({u"fields"_s, source});
        // Both lists are sorted, so the order in which the two programs walk the form doesn't
        // matter, but a name must occur equally often in both.
        EXPECT_EQ(sortedFieldNames(fields.out), *expected) << name;

        // The first text field takes a value, and the written file lists it and passes qpdf.
        const QString textLine = fields.out.section(u"RZPDFAnnotationWidgetText "_s, 1).section(u'\n', 0, 0);
        const QString fieldName = textLine.section(u" = "_s, 0, 0);
        if (fieldName.isEmpty())
            continue;
        // Takes the source's file name but lies in the test's folder, so the corpus file isn't
        // written to.
        const QString out = path(QString::fromLatin1(name));
        ASSERT_EQ(folvexdoc({u"fill"_s, source, fieldName + u"=Folvex 7"_s, u"-o"_s, out}).status, 0) << name;
        EXPECT_TRUE(folvexdoc({u"fields"_s, out}).out.contains(u"RZPDFAnnotationWidgetText "_s + fieldName + u" = Folvex 7\n"_s))
            << name;
        EXPECT_TRUE(qpdfCheckPasses(out)) << name;
    }
}

TEST_F(FolvexDocTool, LineNumbersStandLeftOfTheLines)
{
    // Each "0 -20 Td" moves down 20 units, so the three lines stand at heights 700, 680 and 660
    // and should be numbered from the top.
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (First line) Tj 0 -20 Td (Second line) Tj 0 -20 Td (Third) Tj ET";
    const QString source = file(u"lines.pdf"_s, PdfBuilder::withPages({{612, 792, content}}).build());
    const ToolRun run = folvexdoc({u"line-numbers"_s, source, u"--page"_s, u"1"_s, u"-o"_s, path(u"numbered.pdf"_s)});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // A page that the document doesn't have is refused with 1; leaving out --page is a usage error
    // with 2.
    EXPECT_EQ(folvexdoc({u"line-numbers"_s, source, u"--page"_s, u"2"_s, u"-o"_s, path(u"no.pdf"_s)}).status, 1);
    EXPECT_EQ(folvexdoc({u"line-numbers"_s, source, u"-o"_s, path(u"no.pdf"_s)}).status, 2);

    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed: the numbers are not read back";
    QProcess process;
    // -layout keeps text of equal height on one output line, which brings a number and the line it
    // belongs to together; "-" sends the result to standard output.
    process.start(pdftotext, {u"-layout"_s, path(u"numbered.pdf"_s), u"-"_s});
    process.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Has to be fatal, because at() below needs three entries. Blank lines were already dropped by
    // the split, so the first three entries are the three lines of text.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).trimmed().startsWith(u"1 First line"_s)) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).trimmed().startsWith(u"2 Second line"_s)) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).trimmed().startsWith(u"3 Third"_s)) << lines.at(2).toStdString();
}
