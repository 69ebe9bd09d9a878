#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>

#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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

namespace {

class TextBoxDrawingTest : public FolderTest
{
protected:
    // The words typed into a box reading `text`, each in a session of its own, then `undos`
    // steps undone; nothing else runs meanwhile (no event loop).
    std::shared_ptr<RZPDFDocument> typed(const QString &text, const QStringList &words, int undos)
    {
        auto document = ModelFixtures::opened(ModelFixtures::pages(1));
        m_box = boxReading(*document, text);
        for (const QString &word : words) {
            TextEditSession session(m_box);
            const int end = m_box->textStorage().characterCount() - 1;
            session.setSelection(end, end);
            session.insertText(word);
        }
        for (int step = 0; step < undos; ++step)
            document->undoManager().undo();
        return document;
    }
    QString saved(RZPDFDocument &document, const QString &name)
    {
        const QString target = path(name);
        EXPECT_TRUE(document.writeSafelyToURL(target, SaveOperation::saveTo, {}));
        return target;
    }
    // The text of the box's own drawing, as pdftotext reads it.
    QString drawnText(const QString &name)
    {
        const auto drawing = m_box->pdfImprint()->document()->dataRepresentation();
        return runProgram(u"pdftotext"_s, {file(name, *drawing), u"-"_s}).out.simplified();
    }

    std::shared_ptr<RZPDFTextImprint> m_box;
};

} // namespace

// A text box's drawing is made after the step that changed its text: a save waits for it, so
// the file shows the text the steps left, exactly as a box that read so from the start; and the
// event loop installs it without a save.
TEST_F(TextBoxDrawingTest, TheSavedFileAndTheBoxShowTheTextTheStepsLeft)
{
    if (!have(u"pdftotext"_s) || !have(u"pdftoppm"_s) || !have(u"qpdf"_s))
        GTEST_SKIP() << "needs pdftotext, pdftoppm and qpdf";
    const auto edited = typed(u"x"_s, {u" one"_s, u" two"_s, u" three"_s}, 1);
    ASSERT_EQ(m_box->textStorage().toPlainText(), u"x one two"_s);
    const QString editedFile = saved(*edited, u"edited.pdf"_s);
    const QString editedDrawing = drawnText(u"drawn.pdf"_s);
    EXPECT_TRUE(editedDrawing.startsWith(u"x one two"_s)) << qPrintable(editedDrawing);

    const auto direct = typed(u"x one two"_s, {}, 0);
    const QString directFile = saved(*direct, u"direct.pdf"_s);
    EXPECT_EQ(drawnText(u"direct-drawn.pdf"_s), editedDrawing);
    EXPECT_TRUE(qpdfFindsNoErrors(editedFile));
    const auto pageText = [](const QString &pdf) { return runProgram(u"pdftotext"_s, {pdf, u"-"_s}).out; };
    EXPECT_TRUE(pageText(editedFile).contains(u"x one two"_s));
    EXPECT_EQ(pageText(editedFile), pageText(directFile));
    const QImage expected = firstPageRender(directFile, path(u"direct"_s), 72);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(firstPageRender(editedFile, path(u"edited"_s), 72), expected);

    // Typing on: the event loop installs the drawing.
    {
        TextEditSession session(m_box);
        session.setSelection(9, 9);
        session.insertText(u" four"_s);
    }
    QElapsedTimer waited;
    waited.start();
    QString shown;
    while (!(shown = drawnText(u"shown.pdf"_s)).startsWith(u"x one two four"_s) && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(shown.startsWith(u"x one two four"_s)) << qPrintable(shown);
}
