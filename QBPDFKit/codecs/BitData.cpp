/*
 * Packs codes of varying length into bytes: the wide overload cuts a value into byte-sized pieces,
 * and the narrow one fills the pending byte and carries the rest into the next.
 */
#include "codecs/BitData.h"

BitData::BitData(qsizetype capacity)
{
    m_data.reserve(capacity);
}

void BitData::consume(quint8 value, int bits)
{
    const int room = m_bitsLeft - bits;
    if (room >= 0) {
        m_lastByte |= quint8(value << room);
        m_bitsLeft = room;
        if (room == 0) {
            m_data.append(char(m_lastByte));
            m_lastByte = 0;
            m_bitsLeft = 8;
        }
        return;
    }
    // With 3 bits left and 5 to write, the top 3 go here and the low 2 open the next byte.
    m_lastByte |= quint8(value >> -room);
    m_data.append(char(m_lastByte));
    m_lastByte = 0;
    m_bitsLeft = 8;
    consume(quint8(value & ((1u << -room) - 1)), -room);
}

void BitData::consume(quint64 value, int bits)
{
    if (bits > 8) {
        consume(value >> 8, bits - 8);
        consume(quint8(value & 0xFF), 8);
        return;
    }
    consume(quint8(value & 0xFF), bits);
}

void BitData::complete()
{
    if (m_bitsLeft == 8)
        return;
    m_data.append(char(m_lastByte));
    m_lastByte = 0;
    m_bitsLeft = 8;
}
