/*
 * Turns the Index pairs into runs of consecutive object numbers, which visit() later walks, capped
 * at the whole entries the decoded data holds.
 */
#include "xref/XrefStreamEntries.h"

namespace qbpdf {

XrefStreamEntries::XrefStreamEntries(const QByteArray &decoded, const std::array<int, 3> &widths, const QList<qint64> &index)
    : m_decoded(decoded), m_widths(widths), m_entryWidth(widths[0] + widths[1] + widths[2])
{
    if (m_entryWidth <= 0)
        return;
    const qsizetype held = decoded.size() / m_entryWidth;
    for (qsizetype pair = 0; pair + 1 < index.size() && m_size < held; pair += 2) {
        const qint64 start = index[pair];
        const qint64 count = index[pair + 1];
        if (count <= 0 || !XrefScanner::fitsObjectNumber(start) || !XrefScanner::fitsObjectNumber(start + count))
            continue;
        m_runs.push_back({quint32(start), m_size});
        // If the data holds 12 entries, pairs counting 10 and 5 give runs of 10 and 2.
        m_size += std::min<qsizetype>(count, held - m_size);
    }
}

} // namespace qbpdf
