/*
 * Runs folvexdoc's print, flatten, TIFF, bitmap, copy and text commands on corpus files and one
 * generated PDF, and holds the results against independent readers such as pdftotext, pdftoppm and
 * qpdf. Tests that produce a file write it to the test's folder, then read it back and compare it
 * with the source. Corpus tests skip themselves when the corpus or a needed program is absent.
 * Text is compared in two ways: by a share of common words whose median must be high, or by
 * equality once white space is removed.
 */
#include "CorpusChecks.h"
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "support/TestCorpus.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/AnnotationsSummaryDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/summary/AnnotationsSummaryBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Real files whose pages carry annotations.
const char *const annotatedFiles[] = {
    "pdfjs__test_pdfs_tracemonkey_with_annotations.pdf",
    "pdfjs__test_pdfs_annotation-square-circle.pdf",
    "pdfjs__test_pdfs_annotation-line.pdf",
    "pdfjs__test_pdfs_annotation-stamp.pdf",
    "pdfjs__test_pdfs_annotation-caret-ink.pdf",
    "pdfcpu__pkg_samples_annotations_CaretAnnotation.pdf",
    "pdfium__testing_resources_polygon_annot.pdf",
};

using ModelFixtures::contentsOf;
using ModelFixtures::withoutWhiteSpace;

// The list texts the summary shows for the document, in order.
QStringList listedTexts(RZPDFDocument &document)
{
    // Records without an engine object are left out, as are those the builder does not list, so
    // the result holds just the texts that the printed summary is required to contain.
    QStringList texts;
    for (const auto &page : document.pages()) {
        for (const auto &record : AnnotationsSummaryDocument::recordsOfPage(*page)) {
            if (AnnotationsSummaryBuilder::isListed(record, {}) && record.hasEngineObject)
                texts.append(record.listText);
        }
    }
    return texts;
}

QImage rendered(const QString &pdf, int page, const QString &prefix)
{
    // The first and last page are the same, so one page is drawn, and -singlefile makes the name
    // exactly the prefix plus .png. A later call with the same prefix overwrites that file, but
    // the returned image is already in memory by then.
    runProgram(u"pdftoppm"_s, {u"-r"_s, u"50"_s, u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
                               u"-png"_s, u"-singlefile"_s, pdf, prefix});
    return QImage(prefix + u".png"_s);
}

// The share of words of `theirs` that `ours` holds too (each word counted as often as it comes).
double wordAgreement(const QString &ours, const QString &theirs)
{
    static const QRegularExpression space(u"\\s+"_s);
    QHash<QString, int> counts;
    const QStringList ourWords = ours.toCaseFolded().split(space, Qt::SkipEmptyParts);
    const QStringList theirWords = theirs.toCaseFolded().split(space, Qt::SkipEmptyParts);
    for (const QString &word : ourWords)
        ++counts[word];
    qsizetype shared = 0;
    for (const QString &word : theirWords) {
        // A match uses up one of our words, so a repeated word counts only as often as both texts
        // have it: for "a b b" against "a b c" two words are shared.
        if (counts.value(word) > 0) {
            --counts[word];
            ++shared;
        }
    }
    // Dividing by the longer text lowers the share for extra words as well as for lost ones; the
    // example above gives 2 / 3. Two empty texts would give 0 / 0, so callers first drop files in
    // which pdftotext finds fewer than 20 words.
    return double(shared) / double(std::max(ourWords.size(), theirWords.size()));
}

QString sortedCharacters(QString text)
{
    // The text is a copy, so sorting leaves the caller's string alone. Two texts give the same
    // result exactly when they hold the same characters equally often, in whatever order.
    std::sort(text.begin(), text.end());
    return text;
}

bool hasFields(const QString &path)
{
    const auto document = QBPDFDocument::initWithURL(path);
    // A document that does not open ends the loop at once and counts as having no fields;
    // otherwise the first page with a widget settles the answer.
    for (quint64 index = 0; document && index < document->pageCount(); ++index) {
        if (!document->pageAtIndex(index)->widgets().isEmpty())
            return true;
    }
    return false;
}

class FolvexDocExport : public FolderTest
{
};

} // namespace

