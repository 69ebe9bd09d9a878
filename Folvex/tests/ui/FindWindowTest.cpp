/*
 * Exercises finding, from the shortcut and the mode actions down to changed page content. The
 * fixture opens documents whose pages each show the same word once, so the number of matches
 * equals the number of pages. Searches finish asynchronously, so a test that starts one waits for
 * searchFinished before it reads the results. The standalone tests build the find window over a
 * bare widget and check only its controls and its remembered layout.
 */
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "services/find/RZSearchController.h"
#include "services/settings/QBPreferencesManager.h"
#include "support/PdfBuilder.h"
#include "ui/find/FindBar.h"
#include "ui/window/HighlightPopUpButton.h"
#include "ui/find/FindCommands.h"
#include "ui/find/RZFindWindowController.h"
#include "ui/window/PageViewSeam.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QAction>
#include <QPushButton>
#include <QComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FindWindowTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so the opener is still alive while its windows close.
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    // A document of `pages` pages, each showing "Folvex" once.
    DocumentWindow *openPages(int pages)
    {
        return openInWindow(m_opener, ModelFixtures::writeFile(m_dir, u"find.pdf"_s, PdfBuilder::withPages(pages).build()));
    }

    // The find window's visible button of that title; none when there is none.
    static QPushButton *button(const RZFindWindowController &find, const QString &title)
    {
        // isVisibleTo asks whether the button would show if the find window did, so the search
        // works whether or not the window itself is on screen, and buttons of other modes are
        // skipped.
        for (auto *candidate : find.findChildren<QPushButton *>())
            if (candidate->text() == title && candidate->isVisibleTo(&find))
                return candidate;
        return nullptr;
    }

    // The window's find window in the mode of `tag`, having searched for `string`.
    static RZFindWindowController &findIn(DocumentWindow &window, int tag, const QString &string)
    {
        RZFindWindowController &find = window.findCommands().findWindowController();
        // The mode is chosen before the search, so the results arrive with that mode's controls
        // already in place.
        find.performAltFindPanelAction(tag);
        searchAndWait(find, string);
        return find;
    }

    // Returns nothing because ASSERT needs a void function. A timeout ends only this helper, and
    // the calling test carries on with the failure recorded.
    static void searchAndWait(RZFindWindowController &find, const QString &string)
    {
        // The spy exists before Return is pressed, so even a search that ends at once is counted.
        QSignalSpy finished(&find.searchController(), &RZSearchController::searchFinished);
        find.searchField()->setText(string);
        QTest::keyClick(find.searchField(), Qt::Key_Return);
        ASSERT_TRUE(finished.wait(5000));
    }

    // The members build on each other from top to bottom: folder, defaults file, preferences,
    // opener. Reordering them would use one before it is constructed.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

// The first showing goes through the keyboard shortcut and the second through the action; both
// must lead to the same window object.
TEST_F(FindWindowTest, FindShowsTheWindowBesideTheDocumentAndItsCloseBoxOnlyHidesIt)
{
    DocumentWindow *window = openPages(2);
    ASSERT_NE(window, nullptr);
    window->setGeometry(100, 100, 800, 600);
    QTest::keySequence(window, QKeySequence(u"Ctrl+F"_s));
    RZFindWindowController *find = window->findCommands().existingFindWindowController();
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->isWindowHidden());
    EXPECT_EQ(find->frameGeometry().center().x(), window->frameGeometry().center().x())
        << "centred on the 800-wide window at x 100: x 300";
    EXPECT_EQ(find->width(), 400);
    EXPECT_EQ(find->height(), 200) << "320 points of content are shrunk to 200";
    EXPECT_EQ(find->frameGeometry().top(), window->frameGeometry().top() + 50);

    searchAndWait(*find, u"folvex"_s);
    find->close();
    EXPECT_TRUE(find->isWindowHidden());
    window->findCommands().actions().find->trigger();
    // The same pointer means that closing only hid the window, which is why the search text and
    // both rows are still there.
    EXPECT_EQ(window->findCommands().existingFindWindowController(), find);
    EXPECT_FALSE(find->isWindowHidden());
    EXPECT_EQ(find->searchField()->text(), u"folvex"_s);
    // Two pages with one match each; the lower-case search text still finds "Folvex" because case
    // is ignored at first.
    EXPECT_EQ(find->searchController().results().rowCount(), 2);
}

