#pragma once

#include <QtGlobal>

#include <array>

// The run-length codes of ITU-T T.4 that Group 4 horizontal mode writes: entries 0 to 63 are
// the terminating codes of runs 0 to 63, entry 63 + n / 64 the make-up code of run n (64 to
// 2560; 1792 and up are shared by both colours). Built once, on first use, from any thread.
class CCITTFaxCodes
{
public:
    struct Code
    {
        quint8 length;
        quint16 value;
    };
    using Table = std::array<Code, 104>;

    static const Table &whiteCodes();
    static const Table &blackCodes();
};