// The summary pages follow the document's own and show what every listed annotation says; the
// source file does not change.
TEST_F(FolvexDocExport, PrintWithTheSummaryOnRealFiles)
{
    SKIP_WITHOUT_CORPUS();
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    for (const char *name : annotatedFiles) {
        const QString source = TestCorpus::filePath(QString::fromLatin1(name));
        // The hash must be taken before the tool runs, as it is the reference for the last check
        // of the round.
        const QByteArray before = QCryptographicHash::hash(contentsOf(source), QCryptographicHash::Sha256);
        const auto document = ModelFixtures::opened(contentsOf(source));
        document->setFileURL(source);
        const qint64 pages = document->pageCount();
        const QString out = path(u"printed.pdf"_s);
        const ToolRun run = folvexdoc({u"print-doc"_s, source, u"--summary"_s, u"-o"_s, out});
        ASSERT_EQ(run.status, 0) << name << qPrintable(run.err);
        const int sheets = QBPDFDocument::initWithURL(out)->pageCount();
        EXPECT_GT(sheets, pages) << name;
        EXPECT_EQ(run.out, u"pages %1\n"_s.arg(sheets)) << name;
        // Reading starts at the first page after the document's own, so words on the original
        // pages cannot stand in for missing summary text. White space is dropped because a long
        // text may be broken over several lines.
        const QString summary = withoutWhiteSpace(
            toolOutput(u"pdftotext"_s, {u"-f"_s, QString::number(pages + 1), out, u"-"_s}));
        EXPECT_TRUE(summary.contains(u"AnnotationsSummary"_s)) << name;
        for (const QString &text : listedTexts(*document))
            EXPECT_TRUE(summary.contains(withoutWhiteSpace(text))) << name << ": " << qPrintable(text);
        EXPECT_EQ(QCryptographicHash::hash(contentsOf(source), QCryptographicHash::Sha256), before) << name;
    }
}

// Flattened files are sound, keep their pages, carry no annotations and look like the
// original drawn with its annotations.
TEST_F(FolvexDocExport, FlattenRealFiles)
{
    SKIP_WITHOUT_CORPUS();
    if (!have(u"pdftoppm"_s) || !have(u"qpdf"_s))
        GTEST_SKIP() << "pdftoppm and qpdf are needed";
    for (const char *name : annotatedFiles) {
        const QString source = TestCorpus::filePath(QString::fromLatin1(name));
        const QString out = path(u"flat.pdf"_s);
        const ToolRun run = folvexdoc({u"flatten"_s, source, u"-o"_s, out});
        ASSERT_EQ(run.status, 0) << name << qPrintable(run.err);
        EXPECT_TRUE(qpdfFindsNoErrors(out)) << name;
        const auto original = QBPDFDocument::initWithURL(source);
        const auto flat = QBPDFDocument::initWithURL(out);
        ASSERT_TRUE(flat) << name;
        ASSERT_EQ(flat->pageCount(), original->pageCount()) << name;
        for (quint64 index = 0; index < flat->pageCount(); ++index)
            EXPECT_TRUE(flat->pageAtIndex(index)->annotationImprints().isEmpty()) << name << " page " << index + 1;
        // pdftoppm counts pages from 1, unlike pageAtIndex above. At most the first three pages of
        // a file are drawn and compared.
        for (int page = 1; page <= int(std::min<quint64>(flat->pageCount(), 3)); ++page) {
            // In the source pdftoppm draws the marks from the annotations, while in the flattened
            // file they must come from the page content. Up to one pixel in twenty may differ,
            // which leaves room for edges that are drawn slightly differently.
            const double share = shareOfMatchingPixels(rendered(source, page, path(u"a"_s)), rendered(out, page, path(u"b"_s)));
            EXPECT_GE(share, 0.95) << name << " page " << page;
        }
    }
}

