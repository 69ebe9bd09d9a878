/*
 * Checks how a page turns its content stream into text runs, lines and attributed text, and when
 * that work is done, reused or thrown away. Small PDFs are built in memory, parsed by
 * QBPDFDocument::initWithData, and their first page is asked for its products. Asking for the page
 * string or the attributed text prepares a page on demand, while preparedForSearch() and
 * baselines() report the present state, so the order of calls inside a test is part of what it
 * checks. The PDFs are put together by object number: 3 is the font F1, 4 the page, 5 its content,
 * and 10 upwards are extras such as forms or a font descriptor.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"
#include <QBPDFKit/support/NotificationCenter.h>
#include "support/PdfBuilder.h"
#include "text/AttributedString.h"
#include <QBPDFKit/text/QBPDFBaseline.h>
#include <QBPDFKit/text/QBPDFTextBlob.h>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

using Blobs = QList<std::shared_ptr<QBPDFTextBlob>>;

// Gives null when parsing fails or yields no page, so callers assert the result before using it.
// The document pointer held here ends with the call; pageShowing() below hands its document to the
// caller instead.
std::shared_ptr<QBPDFPage> firstPageOf(const std::vector<PdfBuilder::Page> &pages)
{
    const auto document = QBPDFDocument::initWithData(PdfBuilder::withPages(pages).build());
    return document && !document->pages().isEmpty() ? document->pages().first() : nullptr;
}

// Asking for this text prepares a page that is not prepared yet, so a check of the unprepared
// state has to come before it.
std::shared_ptr<qbpdf::AttributedString> richTextOf(const QBPDFPage &page)
{
    return qbpdf::QBPDFPagePrivate::get(page).richPageString();
}

// A line of one-character blobs "a", "b", ... starting at page-text position `start`.
std::shared_ptr<QBPDFBaseline> lineOf(int blobCount, qsizetype start)
{
    Blobs blobs;
    for (int i = 0; i < blobCount; ++i) {
        auto blob = QBPDFTextBlob::textBlobAt({10.0 * i, 0}, 8, -2, {}, nullptr, {}, QString(QChar(u'a' + i)));
        // The last blob's range is 2 long although its string has one character, because it also
        // holds the line feed. lineOf(4, 3) gives the blobs {3, 1}, {4, 1}, {5, 1} and {6, 2} in
        // the line {3, 5}.
        blob->setRangeInPageString({start + i, i + 1 == blobCount ? 2 : 1});
        blobs.append(blob);
    }
    return QBPDFBaseline::baselineWithBlobs(blobs, {start, blobCount + 1});
}

} // namespace

TEST(QBPDFPageTextTest, PageWithoutTextIsPreparedEmpty)
{
    const auto page = firstPageOf({{612, 792, "0 0 1 rg 10 10 100 100 re f"}});
    ASSERT_TRUE(page);
    // The page string comes first because asking for it is what prepares the page; the next check
    // relies on that.
    EXPECT_TRUE(page->pageString().isEmpty());
    EXPECT_TRUE(page->preparedForSearch());
    EXPECT_TRUE(page->baselines().isEmpty());
    EXPECT_TRUE(richTextOf(*page)->isEmpty());
    EXPECT_TRUE(page->streamStructure());
}

TEST(QBPDFPageTextTest, SplittingABaselineInsertsItsPartsAfterIt)
{
    const auto page = firstPageOf({{}});
    ASSERT_TRUE(page);
    // The guard holds the page's text lock to the end of the test, so setPageBaselines, baselines
    // and splitBaseline must all work on a thread that already has it.
    std::lock_guard guard(qbpdf::QBPDFPagePrivate::get(*page).text().lock());

    // The run starts the line: the line keeps it, the tail follows it, also as the last line.
    const auto before = lineOf(2, 0);
    const auto line = lineOf(4, 3);
    page->setPageBaselines({before, line});
    // Copied before the split, since afterwards the line itself holds just the first two blobs and
    // the tail could not be compared with them.
    const Blobs blobs = line->blobs();
    // Null here does not mean that nothing happened: the run stays in the line it was given, so
    // there is no new middle line to return, yet the list grows from two lines to three.
    EXPECT_FALSE(page->splitBaseline(line, {blobs[0], blobs[1]}));
    ASSERT_EQ(page->baselines().size(), 3);
    EXPECT_EQ(page->baselines()[1], line);
    EXPECT_EQ(line->blobs(), Blobs(blobs.begin(), blobs.begin() + 2));
    EXPECT_EQ(page->baselines()[2]->blobs(), Blobs(blobs.begin() + 2, blobs.end()));
    // The tail holds the blobs {5, 1} and {6, 2}, so its range starts at 5 and is 3 long, line
    // feed included.
    EXPECT_EQ(page->baselines()[2]->rangeInPageString(), (qbpdf::Range{5, 3}));

    // A run inside a line: the middle comes right after the line, the tail after the middle.
    const auto inner = lineOf(4, 0);
    // Both lines start at text position 0, so the checks below are about places in the list, not
    // about ranges that follow each other.
    page->setPageBaselines({inner, before});
    const Blobs innerBlobs = inner->blobs();
    const auto middle = page->splitBaseline(inner, {innerBlobs[1], innerBlobs[2]});
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->blobs(), Blobs(innerBlobs.begin() + 1, innerBlobs.begin() + 3));
    // The blobs at positions 1 and 2 are one character each. The line feed stays with the tail,
    // whose single blob is {3, 2}.
    EXPECT_EQ(middle->rangeInPageString(), (qbpdf::Range{1, 2}));
    ASSERT_EQ(page->baselines().size(), 4);
    EXPECT_EQ(page->baselines()[1], middle);
    EXPECT_EQ(page->baselines()[2]->blobs(), Blobs{innerBlobs[3]});
    EXPECT_EQ(page->baselines()[3], before);

    // Here null does mean that nothing was split, which the unchanged count of four lines
    // confirms.
    EXPECT_FALSE(page->splitBaseline(before, {innerBlobs[0]})) << "a run from another line";
    EXPECT_EQ(page->baselines().size(), 4);
}

namespace {

// A page showing `content` with font F1 = `fontDictionary`.
std::shared_ptr<QBPDFPage> pageShowing(const QByteArray &content, std::shared_ptr<QBPDFDocument> &document,
                                       const QByteArray &fontDictionary = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
{
    PdfBuilder pdf = PdfBuilder::withPages({{300, 300, content}});
    pdf.set(3, fontDictionary);
    // Used when the font dictionary names 10 0 R as its descriptor; the default Helvetica
    // dictionary does not refer to it.
    pdf.set(10, "<< /Type /FontDescriptor /FontName /ABCDEF+NoSuchFontXyz /Flags 262146 /FontBBox [0 -200 1000 800] "
                "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    // Assigned to the caller's variable before the page is looked up, so the document lives as
    // long as the caller keeps it, and it is set even when the result is null for want of a page.
    document = QBPDFDocument::initWithData(pdf.build());
    return document && !document->pages().isEmpty() ? document->pages().first() : nullptr;
}

// The bar between the strings shows where one run ends and the next begins, which the page string
// alone cannot tell.
QString textOf(const QList<std::shared_ptr<QBPDFTextBlob>> &blobs)
{
    QStringList strings;
    for (const auto &blob : blobs)
        strings.append(blob->string());
    return strings.join(u'|');
}

} // namespace

TEST(QBPDFPageTextTest, PageTextFollowsReadingOrderLineByLine)
{
    std::shared_ptr<QBPDFDocument> document;
    // Drawn bottom line first; "there" continues the top line a little lower.
    const auto page = pageShowing("BT /F1 12 Tf 20 100 Td (World) Tj ET "
                                  "BT /F1 12 Tf 20 200 Td (Hello) Tj 40 -1 Td (there) Tj ET",
                                  document);
    ASSERT_TRUE(page);
    page->prepareForSearch();
    // The runs lie apart on the page: a space between them, held by the first.
    EXPECT_EQ(page->pageString(), u"Hello there\nWorld\n"_s);
    // The space between the runs is in the page string and in the first blob's range, but not in
    // that blob's own string.
    EXPECT_EQ(textOf(page->textBlobs()), u"Hello|there|World"_s);
    const auto baselines = page->baselines();
    ASSERT_EQ(baselines.size(), 2);
    // "Hello there" and its line feed make 12 characters, so the second line starts at 12 and
    // "World" with its feed takes 6. Within the first line, "Hello" and the space take 6 and
    // "there" and the feed the other 6.
    EXPECT_EQ(baselines[0]->rangeInPageString(), (qbpdf::Range{0, 12}));
    EXPECT_EQ(baselines[1]->rangeInPageString(), (qbpdf::Range{12, 6}));
    EXPECT_EQ(page->textBlobs()[0]->rangeInPageString(), (qbpdf::Range{0, 6}));
    EXPECT_EQ(page->textBlobs()[1]->rangeInPageString(), (qbpdf::Range{6, 6}));

    // The display font at the blob's size, the fill colour, no kerning.
    const qbpdf::TextAttributes attributes = richTextOf(*page)->attributesAt(0);
    ASSERT_TRUE(attributes.font);
    EXPECT_EQ(attributes.font->size(), 12);
    EXPECT_EQ(attributes.foregroundColor, QColor(Qt::black));
    EXPECT_FALSE(attributes.kern);
    EXPECT_FALSE(richTextOf(*page)->attributesAt(5).font) << "spaces between runs carry no attributes";
    EXPECT_FALSE(richTextOf(*page)->attributesAt(11).font) << "line feeds carry no attributes";
}

TEST(QBPDFPageTextTest, PreparingAgainOnlyAfterAReset)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto page = pageShowing("BT /F1 12 Tf 0.5 Tc 20 100 Td (a) Tj ET", document);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->streamStructure());
    EXPECT_TRUE(page->preparedForSearch()) << "the structure is made by preparing the text";
    const auto pageText = richTextOf(*page);
    EXPECT_EQ(pageText->attributesAt(0).kern, 6.0f);

    page->prepareForSearch();
    // Pointers are compared, not contents: the same object coming back shows that the second call
    // built nothing.
    EXPECT_EQ(richTextOf(*page), pageText);
    page->resetContent();
    EXPECT_FALSE(page->preparedForSearch());
    page->prepareForSearch();
    // The old text is still held by pageText, so a rebuilt one cannot land at the same address and
    // the pointers must differ.
    EXPECT_NE(richTextOf(*page), pageText);
    EXPECT_EQ(page->pageString(), u"a\n"_s);
    ASSERT_EQ(page->baselines().size(), 1);

    const auto copy = page->copy();
    EXPECT_TRUE(copy->preparedForSearch());
    EXPECT_EQ(copy->pageString(), u"a\n"_s);
    // The lists compare their shared pointers, so the copy has to hold the same line objects, not
    // equal ones made anew.
    EXPECT_EQ(copy->baselines(), page->baselines());
}

TEST(QBPDFPageTextTest, SubsetFontsAreMatchedByTheirNameOrTheirDescriptor)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto page = pageShowing("BT /F1 12 Tf 20 100 Td (a) Tj ET", document,
                                  "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+NoSuchFontXyz /FirstChar 97 "
                                  "/LastChar 97 /Widths [500] /FontDescriptor 10 0 R >>");
    ASSERT_TRUE(page);
    page->prepareForSearch();
    const auto font = richTextOf(*page)->attributesAt(0).font;
    ASSERT_TRUE(font);
    // The name has lost its subset tag, "ABCDEF+", and the match kept beside it equals the font
    // the text carries.
    EXPECT_EQ(page->lastFontName(), u"NoSuchFontXyz"_s);
    EXPECT_EQ(page->lastFontMatch(), font);
    // No such font is installed: flags 0x40002 (serif, forced bold) ask for bold Times.
    const auto boldTimes = qbpdf::PlatformFont::fontWithFamily(u"Times"_s, {true, false}, 12);
    // Skipping this late lets the checks of the name and the match above run on systems without a
    // Times family.
    if (!boldTimes)
        GTEST_SKIP() << "no Times family installed";
    EXPECT_EQ(*font, *boldTimes);
}

TEST(QBPDFPageTextTest, ResetAndReplacedProductsAreReported)
{
    std::shared_ptr<QBPDFDocument> document;
    const auto page = pageShowing("BT /F1 12 Tf 20 100 Td (Hello) Tj ET", document);
    ASSERT_TRUE(page);
    page->prepareForSearch();
    EXPECT_EQ(page->pageString(), u"Hello\n"_s);

    QStringList heard;
    auto &center = qbpdf::NotificationCenter::defaultCenter();
    const auto textBlobsToken = center.addObserver(u"textBlobs"_s, page.get(), [&](const qbpdf::Notification &n) { heard.append(n.name); });
    const auto baselinesToken = center.addObserver(u"baselines"_s, page.get(), [&](const qbpdf::Notification &n) { heard.append(n.name); });
    // Set before the lists are replaced, so that the last check of this part can show the cached
    // data is gone once new blobs and lines are in.
    page->setOcrPDFData("%PDF-cached");
    // The page gets back the list it already has and still has to report it: the notification
    // follows the call, not a change of content.
    page->setPageTextBlobs(page->textBlobs());
    page->setPageBaselines(page->baselines());
    // The observers write to the local list `heard`, so they are removed before it goes out of
    // scope, and before the reset below could add to it.
    center.removeObserver(textBlobsToken);
    center.removeObserver(baselinesToken);
    EXPECT_EQ(heard, (QStringList{u"textBlobs"_s, u"baselines"_s}));
    EXPECT_TRUE(page->ocrPDFData().isEmpty());

    // A reset leaves no text of the old parse behind, and the page is prepared anew on first use.
    page->resetContent();
    // This check and the next look at the state without preparing the page. They have to stay
    // ahead of richTextOf(), which fills the text again.
    EXPECT_FALSE(page->preparedForSearch());
    EXPECT_TRUE(qbpdf::QBPDFPagePrivate::get(*page).text().pageText()->isEmpty());
    EXPECT_EQ(richTextOf(*page)->string(), u"Hello\n"_s);
    EXPECT_EQ(page->pageString(), u"Hello\n"_s);
}

TEST(QBPDFPageTextTest, PageTextAsTheFirstCallOfAFreshPage)
{
    // Several threads ask a page nobody prepared for its text at once: each gets the whole text.
    std::shared_ptr<QBPDFDocument> document;
    const auto page = pageShowing("BT /F1 12 Tf 20 200 Td (Hello) Tj 0 -20 Td (World) Tj ET", document);
    ASSERT_TRUE(page);
    // Makes sure that building and opening the document prepared nothing; otherwise the threads
    // would merely read a finished text.
    ASSERT_FALSE(page->preparedForSearch());
    QString seen[4];
    std::vector<std::thread> threads;
    // Each thread writes to its own element of `seen`. The captured reference is bound to that
    // element, not to the loop variable, so it stays valid after the iteration.
    for (QString &text : seen)
        threads.emplace_back([&page, &text] { text = page->pageString(); });
    // The strings are read after all threads are joined, which also makes what they wrote visible
    // here.
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &text : seen)
        EXPECT_EQ(text, u"Hello\nWorld\n"_s);
    const auto blobs = page->textBlobs();
    ASSERT_EQ(blobs.size(), 2);
    EXPECT_EQ(page->pageString(), u"Hello\nWorld\n"_s);
    EXPECT_EQ(page->textBlobs(), blobs) << "a prepared page is not parsed again";
}

// Forms without text that each draw the next one twice, as deep as forms are read, before the
// page's text: each form is read once, not once for every way of reaching it (2^30 reads).
TEST(QBPDFPageTextTest, ShowsTextReadsAFormDrawnManyTimesOnce)
{
    constexpr int kLevels = 30;
    PdfBuilder pdf = PdfBuilder::withPages({{300, 300, "q /Fm Do Q BT /F1 12 Tf 10 150 Td (After) Tj ET"}});
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // Replaces the page object so that its resources name the first form, and therefore has to
    // repeat the font and the content reference.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] "
               "/Resources << /Font << /F1 3 0 R >> /XObject << /Fm 10 0 R >> >> /Contents 5 0 R >>");
    // Level 0 is object 10 and draws object 11 twice, and so on to level 28, object 38, which
    // draws object 39. That last form has no resources and fills a rectangle, which ends the
    // chain. Each form finds the next under the same name, /Fm, in resources of its own.
    for (int level = 0; level < kLevels; ++level) {
        const bool last = level == kLevels - 1;
        const QByteArray resources = last ? "" : "/Resources << /XObject << /Fm " + QByteArray::number(11 + level) + " 0 R >> >>";
        pdf.setStream(10 + level, "/Type /XObject /Subtype /Form /BBox [0 0 1 1] " + resources,
                      last ? "0 0 1 1 re f" : "/Fm Do /Fm Do");
    }
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document && !document->pages().isEmpty());
    // No time is measured: reading a form again for every way of reaching it would show as a test
    // that does not finish.
    EXPECT_TRUE(document->pages().first()->showsText());
}

TEST(QBPDFPageTextTest, ShowsTextAnswersAsTheLinesWould)
{
    // A form drawing text, and a Type3 font whose one glyph is a filled square.
    const QByteArray type3 = "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                             "/CharProcs << /square 11 0 R >> /Encoding << /Differences [65 /square] >> "
                             "/FirstChar 65 /LastChar 65 /Widths [1000] >>";
    const struct
    {
        const char *name;
        QByteArray content;
        bool showsText;
        // The defaults let most cases give just a name, a content and an answer. The default form
        // holds text in every such case, so "paths only" also shows that a form counts when it is
        // drawn, not when it is merely listed in the resources.
        QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
        QByteArray formContent = "BT /F1 12 Tf 10 20 Td (Form) Tj ET";
    } cases[] = {
        {"paths only", "0 0 1 rg 10 10 100 100 re f", false},
        {"a string", "BT /F1 12 Tf 10 150 Td (Hello) Tj ET", true},
        {"a space", "BT /F1 12 Tf 10 150 Td ( ) Tj ET", true},
        {"invisible (recognised) text", "BT 3 Tr /F1 12 Tf 10 150 Td (Recognised) Tj ET", true},
        {"an empty string", "BT /F1 12 Tf 10 150 Td () Tj ET", false},
        {"an empty array", "BT /F1 12 Tf 10 150 Td [] TJ ET", false},
        {"text object without strings", "BT /F1 12 Tf 10 150 Td ET", false},
        {"text in a form", "q /Fm1 Do Q", true},
        {"a Type3 glyph", "BT /F1 12 Tf 10 150 Td (A) Tj ET", true, type3},
        {"inline image data that spells text", "BI /W 5 /H 1 /BPC 8 /CS /G ID (a)Tj EI 0 0 1 1 re f", false},
        {"a form that draws itself", "q /Fm1 Do Q", false, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "q /Fm1 Do Q"},
        {"q glued to its numbers", "q1 0 0 1 5 5 cm BT /F1 12 Tf (A) Tj ET Q", true},
        {"a quote with its three operands", "BT /F1 12 Tf 14 TL 1 2 (A) \" ET", true},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        PdfBuilder pdf = PdfBuilder::withPages({{300, 300, each.content}});
        pdf.set(3, each.font);
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] "
                   "/Resources << /Font << /F1 3 0 R >> /XObject << /Fm1 10 0 R >> >> /Contents 5 0 R >>");
        // The form lists itself as /Fm1, so in the case of the form that draws itself the name
        // resolves and the reading has to stop at the cycle and answer false.
        pdf.setStream(10, "/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << /Font << /F1 3 0 R >> /XObject << /Fm1 10 0 R >> >>",
                      each.formContent);
        // The glyph procedure of the Type3 font. It paints a rectangle, but the string that shows
        // it still counts as text.
        pdf.setStream(11, "", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
        const QByteArray bytes = pdf.build();

        const auto asked = QBPDFDocument::initWithData(bytes);
        ASSERT_TRUE(asked && !asked->pages().isEmpty());
        const auto page = asked->pages().first();
        // The first question put to this page, so the answer cannot come from a text model made
        // earlier.
        EXPECT_EQ(page->showsText(), each.showsText);
        // A page without text is left prepared (its model is empty); text is not modelled.
        EXPECT_EQ(page->preparedForSearch(), !each.showsText);
        // Empty for pages with text as well, because baselines() does not prepare the page.
        EXPECT_TRUE(page->baselines().isEmpty());
        EXPECT_TRUE(page->pageTextBlobs().isEmpty()) << "the parse made for the answer is let go";

        // What the text model finds on a page of its own, and the prepared page's answer.
        const auto prepared = QBPDFDocument::initWithData(bytes);
        ASSERT_TRUE(prepared && !prepared->pages().isEmpty());
        prepared->pages().first()->prepareForSearch();
        EXPECT_EQ(!prepared->pages().first()->baselines().isEmpty(), each.showsText);
        EXPECT_EQ(prepared->pages().first()->showsText(), each.showsText);
        // For a page with text this is the first full preparation. Its result has to match that of
        // the other document, where showsText() was not asked beforehand.
        page->prepareForSearch();
        EXPECT_EQ(page->pageString(), prepared->pages().first()->pageString()) << "asking first changes nothing";
    }
}
