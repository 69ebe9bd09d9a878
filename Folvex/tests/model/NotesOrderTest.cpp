/*
 * Checks that a page numbers its text notes in reading order, top to bottom and then left to
 * right, whatever their order in the file. It also pins down that the order is kept once asked
 * for, so it has to be dropped before a changed list can show.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One page with three sticky notes (at the given lower-left corners) and a square.
std::shared_ptr<RZPDFDocument> documentWithNotes()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    const auto note = [](int x, int y, const QByteArray &text) {
        return "<< /Type /Annot /Subtype /Text /Rect [" + QByteArray::number(x) + " " + QByteArray::number(y) + " "
            + QByteArray::number(x + 20) + " " + QByteArray::number(y + 20) + "] /Contents (" + text + ") >>";
    };
    pdf.set(20, note(100, 500, "right"));
    pdf.set(21, "<< /Type /Annot /Subtype /Square /Rect [0 0 700 700] >>");
    pdf.set(22, note(50, 500, "left"));
    pdf.set(23, note(300, 700, "top"));
    // The imprint list follows this array: right, square, left and top at indexes 0 to 3, so file
    // order and reading order differ.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R 21 0 R 22 0 R 23 0 R] >>");
    return ModelFixtures::opened(pdf.build());
}

} // namespace

TEST(NotesOrder, NotesAreNumberedInReadingOrder)
{
    const auto document = documentWithNotes();
    const auto page = document->pageAtIndex(0);
    // The list was never built: no notes, and that answer is kept until reset.
    EXPECT_TRUE(page->orderedNotes().isEmpty());
    const auto list = *page->imprints();
    EXPECT_TRUE(page->orderedNotes().isEmpty());

    // Dropping the kept empty answer makes the next call sort the list, which exists by now.
    page->setOrderedNotes(std::nullopt);
    EXPECT_EQ(page->orderedNotes(), RZPDFPage::ImprintList({list.at(3), list.at(2), list.at(0)}));
    EXPECT_EQ(page->noteNumber(list.at(3)), 1u);
    EXPECT_EQ(page->noteNumber(list.at(0)), 3u);
    // Numbers start at 1, so 0 can stand for an imprint that is no note.
    EXPECT_EQ(page->noteNumber(list.at(1)), 0u);

    const auto table = page->generateNotesTable();
    EXPECT_EQ(table->toPlainText().split(u'\n', Qt::SkipEmptyParts), QStringList({u"1"_s, u"top"_s, u"2"_s, u"left"_s, u"3"_s, u"right"_s}));
}