TEST_F(FolvexDocExport, TiffBitmapsAndCopies)
{
    // The middle page has another size than its neighbours, so a size carried over from the page
    // before would show in the TIFF check.
    const QString source = file(u"three.pdf"_s, ModelFixtures::pagesOfSizes({{612, 792}, {300, 400}, {612, 792}}));
    const QString tiff = path(u"pages.tiff"_s);
    const ToolRun tiffRun = folvexdoc({u"tiff"_s, source, u"--ppi"_s, u"200"_s, u"-o"_s, tiff});
    ASSERT_EQ(tiffRun.status, 0) << qPrintable(tiffRun.err);
    EXPECT_EQ(tiffRun.out, u"pages 3\n"_s);
    if (have(u"identify"_s)) {
        // A point is 1/72 inch, so 612 by 792 at 200 ppi gives 612 / 72 * 200 = 1700 by 2200
        // pixels. The middle page comes to 833.3 by 1111.1 and is rounded up to 834 by 1112.
        EXPECT_EQ(toolOutput(u"identify"_s, {u"-format"_s, u"%x %y %C %w %h\\n"_s, tiff}),
                  u"200 200 LZW 1700 2200\n200 200 LZW 834 1112\n200 200 LZW 1700 2200\n"_s);
    }
    EXPECT_EQ(folvexdoc({u"tiff"_s, source, u"--ppi"_s, u"96"_s, u"-o"_s, path(u"no.tiff"_s)}).status, 2);

    const QString folder = path(u"bitmaps"_s);
    const ToolRun bitmaps = folvexdoc({u"bitmaps"_s, source, u"--dpi"_s, u"36"_s, u"--bpp"_s, u"1"_s, u"-o"_s, folder});
    ASSERT_EQ(bitmaps.status, 0) << qPrintable(bitmaps.err);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({u"page-1.png"_s, u"page-2.png"_s, u"page-3.png"_s}));
    QImageReader first(folder + u"/page-1.png"_s);
    // One bit per pixel reads back as a mono image. 36 dpi is half a pixel per point, so 612 by
    // 792 becomes 306 by 396.
    EXPECT_EQ(first.imageFormat(), QImage::Format_Mono);
    EXPECT_EQ(first.size(), QSize(306, 396));

    const QString copy = path(u"copy.pdf"_s);
    ASSERT_EQ(folvexdoc({u"copy"_s, source, u"--pages"_s, u"2-3"_s, u"-o"_s, copy}).out, u"pages 2\n"_s);
    EXPECT_EQ(QBPDFDocument::initWithURL(copy)->pageCount(), 2u);
    const QString cropped = path(u"cropped.pdf"_s);
    ASSERT_EQ(folvexdoc({u"copy"_s, source, u"--pages"_s, u"1"_s, u"--crop"_s, u"10"_s, u"20"_s, u"210"_s, u"120"_s,
                         u"-o"_s, cropped}).status, 0);
    const auto croppedDocument = QBPDFDocument::initWithURL(cropped);
    // The four crop values are two opposite corners, so the box is 210 - 10 = 200 wide and 120 -
    // 20 = 100 high.
    EXPECT_EQ(croppedDocument->pageAtIndex(0)->cropBox().size(), QSizeF(200, 100));
    // A well-formed range that runs past the third page gives status 1; a reversed range gives
    // status 2, like the refused resolution above.
    EXPECT_EQ(folvexdoc({u"copy"_s, source, u"--pages"_s, u"2-5"_s, u"-o"_s, path(u"x.pdf"_s)}).status, 1);
    EXPECT_EQ(folvexdoc({u"copy"_s, source, u"--pages"_s, u"3-2"_s, u"-o"_s, path(u"x.pdf"_s)}).status, 2);

    EXPECT_EQ(folvexdoc({u"ocr-candidates"_s, source}).out, u"1 no\n2 no\n3 no\n"_s);
}

// The text of all pages is the text other readers find, word for word on most files (the
// extraction itself is the engine's, measured file by file by bench/compare-text; pdftotext
// writes right-to-left text in visual order, which no word comparison of its own undoes).
TEST_F(FolvexDocExport, TextAgreesWithPdftotextOnRealFiles)
{
    SKIP_WITHOUT_CORPUS();
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    QList<double> agreements;
    // Other readers also take the text of form fields and annotations, which is not page text.
    for (const QString &source : soundPlainCorpusFiles(1000, {u"acroform"_s, u"annot:Widget"_s, u"annot:FreeText"_s, u"portfolio"_s})) {
        const QString theirs = runProgram(u"pdftotext"_s, {u"-raw"_s, source, u"-"_s}).out;
        // In a text of fewer than 20 words a single differing word would move the share by more
        // than 5 percent, so such files are passed over.
        if (theirs.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).size() < 20)
            continue;
        const ToolRun ours = folvexdoc({u"text"_s, source});
        ASSERT_EQ(ours.status, 0) << qPrintable(source);
        agreements.append(wordAgreement(ours.out, theirs));
        if (agreements.size() == 20)
            break;
    }
    // Without this floor a corpus with few usable files would pass on very little evidence, and an
    // empty list would have no median to read.
    ASSERT_GE(agreements.size(), 10);
    std::sort(agreements.begin(), agreements.end());
    // The middle of the sorted shares is judged, so a few odd files do not fail the test: with 20
    // values index 10 is read, which means that at least 10 files must reach 0.97.
    EXPECT_GE(agreements.at(agreements.size() / 2), 0.97);
}

