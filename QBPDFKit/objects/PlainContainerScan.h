#pragma once

#include <QByteArrayView>

#include <QtGlobal>

#include <optional>
#include <span>
#include <utility>
#include <vector>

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
    // The references "N G R" the container at `start` holds, appended to `references` in the
    // order they stand; answers its length as lengthAt() does. Nothing, `references` then left
    // as it was, when the text is not plain or holds a reference the reader would not take as
    // it stands (object 0, numbers out of range).
    std::optional<qsizetype> referencesAt(qsizetype start, std::vector<std::pair<quint32, quint32>> &references);
    // Whether the dictionary entriesAt() read has a key written with escapes.
    bool escapedKey() const { return m_escapedKey; }

private:
    // The end of a plain number token and whether it is a run of digits only (no sign, no point).
    struct Number
    {
        const char *end = nullptr;
        bool digitsOnly = false;
    };

    bool container(int depth);
    bool dictionary(int depth);
    bool array(int depth);
    bool value(int depth);
    bool name();
    bool numberOrReference();
    bool keyword();
    void noteKey(QByteArrayView key, QByteArrayView value);
    // Records the reference of those digits; false when it is out of range.
    bool noteReference(QByteArrayView number, QByteArrayView generation);
    // The plain number token at `p`; no end when there is none.
    Number numberAt(const char *p) const;

    const char *m_begin;
    const char *m_end;
    int m_maxDepth;
    const char *m_cursor = nullptr;
    // The keys entriesAt() looks for, their values' text once found, and whether a key was escaped.
    std::span<const QByteArrayView> m_wantedKeys;
    std::span<std::optional<QByteArrayView>> m_wantedValues;
    bool m_escapedKey = false;
    // Where referencesAt() puts what it finds.
    std::vector<std::pair<quint32, quint32>> *m_references = nullptr;
};
} // namespace qbpdf
