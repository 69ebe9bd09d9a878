#pragma once

#include "codecs/CCITTFaxCodes.h"

#include <QByteArray>
#include <QList>

// A Group 3 (T.4) writer for fixtures; rows are one bit per pixel, set bits black. Even rows are
// one-dimensional; odd rows, each a copy of the row above, two-dimensional when `k` is positive.
class Group3Writer
{
public:
    Group3Writer(qint64 k, bool endOfLine, bool byteAlign) : m_k(k), m_endOfLine(endOfLine), m_byteAlign(byteAlign) {}

    QByteArray write(const QByteArray &rows, int width, int height)
    {
        const int stride = (width + 7) / 8;
        for (int y = 0; y < height; ++y) {
            if (m_byteAlign && !m_endOfLine)
                align(0);
            if (m_endOfLine) {
                // The fill goes before the code, so that the code ends on a byte boundary.
                if (m_byteAlign)
                    align(12);
                put(1, 12);
            }
            const QList<int> runs = runsOf(rows.mid(y * stride, stride), width);
            const bool copy = m_k > 0 && y % 2 == 1;
            if (m_k > 0)
                put(copy ? 0 : 1, 1);
            if (copy) {
                // Each change of the row above, and the row's end, in vertical mode 0.
                for (qsizetype change = 0; change < runs.size(); ++change)
                    put(1, 1);
                continue;
            }
            for (qsizetype index = 0; index < runs.size(); ++index)
                putRun(runs.at(index), index % 2 ? CCITTFaxCodes::blackCodes() : CCITTFaxCodes::whiteCodes());
        }
        align(0);
        return m_bytes;
    }

private:
    // Alternating runs, white first; a row starting black starts with a white run of 0.
    static QList<int> runsOf(const QByteArray &row, int width)
    {
        QList<int> runs;
        bool black = false;
        int length = 0;
        for (int x = 0; x < width; ++x) {
            const bool set = quint8(row[x / 8]) & (0x80 >> (x % 8));
            if (set != black) {
                runs.append(length);
                length = 0;
                black = set;
            }
            ++length;
        }
        runs.append(length);
        return runs;
    }
    void putRun(int run, const CCITTFaxCodes::Table &table)
    {
        if (run >= 64)
            put(table[63 + run / 64].value, table[63 + run / 64].length);
        put(table[run % 64].value, table[run % 64].length);
    }
    void put(quint32 value, int length)
    {
        for (int bit = length - 1; bit >= 0; --bit) {
            if (m_count % 8 == 0)
                m_bytes.append('\0');
            if ((value >> bit) & 1)
                m_bytes.back() = char(quint8(m_bytes.back()) | (0x80 >> (m_count % 8)));
            ++m_count;
        }
    }
    // Zeros until `ahead` more bits end on a byte boundary.
    void align(int ahead)
    {
        while ((m_count + ahead) % 8 != 0)
            put(0, 1);
    }

    qint64 m_k;
    bool m_endOfLine;
    bool m_byteAlign;
    QByteArray m_bytes;
    qint64 m_count = 0;
};