// A filled form exported as text holds its fields' values, as other readers read the form: on
// the corpus's forms the exported text holds pdftotext's words on most files.
TEST_F(FolvexDocExport, ExportedTextOfFormsAgreesWithPdftotext)
{
    SKIP_WITHOUT_CORPUS();
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    QList<double> agreements;
    const QStringList all = soundPlainCorpusFiles(-1, {u"portfolio"_s});
    const QStringList others = soundPlainCorpusFiles(-1, {u"annot:Widget"_s, u"portfolio"_s});
    for (const QString &source : all) {
        // The two lists differ only in the widget filter, so a file that the second one lacks is a
        // file with form widgets, and only those are measured here.
        if (others.contains(source))
            continue;
        const QString theirs = runProgram(u"pdftotext"_s, {u"-raw"_s, source, u"-"_s}).out;
        if (theirs.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).size() < 20)
            continue;
        const QString out = path(u"form.txt"_s);
        const ToolRun run = folvexdoc({u"export"_s, source, u"--to"_s, u"txt"_s, u"-o"_s, out});
        ASSERT_EQ(run.status, 0) << qPrintable(source) << qPrintable(run.err);
        agreements.append(wordAgreement(QString::fromUtf8(contentsOf(out)), theirs));
        // The output name is the same in each round; removing the file keeps a later round from
        // reading this one's text.
        QFile::remove(out);
    }
    ASSERT_GE(agreements.size(), 10);
    std::sort(agreements.begin(), agreements.end());
    EXPECT_GE(agreements.at(agreements.size() / 2), 0.97);
}

namespace {

// Real files whose text equals pdftotext's up to white space: the EQUAL lines of
// bench/compare-plain-text, which also says how the files were chosen.
const char *const plainTextFiles[] = {
    "pdfa-diff__NegativeFontSize_NegativeFontSize.pdf",
    "pdfa-diff__UnknownFilter_382252277877c00a92f3bb54daef1413bafe5557e2f5f7c32c23e800cd9bdcd4.pdf",
    "pdfcpu__pkg_samples_form_demoSinglePage_chineseSimple.pdf",
    "pdfcpu__pkg_samples_form_demoSinglePage_ukrainian.pdf",
    "pdfcpu__pkg_samples_form_demo_korean.pdf",
    "pdfcpu__pkg_samples_form_demo_russian.pdf",
    "pdfium__testing_resources_pixel_xfa_specific_static_password_field_rotate.pdf",
    "pdfjs__test_pdfs_annotation-choice-widget.pdf",
    "pdfjs__test_pdfs_annotation-squiggly-without-appearance.pdf",
    "pdfjs__test_pdfs_bug1513120_reduced.pdf",
    "pdfjs__test_pdfs_bug1795263.pdf",
    "pdfjs__test_pdfs_file_pdfjs_test.pdf",
    "pdfjs__test_pdfs_issue13447.pdf",
    "pdfjs__test_pdfs_issue14415.pdf",
    "pdfjs__test_pdfs_issue14565.pdf",
    "pdfjs__test_pdfs_issue15262.pdf",
    "pdfjs__test_pdfs_issue15910.pdf",
    "pdfjs__test_pdfs_issue6069.pdf",
    "pdfjs__test_pdfs_issue6179_reduced.pdf",
    "pdfjs__test_pdfs_multimedia_annotations.pdf",
    "pikepdf__tests_resources_form_210966.pdf",
    "poppler__unittestcases_russian.pdf",
    "pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_layout-tests_scaled-bitmap-bg.pdf",
    "pyhanko__internal_common-test-utils_src_pyhanko_testing_commons_test_data_data_pdf_simple-acroform-states.pdf",
    "pypdf-samples__001-trivial_minimal-document.pdf",
    "pypdf-samples__013-reportlab-overlay_reportlab-overlay.pdf",
    "pypdf__resources_selenium-pypdf-issue-177.pdf",
    "qpdf__qpdf_qtest_qpdf_c-ignore-xref-streams.pdf",
    "qpdf__qpdf_qtest_qpdf_fields-two-pages.pdf",
    "qpdf__qpdf_qtest_qpdf_good18.pdf",
    "qpdf__qpdf_qtest_qpdf_need-appearances-more.pdf",
    "qpdf__qpdf_qtest_qpdf_other-file-first.pdf",
    "qpdf__qpdf_qtest_qpdf_overlay-copy-annotations-p5.pdf",
    "qpdf__qpdf_qtest_qpdf_overlay-copy-annotations.pdf",
    "qpdf__qpdf_qtest_qpdf_page_api_1-out3.pdf",
    "qpdf__qpdf_qtest_qpdf_test80a1.pdf",
};

// Removes every page's annotations but its form fields, and the form's NeedAppearances (with
// it pdftotext draws fields anew instead of their stored appearances, which we show); prints
// how many things it removed.
const char *const stripAnnotations = R"(
var document = new PDFDocument(scriptArgs[0]);
var changed = 0;
for (var i = 0; i < document.countPages(); ++i) {
    var page = document.findPage(i);
    var annotations = page ? page.get("Annots") : null;
    if (!annotations || !annotations.isArray())
        continue;
    var widgets = document.newArray();
    for (var j = 0; j < annotations.length; ++j) {
        var subtype = annotations.get(j).get("Subtype");
        if (subtype && subtype.isName() && subtype.asName() == "Widget")
            widgets.push(annotations.get(j));
    }
    if (widgets.length != annotations.length) {
        page.put("Annots", widgets);
        ++changed;
    }
}
var form = document.getTrailer().get("Root").get("AcroForm");
var need = form && form.isDictionary() ? form.get("NeedAppearances") : null;
if (need && need.isBoolean()) {
    form.delete("NeedAppearances");
    ++changed;
}
if (changed > 0)
    document.save(scriptArgs[1]);
print(changed);
)";

} // namespace

