#include "model/ModelFixtures.h"

#include "model/commands/TextCorrection.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/search/DocumentSearch.h"
#include "model/search/SearchActions.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Each word on a line of its own.
QByteArray lines(const QList<QByteArray> &words)
{
    QByteArray content = "BT /F1 24 Tf 72 600 Td";
    for (const QByteArray &word : words)
        content += " (" + word + ") Tj 0 -30 Td";
    return content + " ET";
}

// Page 1 "alpha beta alpha", page 2 nothing to find, page 3 "ALPHA aaaa".
std::shared_ptr<RZPDFDocument> threePages()
{
    return ModelFixtures::opened(PdfBuilder::withPages({{612, 792, lines({"alpha", "beta", "alpha"})},
                                                        {612, 792, lines({"nothing", "here"})},
                                                        {612, 792, lines({"ALPHA", "aaaa"})}})
                                     .build());
}

QString pageText(const RZPDFDocument &document, qint64 index)
{
    const auto pdfPage = document.pageAtIndex(index)->pdfPage();
    pdfPage->prepareForSelection();
    return pdfPage->pageString().simplified();
}

std::vector<std::pair<qint64, qsizetype>> rows(const DocumentSearch &search)
{
    std::vector<std::pair<qint64, qsizetype>> found;
    for (qsizetype row = 0; row < search.count(); ++row)
        found.emplace_back(search.record(row)->page, search.record(row)->location);
    return found;
}

// A search of "alpha" over the three pages, done, with the actions over it.
class SearchActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        search.start(u"alpha"_s);
        search.waitForFinished();
    }

    std::shared_ptr<RZPDFDocument> document = threePages();
    DocumentSearch search{document};
    SearchActions actions{document, search};
};

TEST(DocumentSearchTest, RowsRunInPageOrderWithoutOverlapAndHonourCase)
{
    const auto document = threePages();
    DocumentSearch search(document);
    QSignalSpy started(&search, &DocumentSearch::actionStarted);
    QSignalSpy finished(&search, &DocumentSearch::searchFinished);
    search.start(u"alpha"_s);
    search.waitForFinished();
    EXPECT_EQ(rows(search), (std::vector<std::pair<qint64, qsizetype>>{{0, 0}, {0, 11}, {2, 0}}));
    EXPECT_EQ(search.pagesWithResults(), 2);
    EXPECT_EQ(started.size(), 1);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().value<qsizetype>(), 3);
    EXPECT_EQ(search.record(3), nullptr);
    QTest::qWait(2 * DocumentSearch::kReportIntervalMs);
    EXPECT_EQ(started.size(), 1) << "searching changes nothing that would start it again";
    EXPECT_EQ(search.record(-1), nullptr);

    search.start(u"alpha"_s, false);
    search.waitForFinished();
    EXPECT_EQ(search.count(), 2) << "case-sensitive: ALPHA is not found";

    search.start(u"aa"_s);
    search.waitForFinished();
    EXPECT_EQ(rows(search), (std::vector<std::pair<qint64, qsizetype>>{{2, 6}, {2, 8}})) << "aaaa holds two, not three";
}

TEST(DocumentSearchTest, OddTextIsSearchedLiterallyAndTheLastOfManyStartsCounts)
{
    const auto document = threePages();
    DocumentSearch search(document);
    for (const QString &odd : {QString(10000, u'a'), u"\x01\x02"_s, QString(QChar(0xD800)), u"(("_s})
        search.start(odd);
    // Fast typing: only the last text's search ends and counts.
    QSignalSpy finished(&search, &DocumentSearch::searchFinished);
    search.start(u"be"_s);
    search.waitForFinished();
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(finished.size(), 1);

    search.start(QString());
    EXPECT_EQ(search.count(), 0) << "the empty string clears the list";
    EXPECT_FALSE(search.isSearching());
}

TEST(DocumentSearchTest, ClosingTheDocumentMidSearchDropsTheWork)
{
    auto document = ModelFixtures::opened(PdfBuilder::withPages(60).build());
    auto search = std::make_unique<DocumentSearch>(document);
    search->start(u"folvex"_s);
    document.reset();
    search.reset();
    SUCCEED() << "the workers ended with the search, touching nothing closed";
}

