/*
 * Checks how a PDF page is presented to assistive technology, through AccessibleTree directly and
 * through the a11y and word-at commands. A fixture's bytes are opened as a document, a tree is
 * built on it, and elements are reached from the root by way of the page: its text is child 0 and
 * its fields follow. Positions are in points with y running up the page. The last test needs the
 * corpus and pdftotext, and compares words and positions with that tool's output.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/pageview/PageViewFixtures.h"
#include "support/TestCorpus.h"

#include "model/document/RZPDFDocument.h"
#include "services/pageview/AccessibleTree.h"

#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Element = AccessibleTree::Element;
// Sets every permission bit except the lowest two, which PDF reserves as zero. form() also takes
// this value as the sign that no encryption is wanted.
constexpr quint32 everything = 0xFFFFFFFC;
// The PDF permission to copy text, which is separate from the one for accessibility.
constexpr quint32 extractBit = 1u << 4;

// A PDF keeps its permissions in the encryption dictionary, so a restricted form has to be
// encrypted, while an unrestricted one is opened as it is.
std::shared_ptr<RZPDFDocument> form(quint32 permissions = everything)
{
    const QByteArray pdf = PageViewFixtures::formWithCalculation({});
    return ModelFixtures::opened(permissions == everything ? pdf
                                                           : ModelFixtures::encrypted(pdf, QString(), u"owner"_s, permissions));
}

// Words, each as often as it occurs.
QStringList words(const QString &text)
{
    // Any run of white space separates words, so differences in line breaks or spacing between two
    // texts do not count.
    QStringList list = text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    list.sort();
    return list;
}

// The share of `expected`'s words that `actual` holds too.
double shareFound(QStringList expected, QStringList actual)
{
    // Each match is removed from the local copy of actual, so a repeated word must be there as
    // often as expected: {a, a, b} against {a, b} gives 2/3. An empty expected list counts as
    // fully found, which also avoids dividing by zero.
    qsizetype found = 0;
    for (const QString &word : std::as_const(expected))
        found += actual.removeOne(word);
    return expected.isEmpty() ? 1 : double(found) / expected.size();
}

} // namespace

TEST(AccessibleTree, PagesHoldTheirTextAndThenTheirFields)
{
    const auto document = form();
    document->setFieldName(u"B"_s, u"3"_s);
    const AccessibleTree tree(document);
    ASSERT_EQ(tree.childCount(tree.root()), 1);
    const Element page = tree.child(tree.root(), 0);
    EXPECT_EQ(tree.role(page), QAccessible::Grouping);
    EXPECT_EQ(tree.name(page), u"page 1"_s);
    EXPECT_EQ(tree.parent(page), tree.root());
    // One text element and three fields. The indices used below depend on this count, so the test
    // stops if it is wrong.
    ASSERT_EQ(tree.childCount(page), 4);

    const Element text = tree.child(page, 0);
    EXPECT_EQ(tree.role(text), QAccessible::StaticText);
    EXPECT_EQ(tree.value(text).trimmed(), u"Folvex"_s);
    // The end of the range is exclusive: 1 to 3 covers characters 1 and 2 of "Folvex".
    EXPECT_EQ(tree.text(text, 1, 3), u"ol"_s);
    const QRectF word = tree.boundsForRange(text, 0, 6);
    // The tolerance of a point leaves room for the gap between the drawing position and the edge
    // of the first glyph.
    EXPECT_NEAR(word.x(), 72, 1);
    EXPECT_TRUE(word.contains(QPointF(100, 605))) << word.x() << " " << word.y() << " " << word.width();

    QStringList fields;
    for (qint64 index = 1; index < 4; ++index) {
        const Element field = tree.child(page, index);
        EXPECT_EQ(tree.parent(field), page);
        // Joins role, name and value into one string, so a single comparison covers all three and
        // the order of the fields. B shows the value set above, while A and SUM stay empty.
        fields.append(AccessibleTree::roleName(tree.role(field)) + u' ' + tree.name(field) + u'=' + tree.value(field));
    }
    EXPECT_EQ(fields, (QStringList{u"EditableText A="_s, u"EditableText B=3"_s, u"EditableText SUM="_s}));

    // Field B spans 110 to 190 across, 700 to 720 up.
    EXPECT_EQ(tree.childAt(page, {150, 710}), tree.child(page, 2));
    // No field lies at this point, and the page's text element is returned although no word is
    // there either.
    EXPECT_EQ(tree.childAt(page, {300, 300}), text);
}

TEST(AccessibleTree, PageTextAndObjectsShareThePageSpaceOfAnOffsetPage)
{
    const AccessibleTree tree(ModelFixtures::opened(PageViewFixtures::offsetForm()));
    const Element page = tree.child(tree.root(), 0);
    // The page is reported from the origin whatever its own box says; text, fields and hit tests
    // have to be shifted by the same amount to match it.
    EXPECT_EQ(tree.bounds(page), QRectF(0, 0, 612, 792));
    ASSERT_EQ(tree.childCount(page), 2);
    const Element text = tree.child(page, 0);
    const Element field = tree.child(page, 1);
    // The same places as on the page of the form whose box starts at the origin.
    EXPECT_EQ(tree.bounds(field), QRectF(110, 700, 80, 20));
    const QRectF word = tree.boundsForRange(text, 0, 6);
    EXPECT_NEAR(word.x(), 72, 1);
    EXPECT_TRUE(word.contains(QPointF(100, 605))) << word.x() << " " << word.y();
    EXPECT_TRUE(tree.bounds(page).contains(word));
    EXPECT_EQ(tree.childAt(page, {150, 710}), field);
    // Goes from text to bounds and back to the element, which fails if bounds and hit testing use
    // different origins.
    EXPECT_EQ(tree.childAt(page, word.center()), text);
}

TEST(AccessibleTree, FieldsStayVisibleWhateverThePermissions)
{
    // Forbidding copying alone leaves the text available, because the accessibility permission is
    // still set. It is hidden in the third case, where both bits are cleared.
    const struct
    {
        const char *name;
        quint32 permissions;
        bool textShown;
    } cases[] = {
        {"everything allowed", everything, true},
        {"copying forbidden, accessibility allowed", everything & ~extractBit, true},
        {"accessibility forbidden", everything & ~(extractBit | AccessibleTree::kAccessibilityExtraction), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AccessibleTree tree(form(c.permissions));
        const Element page = tree.child(tree.root(), 0);
        EXPECT_FALSE(tree.isIgnored(page));
        // Hidden text is still child 0, only marked as ignored, so the fields keep their indices
        // from 1 on.
        EXPECT_EQ(tree.isIgnored(tree.child(page, 0)), !c.textShown);
        for (qint64 index = 1; index < tree.childCount(page); ++index)
            EXPECT_FALSE(tree.isIgnored(tree.child(page, index)));
    }
}

// Adds nothing to FolderTest; it gives these tests a suite of their own with the base's file(),
// whose result is the path passed to the tool.
class PageTextCommandTest : public FolderTest
{
};

TEST_F(PageTextCommandTest, A11yListsTextAndFieldsAndWordAtFindsWords)
{
    const QString source = file(u"form.pdf"_s, PageViewFixtures::formWithCalculation({}));
    const ToolRun a11y = folvexdoc({u"a11y"_s, source});
    ASSERT_EQ(a11y.status, 0) << a11y.err.toStdString();
    EXPECT_TRUE(a11y.out.startsWith(u"page 1\ntext "_s));
    EXPECT_TRUE(a11y.out.contains(u"\nFolvex\n"_s));
    // An empty field value is printed as "-".
    EXPECT_TRUE(a11y.out.endsWith(u"object EditableText A -\nobject EditableText B -\nobject EditableText SUM -\n"_s));

    // "Folvex" is drawn at (72, 600) in 24-point Helvetica.
    EXPECT_EQ(folvexdoc({u"word-at"_s, source, u"--page"_s, u"1"_s, u"--at"_s, u"100"_s, u"607"_s}).out,
              u"word Folvex\n"_s);
    // Unlike childAt(), which falls back to the text element at this same point, word-at needs a
    // word under it.
    EXPECT_EQ(folvexdoc({u"word-at"_s, source, u"--page"_s, u"1"_s, u"--at"_s, u"300"_s, u"300"_s}).out,
              u"word none\n"_s);
    // Leaving out --at is answered with exit status 2.
    EXPECT_EQ(folvexdoc({u"word-at"_s, source, u"--page"_s, u"1"_s}).status, 2);
}

// Text turned a quarter and shown one glyph at a time, each placed by its own matrix at
// Helvetica's advance: a point on any of its glyphs finds the whole word.
TEST_F(PageTextCommandTest, WordAtFindsWholeWordsOfQuarterTurnedGlyphs)
{
    // Helvetica's advance widths in thousandths of the font size. At 10 points a glyph advances
    // width / 100 points, so V takes 6.67.
    const QHash<char, int> widths{{'V', 667}, {'e', 556}, {'r', 333}, {'t', 278}, {'i', 222}, {'c', 500}, {'a', 556},
                                  {'l', 222}, {'w', 722}, {'n', 556}, {'g', 556}, {' ', 278}};
    const struct
    {
        const char *turn;
        QByteArray matrix;
        int step; // +1: the text runs up the page
    } cases[] = {{"up", "0 1 -1 0", 1}, {"down", "0 -1 1 0", -1}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.turn);
        // The text is about 65 points long: turned up it runs from 300 to 365, turned down from
        // 500 to 435.
        const double start = entry.step > 0 ? 300 : 500;
        QByteArray content = "BT /F1 10 Tf ";
        double along = start;
        // The view ends before the literal's terminating zero; looping over the bare literal would
        // draw that byte as one more glyph.
        for (const char glyph : QByteArrayView("Vertical writing")) {
            // Tm sets an absolute position, so nothing in the content joins the glyphs into words
            // except where they stand.
            content += entry.matrix + " 300 " + QByteArray::number(along) + " Tm (" + glyph + ") Tj ";
            along += entry.step * widths.value(glyph) / 100.0;
        }
        const QString pdf = file(u"turned.pdf"_s, ModelFixtures::helveticaPage(content + "ET"));
        // The glyphs stand left of x 300 turned up, right of it turned down; "writing" starts
        // about 36 points along the column.
        const double across = 300 - entry.step * 4;
        // Distances along the column: 3 falls on V, 30 on the a of "Vertical" (25.56 to 31.12) and
        // 55 on the n of "writing" (53.89 to 59.45). Turned down, 55 means y = 500 - 55 = 445.
        for (const auto &[distance, word] : {std::pair{3.0, u"Vertical"_s}, {30.0, u"Vertical"_s}, {55.0, u"writing"_s}}) {
            const double y = start + entry.step * distance;
            EXPECT_EQ(folvexdoc({u"word-at"_s, pdf, u"--page"_s, u"1"_s, u"--at"_s, QString::number(across), QString::number(y)}).out,
                      u"word "_s + word + u"\n"_s)
                << distance;
        }
    }
}

TEST(PageTextCorpus, A11yTextAndWordAtAgreeWithPdftotext)
{
    SKIP_WITHOUT_CORPUS();
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "needs pdftotext";
    for (const auto &name : {u"pdfcpu__pkg_testdata_xdp_2.0.pdf"_s,
                             u"pdfcpu__pkg_samples_signatures_adbe.x509.rsa_sha1_sample01.pdf"_s,
                             u"pdfcpu__pkg_samples_stamp_text_TextMarginsRoundCornersAndColoredBorder.pdf"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString pdf = TestCorpus::filePath(name);
        const QStringList theirs =
            words(toolOutput(u"pdftotext"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, u"-"_s}));
        const ToolRun a11y = folvexdoc({u"a11y"_s, pdf, u"--page"_s, u"1"_s});
        ASSERT_EQ(a11y.status, 0);
        // Drops the "page" and "text" heading lines; the field lines go next, leaving only the
        // page's text.
        QStringList textLines = a11y.out.split(u'\n').mid(2);
        textLines.removeIf([](const QString &line) { return line.startsWith(u"object "_s); });
        const QStringList ours = words(textLines.join(u'\n'));
        // Checked in both directions: the first comparison catches words that were lost, the
        // second words that were added or split.
        EXPECT_GE(shareFound(theirs, ours), 0.9);
        EXPECT_GE(shareFound(ours, theirs), 0.9);

        // The centres of pdftotext's words (y down from the top of a 792-point page).
        const QString boxes = toolOutput(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, u"-"_s});
        // The first alternative matches the page's height, the second a word made up only of
        // letters, digits or underscores. The page tag comes before its words, so the height is
        // known by the time a word needs it.
        const QRegularExpression wordBox(
            uR"re(height="([\d.]+)"|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(\w+)</word>)re"_s);
        double pageHeight = 0;
        qsizetype asked = 0;
        qsizetype answered = 0;
        for (const auto &match : wordBox.globalMatch(boxes)) {
            if (!match.captured(1).isEmpty()) {
                pageHeight = match.captured(1).toDouble();
                continue;
            }
            // Single characters are passed over, and at most 12 words per document are tried,
            // since each one runs the tool again.
            if (match.captured(6).size() < 2 || asked >= 12)
                continue;
            const double x = (match.captured(2).toDouble() + match.captured(4).toDouble()) / 2;
            // Turns y around: on a page 792 high, a word from 100 to 112 down has its centre at
            // 792 - 106 = 686.
            const double y = pageHeight - (match.captured(3).toDouble() + match.captured(5).toDouble()) / 2;
            const ToolRun at = folvexdoc({u"word-at"_s, pdf, u"--page"_s, u"1"_s, u"--at"_s, QString::number(x),
                                          QString::number(y)});
            ++asked;
            answered += at.out.trimmed() == u"word "_s + match.captured(6);
        }
        // Without this, a page on which no word matched would pass the next check as 0 of 0.
        EXPECT_GT(asked, 0);
        // Integer division rounds the threshold down: of 12 words, 10 must be found.
        EXPECT_GE(answered, asked * 9 / 10) << answered << " of " << asked;
    }
}