TEST_F(FindWindowTest, ResultsListPagesOnceAndNextAndPreviousStopAtTheEnds)
{
    DocumentWindow *window = openPages(3);
    ASSERT_NE(window, nullptr);
    RZFindWindowController &find = findIn(*window, RZFindWindowController::showFind, u"FOLVEX"_s);
    const FindResultsModel &results = find.searchController().results();
    ASSERT_EQ(results.rowCount(), 3);
    // Rows count from 0 and the page column from 1, so row 2 reads "3".
    EXPECT_EQ(results.data(results.index(2, FindResultsModel::pageColumn)).toString(), u"3"_s);
    EXPECT_EQ(results.headerData(FindResultsModel::textColumn, Qt::Horizontal).toString(), u"3 matches"_s);
    EXPECT_EQ(find.selectedRow(), 0) << "the first match shows as it arrives";

    // From row 0 two steps reach row 2, the last of three, and the page view follows to page index
    // 2.
    find.performAltFindPanelAction(RZFindWindowController::nextResult);
    find.performAltFindPanelAction(RZFindWindowController::nextResult);
    EXPECT_EQ(find.selectedRow(), 2);
    EXPECT_EQ(window->pageViewSeam().currentPage(), 2) << "the chosen match is shown";
    EXPECT_FALSE(find.setSelectedRow(3)) << "Next on the last row beeps";
    find.performAltFindPanelAction(RZFindWindowController::nextResult);
    EXPECT_EQ(find.selectedRow(), 2);
    // Back on the first row, Previous has nowhere to go and must not wrap round to row 2.
    find.setSelectedRow(0);
    find.performAltFindPanelAction(RZFindWindowController::previousResult);
    EXPECT_EQ(find.selectedRow(), 0);

    // A row whose page has left the document is dropped: the list follows the pages.
    QSignalSpy finished(&find.searchController(), &RZSearchController::searchFinished);
    // Removing the middle page starts the search again without a key press. Three rows become two,
    // and the former page 3 is now listed as page 2.
    window->document()->removePageAtIndex(1);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.data(results.index(1, FindResultsModel::pageColumn)).toString(), u"2"_s)
        << "the last page moved up: its row follows it";
}

TEST(FindWindowStandaloneTest, UseSelectionTakesTheFirstLineAndFindActionsSelectTheirMode)
{
    QWidget documentWindow;
    QString selected = u"first line\nsecond line"_s;
    // The first function supplies the selected text. It captures the string by reference, so
    // clearing the string later changes what the find window sees.
    RZFindWindowController find(&documentWindow, {[&selected] { return selected; }, {}});
    find.performAltFindPanelAction(RZFindWindowController::useSelection);
    EXPECT_EQ(find.searchField()->text(), u"first line"_s);
    selected.clear();
    EXPECT_EQ(find.findStringFromSelectedText(), u""_s) << "nothing selected: it beeps";
    // An empty selection leaves the earlier search text alone.
    EXPECT_EQ(find.searchField()->text(), u"first line"_s);

    // Each tag is paired with the index it selects in the pop-up. Find comes last, so its 0 is a
    // real change back from 3 and not just the starting value.
    for (const auto [tag, action] : {std::pair{RZFindWindowController::showRedact, 2},
                                     std::pair{RZFindWindowController::showReplace, 1},
                                     std::pair{RZFindWindowController::showHighlight, 3},
                                     std::pair{RZFindWindowController::showFind, 0}}) {
        find.performAltFindPanelAction(tag);
        EXPECT_EQ(find.findActionButton()->currentIndex(), action) << tag;
    }
    EXPECT_FALSE(find.setSelectedRow(-1)) << "Previous with no selection beeps";
}

// The results button collapses the list, shrinking the window by it; the choice is kept, so
// the next find window opens collapsed, and showing the list gives the height back.
TEST(FindWindowStandaloneTest, CollapsedResultsAreKeptForTheNextFindWindow)
{
    // The choice outlives a single window, so it is set to expanded first; otherwise an earlier
    // run could decide how the first window opens.
    UserDefaultsBacked<bool> collapsed = RZFindWindowController::resultsCollapsedDefault();
    collapsed.setValue(false);
    QWidget documentWindow;
    RZFindWindowController find(&documentWindow, {});
    find.show();
    const int expanded = find.height();
    QTest::mouseClick(find.findBar().showResultsButton(), Qt::LeftButton);
    EXPECT_TRUE(find.isFindResultsCollapsed());
    EXPECT_TRUE(collapsed.value());
    EXPECT_LT(find.height(), expanded);

    // Built while the first window is collapsed, it has only the stored default to learn that
    // from.
    RZFindWindowController next(&documentWindow, {});
    EXPECT_TRUE(next.isFindResultsCollapsed());
    // The button is checked while the list shows, so collapsed means unchecked.
    EXPECT_FALSE(next.findBar().showResultsButton()->isChecked());

    QTest::mouseClick(find.findBar().showResultsButton(), Qt::LeftButton);
    EXPECT_FALSE(find.isFindResultsCollapsed());
    // The exact height must return, so what collapsing takes away and what expanding adds have to
    // be equal.
    EXPECT_EQ(find.height(), expanded);
    EXPECT_FALSE(collapsed.value());
}