// The text of all pages with what their form fields show is pdftotext's, character for
// character once white space is left out, in either of its orders; where pdftotext places field
// values by columns of its own, the same characters. pdftotext also prints what other annotations
// show, which is no page text: it reads a copy of an annotated file without them.
TEST_F(FolvexDocExport, TextEqualsPdftotextUpToWhiteSpaceOnRealFiles)
{
    SKIP_WITHOUT_CORPUS();
    if (!have(u"pdftotext"_s) || !have(u"mutool"_s))
        GTEST_SKIP() << "pdftotext and mutool are needed";
    const QString script = file(u"strip.js"_s, stripAnnotations);
    for (const char *name : plainTextFiles) {
        const QString source = TestCorpus::filePath(QString::fromLatin1(name));
        const ToolRun ours = folvexdoc({u"text"_s, source});
        ASSERT_EQ(ours.status, 0) << name << qPrintable(ours.err);
        const QString copy = path(u"page-content.pdf"_s);
        // The script prints how many things it removed and saves the copy only when that is more
        // than 0. After a printed 0 there is no copy, so the source itself is read.
        const bool annotated = runProgram(u"mutool"_s, {u"run"_s, script, source, copy}).out.trimmed() != u"0"_s;
        const QString read = annotated ? copy : source;
        // Without -raw pdftotext arranges the text by its place on the page; with it the text
        // keeps the order of the content stream. Our text may match either.
        const QString reading = withoutWhiteSpace(runProgram(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, read, u"-"_s}).out);
        const QString raw = withoutWhiteSpace(runProgram(u"pdftotext"_s, {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, read, u"-"_s}).out);
        const QString text = withoutWhiteSpace(ours.out);
        // Two empty texts would compare as equal, so emptiness is ruled out first.
        EXPECT_FALSE(text.isEmpty()) << name;
        // Sorted characters say nothing about order, so this weaker comparison is allowed only for
        // files with form fields, whose values pdftotext may place elsewhere.
        const bool reordered = hasFields(source) && sortedCharacters(text) == sortedCharacters(reading);
        EXPECT_TRUE(text == reading || text == raw || reordered) << name << "\nours:      " << qPrintable(text.left(300))
                                                    << "\npdftotext: " << qPrintable(reading.left(300));
        // The next round uses the same name, so a copy must not be left for it. If none was saved,
        // this does nothing.
        QFile::remove(copy);
    }
}
