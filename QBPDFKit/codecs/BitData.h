#pragma once

#include <QByteArray>

// The bit writer of the Group 4 encoder: codes are appended most significant bit first into
// whole bytes; the last byte is padded with zero bits on complete(). One encoding call each.
class BitData
{
public:
    explicit BitData(qsizetype capacity);

    // Appends the low `bits` (0 to 8) bits of `value`.
    void consume(quint8 value, int bits);
    // Appends the low `bits` bits of `value`, any count.
    void consume(quint64 value, int bits);
    // Flushes a partly filled byte.
    void complete();

    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
    quint8 m_lastByte = 0;
    int m_bitsLeft = 8;
};