// An edit of one page searches that page again and keeps the other pages' rows as they were;
// undo may have touched any page, so the whole document is searched again.
TEST_F(SearchActionsTest, AnEditedPageAloneIsSearchedAgainAndUndoSearchesAll)
{
    const auto thirdPageText = search.record(2)->text;
    QSignalSpy finished(&search, &DocumentSearch::searchFinished);
    TextCorrection correction(document);
    ASSERT_FALSE(correction.correct(0, {0, 5}, u"gamma"_s, TextCorrection::Kind::replace));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(rows(search), (std::vector<std::pair<qint64, qsizetype>>{{0, 11}, {2, 0}}));
    EXPECT_EQ(search.record(1)->text, thirdPageText) << "the third page was not read again";

    document->undoManager().undo();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(search.count(), 3);
    EXPECT_NE(search.record(2)->text, thirdPageText) << "after undo every page is read again";
}

TEST_F(SearchActionsTest, ReplaceAllEditsLastFirstAsOneUndoStepAndSearchesAgain)
{
    QSignalSpy selected(&search, &DocumentSearch::selectionChanged);
    const auto outcome = actions.replaceAll(u"omega"_s);
    EXPECT_EQ(outcome.acted, 3);
    EXPECT_EQ(outcome.left, 0);
    ASSERT_EQ(selected.size(), 3);
    EXPECT_EQ(selected.first().first().value<qsizetype>(), 2) << "the last row goes first";
    EXPECT_EQ(pageText(*document, 0), u"omega beta omega"_s);
    EXPECT_EQ(pageText(*document, 2), u"omega aaaa"_s);
    search.waitForFinished();
    EXPECT_EQ(search.count(), 0) << "the search ran again";

    qbpdf::UndoManager &undo = document->undoManager();
    EXPECT_EQ(undo.undoActionName(), u"Replace"_s);
    undo.undo();
    EXPECT_EQ(pageText(*document, 0), u"alpha beta alpha"_s);
    EXPECT_EQ(pageText(*document, 2), u"ALPHA aaaa"_s);
    EXPECT_FALSE(undo.canUndo()) << "one Undo took back every edit";
}

