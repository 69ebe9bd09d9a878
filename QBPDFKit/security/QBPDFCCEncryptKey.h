#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <array>

// A per-object key of the standard security handler: its length in bytes and room for 512 bytes.
struct QBPDFCCEncryptKey
{
    quint64 length = 0;
    std::array<quint8, 512> bytes{};

    static QBPDFCCEncryptKey fromBytes(QByteArrayView key)
    {
        QBPDFCCEncryptKey result;
        result.length = quint64(std::min<qsizetype>(key.size(), qsizetype(result.bytes.size())));
        std::copy_n(key.data(), result.length, result.bytes.begin());
        return result;
    }

    QByteArrayView view() const { return {reinterpret_cast<const char *>(bytes.data()), qsizetype(length)}; }
};
