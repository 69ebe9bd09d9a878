/*
 * Builds the text of a classic cross-reference section from entries that the writer adds one by
 * one. addObject only collects; text() then lays the entries out as rows, splits the rows into
 * runs of consecutive numbers and prints a subsection line before each run. It changes no member,
 * so both layouts can be printed from one table. Entries are never sorted, so they must be added
 * in ascending order.
 */
#include "xref/CrossReferenceTable.h"

#include <utility>
#include <vector>

const QStringList &qbpdf::CrossReferenceTable::sectionKeys()
{
    // Built once, on the first call; the reference handed out stays valid for later callers.
    static const QStringList keys = {QStringLiteral("Prev"),  QStringLiteral("Encrypt"), QStringLiteral("XRefStm"),
                                     QStringLiteral("Type"),  QStringLiteral("W"),       QStringLiteral("Index"),
                                     QStringLiteral("Filter"), QStringLiteral("DecodeParms"), QStringLiteral("Length"),
                                     QStringLiteral("Size")};
    return keys;
}

qbpdf::CrossReferenceTable::CrossReferenceTable(const QByteArray &eol, quint32 gapGeneration)
    : m_eol(eol)
    , m_entryEnd(eol.size() == 2 ? eol : ' ' + eol)
    , m_gapGeneration(gapGeneration)
{
}

void qbpdf::CrossReferenceTable::addObject(quint32 number, quint32 generation, quint64 offset, bool listed)
{
    m_entries.append({number, generation, offset, listed});
}

namespace {
// `value` as `width` decimal digits, zero-padded, written at `cursor` (the low digits of a larger one).
void putDigits(char *cursor, quint64 value, int width)
{
    // Fills from the right, so 1234 in width 10 becomes 0000001234 without a separate padding
    // step.
    for (int i = width - 1; i >= 0; --i) {
        cursor[i] = char('0' + value % 10);
        value /= 10;
    }
}
}

void qbpdf::CrossReferenceTable::appendRow(QByteArray &text, quint64 offset, quint32 generation, char kind) const
{
    // "oooooooooo ggggg k" and the line end: 20 bytes a row.
    char row[18];
    putDigits(row, offset, 10);
    row[10] = ' ';
    putDigits(row + 11, generation % 100000, 5);
    row[16] = ' ';
    row[17] = kind;
    text.append(row, sizeof row).append(m_entryEnd);
}

void qbpdf::CrossReferenceTable::appendEntry(QByteArray &text, const Entry &entry) const
{
    if (entry.listed)
        appendRow(text, entry.offset, entry.generation, 'n');
    else
        appendRow(text, 0, 65535, 'f');
}

QByteArray qbpdf::CrossReferenceTable::text(Layout layout) const
{
    // Rows in number order (no entry: a free one); consecutive numbers share a subsection.
    std::vector<std::pair<quint32, const Entry *>> rows;
    // One more than the entries, for the head row of a full table; filled gaps may still make it
    // grow.
    rows.reserve(size_t(m_entries.size()) + 1);
    if (layout == Layout::Full)
        rows.emplace_back(0, nullptr);
    for (const Entry &entry : m_entries) {
        // In an update the first entry is its own expected number, so nothing is put before it.
        const quint32 next = rows.empty() ? entry.number : rows.back().first + 1;
        // After row 5, object 9 gets free rows 6 to 8. Object 71 would need 65, over the limit,
        // and starts a subsection of its own. Testing for greater first keeps the unsigned
        // subtraction from wrapping.
        if (layout == Layout::Full && entry.number > next && entry.number - next <= kMaxFilledGap)
            for (quint32 number = next; number < entry.number; ++number)
                rows.emplace_back(number, nullptr);
        rows.emplace_back(entry.number, &entry);
    }
    QByteArray text = "xref" + m_eol;
    text.reserve(text.size() + qsizetype(rows.size()) * 20 + 16);
    for (size_t first = 0; first < rows.size();) {
        size_t last = first;
        // Rows 0, 1, 2, 7 give the subsection lines "0 3" and "7 1".
        while (last + 1 < rows.size() && rows[last + 1].first == rows[last].first + 1)
            ++last;
        text += QByteArray::number(rows[first].first) + ' ' + QByteArray::number(qulonglong(last - first + 1)) + m_eol;
        for (size_t i = first; i <= last; ++i) {
            const auto &[number, entry] = rows[i];
            if (entry)
                appendEntry(text, *entry);
            else
                appendRow(text, 0, number == 0 ? 65535 : m_gapGeneration, 'f');
        }
        first = last + 1;
    }
    return text;
}
