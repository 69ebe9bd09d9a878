#pragma once

#include <QByteArrayView>

#include <optional>

namespace qbpdf {
// A quick look over a dictionary or array for the position of its matching end, so that it
// can be parsed later. It knows plain text only: names, numbers, references, true, false,
// null and nested dictionaries and arrays. Strings, comments, keywords, keys that the reader
// treats specially ("Length…"), damage and nesting deeper than allowed make it unsure, and
// the caller then parses at once. Reads only `data`; any thread.
class PlainContainerScan
{
public:
    PlainContainerScan(QByteArrayView data, int maxDepth);
    // Length of the container whose "<<" or "[" is at `start`, up to and with its end.
    std::optional<qsizetype> lengthAt(qsizetype start);

private:
    bool container(int depth);
    bool dictionary(int depth);
    bool array(int depth);
    bool value(int depth);
    bool name();
    bool numberOrReference();
    bool keyword();
    // Length of the plain number token at the position, 0 when there is none.
    qsizetype numberLength(qsizetype at) const;
    qsizetype unsignedDigitsLength(qsizetype at) const;
    bool endsToken(qsizetype at) const;
    void skipWhitespace();
    bool at(const char *text) const;

    QByteArrayView m_data;
    int m_maxDepth;
    qsizetype m_position = 0;
};
} // namespace qbpdf
