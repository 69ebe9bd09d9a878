#include "objects/PlainContainerScan.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>

namespace {
constexpr QByteArrayView kOpenDictionary("<<");
constexpr QByteArrayView kCloseDictionary(">>");
// The reader resolves lengths while it reads: those keys keep the dictionary eager.
constexpr QByteArrayView kLengthKey("/Length");
}

qbpdf::PlainContainerScan::PlainContainerScan(QByteArrayView data, int maxDepth) : m_data(data), m_maxDepth(maxDepth)
{
}

std::optional<qsizetype> qbpdf::PlainContainerScan::lengthAt(qsizetype start)
{
    m_position = start;
    if (!container(1))
        return std::nullopt;
    return m_position - start;
}

std::optional<qsizetype> qbpdf::PlainContainerScan::entriesAt(qsizetype start, std::span<const QByteArrayView> keys,
                                                              std::span<std::optional<QByteArrayView>> values)
{
    m_position = start;
    m_wantedKeys = keys;
    m_wantedValues = values;
    std::fill(values.begin(), values.end(), std::nullopt);
    m_escapedKey = false;
    const bool plain = at(kOpenDictionary) && container(1);
    m_wantedKeys = {};
    m_wantedValues = {};
    if (!plain)
        return std::nullopt;
    return m_position - start;
}

bool qbpdf::PlainContainerScan::container(int depth)
{
    if (depth > m_maxDepth)
        return false;
    if (at(kOpenDictionary))
        return dictionary(depth);
    if (at('['))
        return array(depth);
    return false;
}

bool qbpdf::PlainContainerScan::dictionary(int depth)
{
    m_position += 2;
    for (;;) {
        skipWhitespace();
        if (at(kCloseDictionary)) {
            m_position += 2;
            return true;
        }
        const qsizetype keyStart = m_position + 1;
        if (!at('/') || at(kLengthKey) || !name())
            return false;
        const QByteArrayView key = m_data.sliced(keyStart, m_position - keyStart);
        skipWhitespace();
        const qsizetype valueStart = m_position;
        if (!value(depth))
            return false;
        if (depth == 1 && !m_wantedKeys.empty()) {
            m_escapedKey = m_escapedKey || key.contains('#');
            for (size_t k = 0; k < m_wantedKeys.size(); ++k) {
                if (key == m_wantedKeys[k])
                    m_wantedValues[k] = m_data.sliced(valueStart, m_position - valueStart);
            }
        }
    }
}

bool qbpdf::PlainContainerScan::array(int depth)
{
    ++m_position;
    for (;;) {
        skipWhitespace();
        if (at(']')) {
            ++m_position;
            return true;
        }
        if (!value(depth))
            return false;
    }
}

bool qbpdf::PlainContainerScan::value(int depth)
{
    if (m_position >= m_data.size())
        return false;
    const char c = m_data[m_position];
    if (c == '/')
        return name();
    if (c == '<' || c == '[')
        return container(depth + 1);
    if (QBPDFIsNumChar(c))
        return numberOrReference();
    return keyword();
}

bool qbpdf::PlainContainerScan::name()
{
    ++m_position;
    while (m_position < m_data.size() && !QBPDFIsWhitespaceOrDelimiter(m_data[m_position]))
        ++m_position;
    return m_position < m_data.size();
}

bool qbpdf::PlainContainerScan::numberOrReference()
{
    const qsizetype first = numberLength(m_position);
    if (first == 0 || !endsToken(m_position + first))
        return false;
    // Only a run of digits can begin "N G R": a sign or a point makes a number, and an R after
    // it then fails the scan as any other keyword does.
    if (unsignedDigitsLength(m_position) != first) {
        m_position += first;
        return true;
    }
    // "N G R" only with two runs of digits; any other shape before an R is left to the reader.
    const qsizetype secondStart = qbpdf::skipWhitespace(m_data, m_position + first);
    const qsizetype second = numberLength(secondStart);
    if (second > 0 && endsToken(secondStart + second)) {
        const qsizetype r = qbpdf::skipWhitespace(m_data, secondStart + second);
        if (r < m_data.size() && m_data[r] == 'R') {
            const bool digitsOnly = unsignedDigitsLength(secondStart) == second && secondStart > m_position + first;
            if (!digitsOnly || !endsToken(r + 1))
                return false;
            m_position = r + 1;
            return true;
        }
    }
    m_position += first;
    return true;
}

bool qbpdf::PlainContainerScan::keyword()
{
    for (const QByteArrayView word : {QByteArrayView("true"), QByteArrayView("false"), QByteArrayView("null")}) {
        if (at(word) && endsToken(m_position + word.size())) {
            m_position += word.size();
            return true;
        }
    }
    return false;
}

qsizetype qbpdf::PlainContainerScan::numberLength(qsizetype at) const
{
    // [+-] digits [. digits], or [+-] . digits
    qsizetype i = at;
    if (i < m_data.size() && (m_data[i] == '+' || m_data[i] == '-'))
        ++i;
    const qsizetype whole = unsignedDigitsLength(i);
    i += whole;
    qsizetype fraction = 0;
    if (i < m_data.size() && m_data[i] == '.') {
        fraction = unsignedDigitsLength(i + 1);
        i += 1 + fraction;
    }
    if (whole + fraction == 0 || (i < m_data.size() && QBPDFIsNumChar(m_data[i])))
        return 0;
    return i - at;
}

qsizetype qbpdf::PlainContainerScan::unsignedDigitsLength(qsizetype at) const
{
    qsizetype i = at;
    while (i < m_data.size() && qbpdf::isDigit(m_data[i]))
        ++i;
    return i - at;
}

bool qbpdf::PlainContainerScan::endsToken(qsizetype at) const
{
    return at < m_data.size() && QBPDFIsWhitespaceOrDelimiter(m_data[at]) && m_data[at] != '%';
}

void qbpdf::PlainContainerScan::skipWhitespace()
{
    m_position = qbpdf::skipWhitespace(m_data, m_position);
}
