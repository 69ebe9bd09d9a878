#pragma once

#include <QByteArray>

#include <algorithm>

// The ASCII85 encoder as ISO 32000 describes it, to make fixtures. With `zeroRuns`, a group
// of four zero bytes is written as z; `breakEvery` puts a line break after that many groups.
inline QByteArray encode85(const QByteArray &data, bool zeroRuns = false, int breakEvery = 0)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        const qsizetype n = std::min<qsizetype>(4, data.size() - i);
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | (k < n ? uchar(data[i + k]) : 0);
        if (zeroRuns && word == 0 && n == 4) {
            out.append('z');
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k, word /= 85)
            digits[k] = char('!' + word % 85);
        out.append(digits, n + 1);
        if (breakEvery && i / 4 % breakEvery == 0)
            out.append("\r\n ");
    }
    return out + "~>";
}
