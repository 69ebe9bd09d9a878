#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/commands/LineNumbering.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/LineNumberColumn.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QFont>

#include <gtest/gtest.h>

namespace {

QStringList texts(const LineNumberColumn &column)
{
    QStringList numbers;
    for (const auto &number : column.numbers)
        numbers.append(number.text);
    return numbers;
}

} // namespace

TEST(LineNumbers, TheColumnEndsLeftOfTheTextWhenThereIsRoom)
{
    const std::pair<double, std::optional<double>> cases[] = {{72, 64}, {29, 21}, {28, 26}, {20, 18}, {10, 8}, {9, std::nullopt}};
    for (const auto &[left, edge] : cases) {
        const auto column = LineNumberColumn::layout({{QRectF(left, 700, 200, 12), 12}, {QRectF(left + 30, 680, 100, 12), 12}},
                                                     [](qsizetype, qsizetype) { return false; });
        EXPECT_EQ(column ? std::optional(column->edge) : std::nullopt, edge) << left;
    }
    EXPECT_FALSE(LineNumberColumn::layout({}, [](qsizetype, qsizetype) { return false; }));
}

TEST(LineNumbers, ALineBrokenIntoPiecesGetsOneNumber)
{
    const QList<LineNumberColumn::Line> lines = {
        {QRectF(72, 700, 100, 12), 12}, {QRectF(200, 700, 100, 12), 12}, {QRectF(72, 680, 100, 10), 0.5}};
    // The second piece lies on the first one's line; the third is compared with the first.
    const auto column = LineNumberColumn::layout(lines, [](qsizetype numbered, qsizetype line) {
        EXPECT_EQ(numbered, 0);
        return line == 1;
    });
    ASSERT_TRUE(column);
    EXPECT_EQ(texts(*column), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column->numbers.at(0).y, 700);
    EXPECT_EQ(column->numbers.at(0).size, 12);
    // Text scaled by its matrix reports a tiny size: the line's height decides.
    EXPECT_DOUBLE_EQ(column->numbers.at(1).size, 8);
}

TEST(LineNumbers, TheColumnIsALockedObjectThatUndoRemovesAndRedoPutsBack)
{
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (First line) Tj 0 -20 Td (Second line) Tj ET";
    const auto document = ModelFixtures::opened(PdfBuilder::withPages({{612, 792, content}}).build());
    const auto page = document->pageAtIndex(0);
    page->pdfPage()->prepareForSelection();
    const auto column = page->insertLineNumbersForBaselines(page->pdfPage()->baselines(), QFont(QStringLiteral("Helvetica")));
    ASSERT_TRUE(column);
    EXPECT_TRUE(column->storedForm().locked());
    EXPECT_EQ(column->geometry().bounds(), QRectF(0, 0, 64, 792));
    EXPECT_TRUE(page->imprints()->contains(column));
    EXPECT_TRUE(document->isDocumentEdited());

    document->setDocumentEdited(false); // as a save leaves it
    document->undoManager().undo();
    EXPECT_FALSE(page->imprints()->contains(column));
    EXPECT_FALSE(document->undoManager().canUndo());
    EXPECT_TRUE(document->isDocumentEdited());
    document->setDocumentEdited(false);
    document->undoManager().redo();
    EXPECT_TRUE(page->imprints()->contains(column));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(page->pdfPage()->imprints().count(column->pdfImprint()), 1);

    // No lines: nothing is added.
    EXPECT_EQ(page->insertLineNumbersForBaselines({}, QFont()), nullptr);
}

// Add Line Numbers from the window: the lines of the selected text, or those inside a
// rectangle on the pages meant, as one undo step; a page without text is left alone.
TEST(LineNumbers, TheSelectionOrARectangleChoosesTheLinesAsOneUndoStep)
{
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (First line) Tj 0 -20 Td (Second line) Tj 0 -20 Td (Third) Tj ET";
    const auto document = ModelFixtures::opened(PdfBuilder::withPages({{612, 792, content}, {612, 792, ""}}).build());
    const auto page = document->pageAtIndex(0);
    const auto count = [&page] { return page->imprints()->count(); };
    const QFont font(QStringLiteral("Helvetica"));

    // From the second character of the first line to the first of the second: two lines.
    ASSERT_EQ(LineNumbering::numberSelectedText(*document, {0, -1, 1, 12}, font), 1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(document->undoManager().undoActionName(), LineNumbering::actionName);
    document->undoManager().undo();
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(document->undoManager().canUndo());

    // A rectangle round the last line numbers that line; on the empty page nothing happens.
    ASSERT_EQ(LineNumbering::numberLinesWithin(*document, {0, 1}, QRectF(60, 655, 200, 20), font), 1);
    EXPECT_EQ(count(), 1);
    document->undoManager().undo();
    EXPECT_EQ(count(), 0);
    document->setDocumentEdited(false);
    EXPECT_EQ(LineNumbering::numberLinesWithin(*document, {1}, QRectF(0, 0, 612, 792), font), 0);
    EXPECT_EQ(LineNumbering::numberLinesWithin(*document, {0}, QRectF(), font), 0);
    EXPECT_FALSE(document->isDocumentEdited());
}