TEST_F(SearchActionsTest, RowsThatNoLongerMatchAreSkippedAndCounted)
{
    // The first page's matches are replaced behind the search's back; the list still names them.
    TextCorrection correction(document);
    ASSERT_FALSE(correction.correct(0, {11, 5}, u"gamma"_s, TextCorrection::Kind::replace));
    ASSERT_FALSE(correction.correct(0, {0, 5}, u"gamma"_s, TextCorrection::Kind::replace));
    ASSERT_EQ(search.count(), 3);
    const auto outcome = actions.redactRow(0, Redaction::Mode::block);
    EXPECT_EQ(outcome.acted, 0);
    EXPECT_EQ(outcome.left, 1);
    EXPECT_EQ(pageText(*document, 0), u"gamma beta gamma"_s);

    search.start(u"alpha"_s);
    search.waitForFinished();
    const auto redacted = actions.redactAll(Redaction::Mode::block);
    EXPECT_EQ(redacted.acted, 1);
    EXPECT_EQ(document->undoManager().undoActionName(), u"Redact"_s);
    EXPECT_FALSE(pageText(*document, 0).contains(u"alpha"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(pageText(*document, 2).contains(u"alpha"_s, Qt::CaseInsensitive));
}

TEST_F(SearchActionsTest, HighlightAllMarksEachMatchAndKeepsTheRows)
{
    const auto outcome = actions.highlightAll({});
    EXPECT_EQ(outcome.acted, 3);
    EXPECT_FALSE(search.isSearching()) << "the text is unchanged: no search again";
    EXPECT_EQ(document->undoManager().undoActionName(), u"Highlight"_s);
    document->undoManager().undo();
    EXPECT_FALSE(document->undoManager().canUndo());
}

// Page objects are searched too, whatever the case; a text box's matches are replaced inside the
// same undo step, and redaction leaves them listed and counted.
TEST_F(SearchActionsTest, TextBoxMatchesAreReplacedInTheStepAndLeftByRedaction)
{
    const auto page = document->pageAtIndex(1);
    page->imprints();
    auto storage = RZPDFTextImprint::newTextStorage();
    QTextCursor(storage.get()).insertText(u"Alpha and ALPHA"_s);
    const auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(storage), page);
    page->insertImprint(box, 0);
    document->undoManager().removeAllActions();
    search.start(u"alpha"_s, false);
    search.waitForFinished();
    ASSERT_EQ(search.count(), 4) << "two in the page text, two in the box whatever the case";
    EXPECT_TRUE(search.record(2)->isObjectMatch());
    EXPECT_EQ(search.record(2)->page, 1);

    const auto replaced = actions.replaceAll(u"omega"_s);
    EXPECT_EQ(replaced.acted, 4);
    EXPECT_EQ(box->textStorage().toPlainText(), u"omega and omega"_s);
    // Undone while the search after the edit runs: the pages read the content put back.
    document->undoManager().undo();
    EXPECT_EQ(box->textStorage().toPlainText(), u"Alpha and ALPHA"_s);
    EXPECT_EQ(pageText(*document, 0), u"alpha beta alpha"_s);
    EXPECT_FALSE(document->undoManager().canUndo()) << "the box's edits were inside the one step";

    search.start(u"alpha"_s);
    search.waitForFinished();
    const auto redacted = actions.redactAll(Redaction::Mode::block);
    EXPECT_EQ(redacted.acted, 3);
    EXPECT_EQ(redacted.left, 2) << "the box's matches stay";
    EXPECT_EQ(box->textStorage().toPlainText(), u"Alpha and ALPHA"_s);
}

TEST_F(SearchActionsTest, WithoutTheRightToChangeNothingIsDoneAndOneReasonIsGiven)
{
    document->setPermissions(QBPDFPermissions(0));
    for (const auto &outcome : {actions.replaceAll(u"x"_s), actions.redactAll(Redaction::Mode::erase),
                                actions.highlightAll({})}) {
        EXPECT_EQ(outcome.acted, 0);
        EXPECT_EQ(outcome.left, 3);
        EXPECT_TRUE(outcome.refusal.has_value());
    }
    EXPECT_FALSE(document->undoManager().canUndo());
    EXPECT_EQ(pageText(*document, 0), u"alpha beta alpha"_s);
}

// Several matches on one page: a line holding three, lines of kerned runs, and a word drawn one
// character per text object. Each edit draws the runs of its line anew, so every later match
// must be found again in the content as it now is; none may take another's characters.
std::shared_ptr<RZPDFDocument> crowdedPage()
{
    QByteArray content = "BT /F1 12 Tf 72 700 Td (trace the trace of a trace) Tj"
                         " 0 -20 Td [(a)-20(trace)15(-based)-250(compiler)]TJ"
                         " 0 -20 Td [(T)40(race)-250(Monkey)-250(and)-250(trace)]TJ ET";
    // Helvetica's advances at 12 points.
    double x = 72;
    for (const auto &[character, advance] : {std::pair('t', 3.336), {'r', 3.996}, {'a', 6.672}, {'c', 6.0}, {'e', 6.672}}) {
        content += " BT /F1 12 Tf 1 0 0 1 " + QByteArray::number(x) + " 620 Tm (" + QByteArray(1, character) + ") Tj ET";
        x += advance;
    }
    content += " BT /F1 12 Tf 110 620 Td (ends here) Tj ET";
    return ModelFixtures::opened(PdfBuilder::withPages({{612, 792, content}}).build());
}

// Searches the page for "trace", acts on all matches and checks that all `matches` were acted
// on, none is left and the `kept` words stay; the page's text afterwards.
QString actOnEveryTrace(const std::shared_ptr<RZPDFDocument> &document, qsizetype matches,
                        const std::function<SearchActions::Outcome(SearchActions &)> &act, const QStringList &kept)
{
    DocumentSearch search(document);
    SearchActions actions(document, search);
    search.start(u"trace"_s);
    search.waitForFinished();
    EXPECT_EQ(search.count(), matches) << pageText(*document, 0).toStdString();
    const auto outcome = act(actions);
    EXPECT_EQ(outcome.acted, matches);
    EXPECT_EQ(outcome.left, 0);
    const QString text = pageText(*document, 0);
    EXPECT_FALSE(text.contains(u"trace"_s, Qt::CaseInsensitive)) << text.toStdString();
    for (const QString &word : kept)
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.toStdString();
    search.waitForFinished();
    EXPECT_EQ(search.count(), 0);
    return text;
}

TEST(SearchActionsCrowdedPageTest, EveryMatchOfAPageIsActedOnInItsOwnPlace)
{
    const QStringList kept{u"the"_s, u"of a"_s, u"-based"_s, u"compiler"_s, u"Monkey and"_s, u"ends here"_s};
    const QString replaced = actOnEveryTrace(crowdedPage(), 7, [](auto &actions) { return actions.replaceAll(u"omega"_s); }, kept);
    EXPECT_EQ(replaced.count(u"omega"_s), 7) << replaced.toStdString();
    actOnEveryTrace(crowdedPage(), 7, [](auto &actions) { return actions.redactAll(Redaction::Mode::erase); }, kept);
}

// Two matches on one line after a word split over two text objects, two in one kerned line of
// another font, and one between words set apart by wide kerning. All of a page's matches are
// found before its content is rewritten, so the second match of a line is not lost to the
// first's edit, and a match is cleared only once each of its characters is drawn alone, so the
// words around it stay. A replacement the page's fonts cannot show brings a font of its own for
// each match, each under a name of its own.
std::shared_ptr<RZPDFDocument> splitWordsPage()
{
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (tra) Tj ET BT /F1 12 Tf 86.004 700 Td (ce, trace) Tj ET"
                               " BT /F2 12 Tf 72 670 Td [(tr)-5(ace)] TJ ( x trace end) Tj ET"
                               " BT /F1 12 Tf 72 640 Td [(do)-333(not)-333(trace)-333(across)] TJ ET";
    auto pdf = ModelFixtures::onePage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >>", content);
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    return ModelFixtures::opened(pdf.build());
}

TEST(SearchActionsCrowdedPageTest, SecondMatchesOfALineAndSplitWordsAreActedOnTogether)
{
    for (const bool redacting : {false, true}) {
        SCOPED_TRACE(redacting ? "redact" : "replace");
        const auto document = splitWordsPage();
        const QString text = actOnEveryTrace(
            document, 5,
            [&](auto &actions) {
                return redacting ? actions.redactAll(Redaction::Mode::block) : actions.replaceAll(u"\u0151mega"_s);
            },
            {u"x"_s, u"end"_s, u"do"_s, u"not"_s, u"across"_s});
        // The page's reading interleaves a drawn replacement with its neighbours: its first
        // letter, drawn once per replacement, counts them.
        EXPECT_EQ(text.count(u'\u0151'), redacting ? 0 : 5) << text.toStdString();
        const auto resources = document->pageAtIndex(0)->pdfPage()->pageDictionary()->dictionaryFor(u"Resources"_s);
        const auto fonts = resources->dictionaryFor(u"Font"_s);
        ASSERT_TRUE(fonts);
        EXPECT_GE(fonts->dictionaryValue().size(), redacting ? 2 : 2 + 5) << "each replacement keeps its own font";
        document->undoManager().undo();
        EXPECT_EQ(pageText(*document, 0).count(u"trace"_s), 5) << "one undo puts the page back";
        EXPECT_FALSE(document->undoManager().canUndo());
    }
}

// A match an action failed to change is passed over, so the rows after it still find their own.
TEST(SearchActionsLocateTest, PlacesAlreadyFailedArePassedOver)
{
    const auto document = threePages();
    using Target = SearchActions::TextEditTarget;
    const auto at = [&](qsizetype location, const std::vector<Target> &passed) -> qsizetype {
        const auto target =
            SearchActions::locate(*document, SearchRecord{0, location, {}, -1, {}}, u"alpha"_s, Qt::CaseInsensitive, passed);
        return target ? target->range.location : -1;
    };
    const Target first{0, {0, 5}}, second{0, {11, 5}}, elsewhere{2, {0, 5}};
    EXPECT_EQ(at(0, {}), 0);
    EXPECT_EQ(at(0, {first}), 11) << "forwards past it";
    EXPECT_EQ(at(11, {second}), 0) << "then backwards past it";
    EXPECT_EQ(at(11, {elsewhere}), 11) << "another page's place passes nothing here";
    EXPECT_EQ(at(11, {first, second}), -1);
}

} // namespace
