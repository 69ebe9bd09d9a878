#include "xref/ClassicRows.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
QByteArray entry(quint64 offset, quint32 generation, char flag, const QByteArray &lineEnd = " \n")
{
    return QByteArray::number(offset).rightJustified(10, '0') + ' ' + QByteArray::number(generation).rightJustified(5, '0') + ' ' + flag
           + lineEnd;
}

struct Read
{
    quint32 number;
    quint64 offset;
    char flag;
    bool operator==(const Read &) const = default;
};

// Every row as read in chunks of `chunkSize`, the chunks read last to first.
QList<Read> readAll(QByteArrayView data, const QList<qbpdf::XrefScanner::Subsection> &subsections, qsizetype chunkSize)
{
    const qbpdf::ClassicRows table(data, subsections, chunkSize);
    std::vector<qbpdf::ClassicRows::Row> rows(size_t(table.size()));
    for (qsizetype begin = (table.size() - 1) / chunkSize * chunkSize; begin >= 0; begin -= chunkSize)
        table.read(begin, std::min(table.size(), begin + chunkSize), rows.data());
    QList<Read> read;
    for (const qbpdf::ClassicRows::Row &row : rows)
        read.append({row.number, row.offset, row.flag});
    return read;
}
}

// Rows are read across subsections of every length, whatever the chunks: an empty subsection
// is passed over, numbers beyond 32 bits end their subsection, the data's end ends the table,
// entries that name no object are marked, and entries of 18 to 20 bytes are stepped over.
TEST(ClassicRows, ReadsEverySubsectionWhateverTheChunks)
{
    constexpr quint32 kLast = std::numeric_limits<quint32>::max();
    QByteArray data = "xref\n";
    QList<qbpdf::XrefScanner::Subsection> subsections;
    const auto subsection = [&](quint32 first, quint32 count, const QByteArray &entries) {
        subsections.append({first, count, data.size()});
        data += entries;
    };
    subsection(0, 3, entry(0, 65535, 'f') + entry(17, 0, 'n', "\r\n") + entry(0, 0, 'n', "\n"));
    subsection(7, 0, "");
    subsection(kLast - 1, 3, entry(100, 0, 'n') + entry(200, 0, 'n') + entry(300, 0, 'n'));
    subsection(40, 2, entry(400, 2, 'n') + entry(500, 0, 'x'));
    subsection(50, 5, entry(600, 0, 'n') + entry(700, 0, 'f').chopped(2));

    const QList<Read> expected{{0, 0, 'f'},   {1, 17, 'n'},  {2, 0, '\0'},   {kLast - 1, 100, 'n'}, {kLast, 200, 'n'},
                               {40, 400, 'n'}, {41, 500, '\0'}, {50, 600, 'n'}, {51, 700, 'f'}};
    for (qsizetype chunkSize : {1, 2, 3, 4, 100})
        EXPECT_EQ(readAll(data, subsections, chunkSize), expected) << chunkSize;
}
