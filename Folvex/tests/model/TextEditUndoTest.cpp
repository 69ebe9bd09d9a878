#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A text box reading `text` on the document's first page, with an empty undo history.
std::shared_ptr<RZPDFTextImprint> boxReading(RZPDFDocument &document, const QString &text)
{
    const auto page = document.pageAtIndex(0);
    page->imprints();
    auto storage = RZPDFTextImprint::newTextStorage();
    QTextCursor(storage.get()).insertText(text);
    const auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(storage), page);
    page->insertImprint(box, 0);
    document.undoManager().removeAllActions();
    return box;
}

} // namespace

// Editing a text box on a page registers its steps with the document, so the document's undo
// (the window's Edit menu) takes back a run of typing at once, and redo brings it back, also
// after the session has ended.
TEST(TextEditUndo, TheDocumentUndoesAndRedoesTheTextsChanges)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto box = boxReading(*document, u"x"_s);
    qbpdf::UndoManager &undo = document->undoManager();
    {
        TextEditSession session(box);
        EXPECT_EQ(&session.undoManager(), &undo);
        session.setSelection(1, 1);
        for (const QString &c : {u"a"_s, u"b"_s})
            session.insertText(c);
        session.key(TextEditSession::Key::Return);
        EXPECT_EQ(box->textStorage().toPlainText(), u"xab\n"_s);
        session.undo();
        EXPECT_EQ(box->textStorage().toPlainText(), u"xab"_s);
    }
    // After the session: the box renders what the steps leave.
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(box->textStorage().toPlainText(), u"x"_s);
    EXPECT_EQ(box->snapshot()->searchText, u"x"_s);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(box->textStorage().toPlainText(), u"xab"_s);
    EXPECT_EQ(box->snapshot()->searchText, u"xab"_s);
}

// Each session's typing stays undoable after later sessions on the same box: the document
// undoes them in turn back to the first text, and redoes them all.
TEST(TextEditUndo, EarlierSessionsStayUndoable)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto box = boxReading(*document, u"x"_s);
    qbpdf::UndoManager &undo = document->undoManager();
    for (const QString &word : {u" one"_s, u" two"_s, u" three"_s}) {
        TextEditSession session(box);
        const int end = box->textStorage().characterCount() - 1;
        session.setSelection(end, end);
        session.insertText(word);
    }
    ASSERT_EQ(box->textStorage().toPlainText(), u"x one two three"_s);
    for (const QString &expected : {u"x one two"_s, u"x one"_s, u"x"_s}) {
        undo.undo();
        EXPECT_EQ(box->textStorage().toPlainText(), expected);
    }
    EXPECT_FALSE(undo.canUndo());
    while (undo.canRedo())
        undo.redo();
    EXPECT_EQ(box->textStorage().toPlainText(), u"x one two three"_s);
    EXPECT_EQ(box->snapshot()->searchText, u"x one two three"_s);
}
