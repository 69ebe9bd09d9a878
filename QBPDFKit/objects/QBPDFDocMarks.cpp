/*
 * A byte per object number holds its mark, and numbers beyond the table read as mark 0 until
 * setMark() grows it.
 */
#include "objects/QBPDFDocMarks.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <algorithm>

namespace {
constexpr quint64 kMaxObjectNumber = qbpdf::kMaxObjectNumber;
}

// Capping the count before doubling it keeps a huge count from overflowing or asking for a huge
// table.
QBPDFDocMarks::QBPDFDocMarks(quint64 count)
    : m_marks(qsizetype(std::min(count, kMaxObjectNumber + 1) * 2), '\0')
{
}

bool QBPDFDocMarks::isMark0ForObjectNumber(quint64 number) const
{
    if (number > kMaxObjectNumber)
        return false;
    return number >= quint64(m_marks.size()) || m_marks.at(qsizetype(number)) == 0;
}

bool QBPDFDocMarks::isMark1ForObjectNumber(quint64 number) const
{
    return number < quint64(m_marks.size()) && m_marks.at(qsizetype(number)) == 1;
}

void QBPDFDocMarks::setMark(quint64 number, char mark)
{
    if (number > kMaxObjectNumber)
        return;
    // Doubling keeps regrowth rare: number 5 gives 10 marks. For number 0 the double is 0, so
    // number + 1 supplies the one needed.
    if (number >= quint64(m_marks.size()))
        m_marks.resize(qsizetype(std::max(number * 2, number + 1)), '\0');
    m_marks[qsizetype(number)] = mark;
}