// Replace and Redact act on the chosen match in the page content, each one undo step.
TEST_F(FindWindowTest, ReplaceAndRedactChangeTheChosenMatchInThePageContent)
{
    DocumentWindow *window = openPages(2);
    ASSERT_NE(window, nullptr);
    RZFindWindowController &find = findIn(*window, RZFindWindowController::showReplace, u"folvex"_s);
    ASSERT_EQ(find.searchController().results().rowCount(), 2);
    // The page is fetched anew at each call, and its text is prepared before it is read.
    // simplified() trims the ends and folds line breaks, so plain words can be compared.
    const auto pageText = [&](int index) {
        const auto pdfPage = window->document()->pageAtIndex(index)->pdfPage();
        pdfPage->prepareForSelection();
        return pdfPage->pageString().simplified();
    };
    ASSERT_NE(button(find, u"Replace"_s), nullptr);
    EXPECT_EQ(button(find, u"Redact"_s), nullptr) << "only the mode's own controls show";
    find.setSelectedRow(0);
    find.replacementField()->setText(u"Hello"_s);
    QTest::mouseClick(button(find, u"Replace"_s), Qt::LeftButton);
    // The page held only the matched word, so the replacement is now its whole text.
    EXPECT_EQ(pageText(0), u"Hello"_s);
    EXPECT_EQ(window->document()->undoManager().undoActionName(), u"Replace"_s);

    // The list follows the edit: the search runs again, then the other page's match is redacted.
    QSignalSpy finished(&find.searchController(), &RZSearchController::searchFinished);
    // wait() needs a signal sent after the spy was made, so the repeated search has to end in the
    // event loop and not within the click.
    ASSERT_TRUE(finished.wait(5000));
    // Page 1 now reads "Hello", which leaves the match on page 2 as row 0.
    ASSERT_EQ(find.searchController().results().rowCount(), 1);
    // Index 2 is the Redact mode, the same number the standalone test expects for showRedact.
    find.findActionButton()->setCurrentIndex(2);
    find.setSelectedRow(0);
    QTest::mouseClick(button(find, u"Redact"_s), Qt::LeftButton);
    EXPECT_EQ(pageText(1), QString());
    EXPECT_EQ(window->document()->undoManager().undoActionName(), u"Redact"_s);
    // One undo restores the redacted word, which shows that redacting was a step of its own.
    window->document()->undoManager().undo();
    EXPECT_EQ(pageText(1), u"Folvex"_s);
}

// All-results buttons act on every match as one step; Ignore Case in the mode pop-up searches again.
TEST_F(FindWindowTest, HighlightAllMarksEveryMatchAndIgnoreCaseSearchesAgain)
{
    DocumentWindow *window = openPages(3);
    ASSERT_NE(window, nullptr);
    RZFindWindowController &find = findIn(*window, RZFindWindowController::showHighlight, u"FOLVEX"_s);
    ASSERT_EQ(find.searchController().results().rowCount(), 3);
    EXPECT_EQ(find.searchController().results().data(find.searchController().results().index(0, 1)).toString(),
              u"Folvex"_s) << "the page text ends after the match, at a line break";
    QPushButton *all = button(find, u"Highlight All"_s);
    ASSERT_NE(all, nullptr);
    QTest::mouseClick(all, Qt::LeftButton);
    qbpdf::UndoManager &undo = window->document()->undoManager();
    EXPECT_EQ(undo.undoActionName(), u"Highlight"_s);
    // Three matches on three pages leave one mark on each page.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(window->document()->pageAtIndex(index)->imprints()->size(), 1) << index;
    undo.undo();
    EXPECT_FALSE(undo.canUndo()) << "one step for all the matches";
    // The bar's highlight pop-up chooses the markup: strike-out, in its own colour.
    HighlightPopUpButton *markup = find.findBar().highlightButton();
    // The entry is picked by position, so this index has to follow any change in the order of the
    // colour menu.
    markup->colorMenu()->actions().at(9)->trigger();
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(undo.undoActionName(), u"Strike Out"_s);
    undo.undo();

    QSignalSpy finished(&find.searchController(), &RZSearchController::searchFinished);
    QComboBox *mode = find.findActionButton();
    // The last entry switches Ignore Case and is not a mode. The signal is sent by hand because Qt
    // emits activated only for a user's choice.
    Q_EMIT mode->activated(mode->count() - 1);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(find.findBar().ignoresCase());
    EXPECT_EQ(find.findBar().mode(), FindBar::highlight) << "the mode stays";
    EXPECT_EQ(find.searchController().results().rowCount(), 0) << "FOLVEX in that case is nowhere";
}

} // namespace
