#pragma once

#include "xref/XrefScanner.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <vector>

namespace qbpdf {

// The entries of a cross-reference stream, read from its decoded data where they lie instead of
// being copied into a list: a large file's stream has a hundred thousand of them, each read a
// few times while its section is set up. Entry k is the k-th one the Index pairs list that the
// data holds; its fields are read on each visit. Read-only after construction; any thread.
class XrefStreamEntries
{
public:
    // One entry: type 0 free, 1 in the file, 2 compressed; other types are listed too.
    struct Entry
    {
        quint32 number;
        quint8 type;
        quint64 second;
        quint64 third;
    };

    XrefStreamEntries() = default;
    // `widths`: the W array (each 0 to 8 bytes); `index`: the Index pairs (start, count). A pair
    // with no entries or whose numbers do not fit 32 bits lists nothing; entries end with the data.
    XrefStreamEntries(const QByteArray &decoded, const std::array<int, 3> &widths, const QList<qint64> &index);

    qsizetype size() const { return m_size; }

    // Calls `visit` with every entry from `begin` to `end` (exclusive), in order.
    template<typename Visit>
    void visit(qsizetype begin, qsizetype end, Visit &&visit) const
    {
        if (begin >= end)
            return;
        auto run = std::upper_bound(m_runs.begin(), m_runs.end(), begin,
                                    [](qsizetype entry, const Run &run) { return entry < run.firstEntry; }) - 1;
        const uchar *bytes = reinterpret_cast<const uchar *>(m_decoded.constData());
        for (qsizetype k = begin; k < end; ++k) {
            if (run + 1 != m_runs.end() && k == (run + 1)->firstEntry)
                ++run;
            const uchar *entry = bytes + k * m_entryWidth;
            visit(k, Entry{quint32(run->start + quint64(k - run->firstEntry)),
                           quint8(m_widths[0] ? std::min<quint64>(XrefScanner::bigEndianField(entry, m_widths[0]), 255) : 1),
                           XrefScanner::bigEndianField(entry + m_widths[0], m_widths[1]),
                           XrefScanner::bigEndianField(entry + m_widths[0] + m_widths[1], m_widths[2])});
        }
    }

private:
    // Entries from `firstEntry` on number from `start` up, until the next run.
    struct Run
    {
        quint32 start;
        qsizetype firstEntry;
    };

    QByteArray m_decoded;
    std::array<int, 3> m_widths{};
    qsizetype m_entryWidth = 0;
    std::vector<Run> m_runs;
    qsizetype m_size = 0;
};

} // namespace qbpdf
