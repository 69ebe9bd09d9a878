#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <optional>
#include <span>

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
    // What a dictionary's own entries `keys` hold, read without parsing, one answer per key in
    // `values`: the value's text, or nothing when the key is not there (the last of repeated keys
    // counts, as for the reader). Answers the dictionary's length, as lengthAt() does, when its
    // text is plain; the values are sure only when no key of it is written with escapes either
    // (escapedKey()), which only the reader decodes.
    std::optional<qsizetype> entriesAt(qsizetype start, std::span<const QByteArrayView> keys,
                                       std::span<std::optional<QByteArrayView>> values);
    // Whether the dictionary entriesAt() read has a key written with escapes.
    bool escapedKey() const { return m_escapedKey; }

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
    bool at(char c) const { return m_position < m_data.size() && m_data[m_position] == c; }
    bool at(QByteArrayView text) const
    {
        return m_data.size() - m_position >= text.size() && std::equal(text.begin(), text.end(), m_data.begin() + m_position);
    }

    QByteArrayView m_data;
    int m_maxDepth;
    qsizetype m_position = 0;
    // The keys entriesAt() looks for, their values' text once found, and whether a key was escaped.
    std::span<const QByteArrayView> m_wantedKeys;
    std::span<std::optional<QByteArrayView>> m_wantedValues;
    bool m_escapedKey = false;
};
} // namespace qbpdf
