// The page's sticky notes in reading order and the table of their texts printed with the page.
#include "model/page/RZPDFPage.h"

#include "model/imprints/RZPDFImprint.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Reading order: the higher object first, then the one further left.
bool locationCompare(const std::shared_ptr<RZPDFImprint> &first, const std::shared_ptr<RZPDFImprint> &second)
{
    // Page space has y growing upwards, so the larger y comes first: a note at y 700 precedes one
    // at 500, and of two at 700 the one at x 50 precedes the one at x 200. Heights must be exactly
    // equal before x decides.
    const QRectF a = first->geometry().bounds();
    const QRectF b = second->geometry().bounds();
    return a.y() != b.y() ? a.y() > b.y() : a.x() < b.x();
}

// An object that is not an annotation gives an empty string, so its table row still appears, with
// a number and no text.
QString contentsOf(const RZPDFImprint &note)
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(note.pdfImprint());
    return annotation ? annotation->contents() : QString();
}

// One cell: the text in the cell's own paragraph alignment.
void fillCell(QTextTable &table, int row, int column, const QString &text, Qt::Alignment alignment)
{
    QTextCursor cursor = table.cellAt(row, column).firstCursorPosition();
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.setBlockFormat(format);
    cursor.insertText(text);
}

} // namespace

// The sorted list is kept after the first call, even when it is empty. Whatever adds, removes or
// moves a note must reset m_orderedNotes, or the order and the numbers stay as they were.
RZPDFPage::ImprintList RZPDFPage::orderedNotes()
{
    if (m_orderedNotes)
        return *m_orderedNotes;
    ImprintList notes;
    for (const auto &imprint : currentList()) {
        if (imprint->kind() == ImprintKind::note)
            notes.append(imprint);
    }
    // Stable, so notes at the very same place keep their order in the page's list and their
    // numbers do not swap between sorts.
    std::ranges::stable_sort(notes, locationCompare);
    m_orderedNotes = notes;
    return notes;
}

quint32 RZPDFPage::noteNumber(const std::shared_ptr<RZPDFImprint> &note)
{
    // Numbers start at 1. An object that is not among the notes has index -1 and so gets 0.
    return quint32(orderedNotes().indexOf(note) + 1);
}

std::unique_ptr<QTextDocument> RZPDFPage::generateNotesTable()
{
    auto document = std::make_unique<QTextDocument>();
    const ImprintList notes = orderedNotes();
    // A page without notes gives an empty document, not null, and no table is inserted.
    if (notes.isEmpty())
        return document;
    QTextTableFormat format;
    format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 10),
                                      QTextLength(QTextLength::PercentageLength, 90)});
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The number column keeps 10 points from the text beside it.
    format.setCellPadding(0);
    format.setCellSpacing(10);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    QTextCursor cursor(document.get());
    QTextTable *table = cursor.insertTable(int(notes.size()), 2, format);
    // Rows follow orderedNotes(), so the number printed in a row equals noteNumber() for its note.
    for (int row = 0; row < notes.size(); ++row) {
        fillCell(*table, row, 0, QString::number(row + 1), Qt::AlignRight);
        fillCell(*table, row, 1, contentsOf(*notes.at(row)), Qt::AlignLeft);
    }
    return document;
}
