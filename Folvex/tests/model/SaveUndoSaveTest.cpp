#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/commands/HeaderFooterSettings.h"
#include "model/commands/LinksFromText.h"
#include "model/commands/PageArtifactCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/PageArrayChange.h"
#include "model/view/editing/TextMarkup.h"
#include "model/view/editing/TextSelection.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Sequences of edits, saves and undos, each save read back by poppler: what an undo brings
// back after a save is saved whole, and every step that can be undone marks the document edited.

namespace {

// Six pages, page N showing "WordN".
QByteArray sixPagesWithWords()
{
    std::vector<PdfBuilder::Page> pages(6);
    for (int index = 0; index < 6; ++index)
        pages[index].content = "BT /F1 24 Tf 72 600 Td (Word" + QByteArray::number(index + 1) + ") Tj ET";
    return PdfBuilder::withPages(pages).build();
}

// What pdftotext reads of the file (of page `page` alone, from 1, when given), and what it
// complains of.
struct PopplerText
{
    QString text;
    QString complaints;
};

PopplerText popplerText(const QString &pdf, int page = 0)
{
    QStringList arguments;
    if (page > 0)
        arguments << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    const ToolRun run = runProgram(u"pdftotext"_s, arguments << pdf << u"-"_s);
    return {run.out, run.err};
}

class SaveUndoSave : public FolderTest
{
protected:
    void SetUp() override
    {
        if (!have(u"pdftotext"_s) || !have(u"qpdf"_s))
            GTEST_SKIP() << "pdftotext and qpdf read the saved files back";
    }

    // Saves in place, as Ctrl+S does, and checks the file with both outside readers.
    void save(RZPDFDocument &document, const QString &target)
    {
        DocumentAlert error;
        ASSERT_TRUE(document.writeSafelyToURL(target, SaveOperation::save, {}, &error)) << qPrintable(error.oneLine());
        EXPECT_FALSE(document.isDocumentEdited());
        EXPECT_TRUE(qpdfFindsNoErrors(target));
        EXPECT_EQ(popplerText(target).complaints, QString());
    }

    std::shared_ptr<RZPDFDocument> openedFile(const QByteArray &pdf, const QString &name)
    {
        const QString target = file(name, pdf);
        const auto document = ModelFixtures::opened(pdf);
        document->setFileURL(target);
        return document;
    }
};

HeaderFooterSettings pageNumberFooter()
{
    HeaderFooterSettings settings;
    settings.pageNumberEnabled = true;
    settings.alignment = 1;
    settings.templateString = u"Folio &[Page]"_s;
    settings.fromPage = 1;
    settings.toPage = 3;
    return settings;
}

void runToEnd(PageArtifactCommands::Started started)
{
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PageContentRun>>(started));
    PageContentRun &run = *std::get<std::unique_ptr<PageContentRun>>(started);
    run.runToEnd();
    ASSERT_FALSE(run.error());
}

} // namespace

TEST_F(SaveUndoSave, ADeletedPageBroughtBackAfterASaveIsSavedWithItsContent)
{
    const auto document = openedFile(sixPagesWithWords(), u"six.pdf"_s);
    const QString target = document->fileURL();
    auto pages = document->pages();
    pages.removeAt(2);
    PageArrayChange::setPages(*document, pages, nullptr);
    save(*document, target);
    EXPECT_FALSE(popplerText(target).text.contains(u"Word3"_s));

    document->undoManager().undo();
    EXPECT_TRUE(document->isDocumentEdited()) << "an undo after a save is a change to save";
    EXPECT_TRUE(document->pageAtIndex(2)->pdfPage()->pageString().contains(u"Word3"_s));
    // Twice: a later save of the session keeps what the first one after the undo wrote.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        document->setDocumentEdited(true);
        save(*document, target);
        EXPECT_EQ(popplerText(target, 3).text.trimmed(), u"Word3"_s);
    }
    const auto reread = QBPDFDocument::initWithURL(target);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->pageCount(), 6u);
}

TEST_F(SaveUndoSave, AFooterRemovedSavedAndBroughtBackLeavesNoDanglingReference)
{
    const auto document = openedFile(ModelFixtures::pages(3), u"footer.pdf"_s);
    const QString target = document->fileURL();
    runToEnd(PageArtifactCommands::headerFooterRun(document, pageNumberFooter()));
    save(*document, target);
    ASSERT_TRUE(popplerText(target, 2).text.contains(u"Folio 2"_s));

    runToEnd(PageArtifactCommands::removalRun(document, PageArtifactCommands::allPages(*document), PageStamps::footer));
    EXPECT_TRUE(document->isDocumentEdited());
    save(*document, target);
    EXPECT_FALSE(popplerText(target).text.contains(u"Folio"_s));

    document->undoManager().undo();
    EXPECT_TRUE(document->isDocumentEdited());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        document->setDocumentEdited(true);
        save(*document, target);
        EXPECT_TRUE(popplerText(target, 2).text.contains(u"Folio 2"_s));
    }
}

// Markup and links go onto pages through the same path as every other object added with an
// undo step: each marks the document, so that closing asks to save.
TEST_F(SaveUndoSave, MarkupAndLinksMarkTheDocumentEdited)
{
    std::vector<PdfBuilder::Page> pages(2);
    pages[0].content = "BT /F1 12 Tf 72 600 Td (See https://example.org/docs today) Tj ET";
    pages[1].content = "BT /F1 12 Tf 72 600 Td (A sentence to mark.) Tj ET";
    const auto document = openedFile(PdfBuilder::withPages(pages).build(), u"marks.pdf"_s);
    ASSERT_FALSE(document->isDocumentEdited());

    TextSelection selection;
    selection.setDocument(document);
    selection.setStream({1, 1, 2, 12});
    const auto marked = TextMarkup::markSelection(document->undoManager(), selection, *document, TextMarkup::Kind::highlight,
                                                  QBPDFColor::colorWithRed(1, 1, 0));
    ASSERT_EQ(marked.size(), 1);
    EXPECT_TRUE(document->isDocumentEdited());
    save(*document, document->fileURL());

    const auto links = LinksFromText::createLinks(*document, nullptr);
    ASSERT_TRUE(links && links->size() == 1);
    EXPECT_TRUE(document->isDocumentEdited());
    save(*document, document->fileURL());
    // Undone and redone, a step is a change again.
    for (const bool undoing : {true, false}) {
        undoing ? document->undoManager().undo() : document->undoManager().redo();
        EXPECT_TRUE(document->isDocumentEdited()) << undoing;
        document->setDocumentEdited(false);
    }
    // So is any other command's step: the document hears every registration on its manager.
    document->undoManager().registerUndo([] {});
    EXPECT_TRUE(document->isDocumentEdited());
}
