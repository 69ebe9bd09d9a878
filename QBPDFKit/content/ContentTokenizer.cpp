/*
 * Splits content into tokens by looking at the first byte of each one and handing over to a
 * scanner for that kind of token. The scanners leave the reading position alone: each gets an
 * offset and answers the offset just past the token, or the content's size when the closing
 * delimiter is missing. next() then stores that offset as the new position. skipInlineImage() uses
 * next() for the image's dictionary, but searches the bytes after "ID" directly, since image data
 * does not follow token rules. It has to be called with the position just after "BI".
 */
#include "content/ContentTokenizer.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// What an inline image's dictionary says about the size of its data.
struct InlineImageShape
{
    // -1 means the dictionary has not given the value, in which case dataLength() answers none.
    qint64 width = -1;
    qint64 height = -1;
    qint64 bitsPerComponent = -1;
    qint64 components = 1;
    bool filtered = false;

    // The unfiltered data length, when the dictionary gives it.
    std::optional<qint64> dataLength() const
    {
        // The caps on width and height keep the product below within qint64 at ordinary depths:
        // 2^20 pixels of 4 components at 16 bits, times 2^20 rows, is 2^43 bytes.
        if (filtered || width < 0 || height < 0 || bitsPerComponent <= 0 || width > (1 << 20) || height > (1 << 20))
            return std::nullopt;
        // Each row is padded to whole bytes before the rows are multiplied: 10 pixels of 1 bit
        // take (10 + 7) / 8 = 2 bytes, so 5 rows take 10 bytes, not 7.
        return (width * components * bitsPerComponent + 7) / 8 * height;
    }
};

// Names not listed here, and every array, count as one component. The resulting length is only a
// proposal, because skipInlineImage() uses it only when "EI" follows at that place.
qint64 componentsOfColorSpace(QByteArrayView value)
{
    if (value.startsWith("[") || value == "/I" || value == "/Indexed" || value == "/G" || value == "/DeviceGray")
        return 1;
    if (value == "/RGB" || value == "/DeviceRGB")
        return 3;
    if (value == "/CMYK" || value == "/DeviceCMYK")
        return 4;
    return 1;
}

}

// Every branch ends at least one byte past the token's start, so repeated calls always reach the
// end of the content.
std::optional<qbpdf::ContentTokenizer::Token> qbpdf::ContentTokenizer::next()
{
    const qsizetype start = skipWhitespaceAndComments(m_position);
    if (start >= m_content.size()) {
        m_position = m_content.size();
        return std::nullopt;
    }
    const char c = m_content[start];
    qsizetype end;
    if (!QBPDFIsDelimiter(c)) {
        end = endOfRegularToken(start + 1);
    } else if (c == ')' || c == '>') {
        m_metStrayClosingDelimiter = true;
        end = endOfRegularToken(start + 1);
    } else if (c == '<' && start + 1 < m_content.size() && m_content[start + 1] == '<') {
        end = endOfDictionary(start);
    } else if (c == '<') {
        end = endOfHexString(start);
        // A second ">" directly after the hex string joins its token; left alone, it would begin
        // the next token and count as a stray closing delimiter.
        if (end < m_content.size() && m_content[end] == '>')
            ++end;
    } else if (c == '(') {
        end = endOfLiteralString(start);
    } else if (c == '[') {
        end = endOfArray(start);
    } else {
        end = endOfRegularToken(start + 1);
    }
    m_position = end;
    return Token{start, end - start, isOperatorCandidate(start, end - start)};
}

// The line end that closes a comment is itself skipped.
qsizetype qbpdf::ContentTokenizer::skipWhitespaceAndComments(qsizetype position)
{
    for (; position < m_content.size(); ++position) {
        const char c = m_content[position];
        if (m_inComment) {
            m_inComment = c != '\r' && c != '\n';
        } else if (c == '%') {
            m_inComment = true;
        } else if (!QBPDFIsWhitespace(c)) {
            break;
        }
    }
    return position;
}

// White space, opening delimiters and a comment end a regular token; closing delimiters do not.
qsizetype qbpdf::ContentTokenizer::endOfRegularToken(qsizetype position) const
{
    while (position < m_content.size() && !QBPDFIsWhitespaceOrOpenDelimiter(m_content[position]) &&
           m_content[position] != '%')
        ++position;
    return position;
}

// Expects `position` at the opening parenthesis, which raises the depth to 1. In "(a\)b(c))" the
// escaped parenthesis is stepped over, the inner pair takes the depth to 2 and back, and the last
// byte ends the string at offset 9.
qsizetype qbpdf::ContentTokenizer::endOfLiteralString(qsizetype position) const
{
    int depth = 0;
    while (position < m_content.size()) {
        const char c = m_content[position];
        if (c == '\\') {
            // The backslash, then one escaped byte or up to three octal digits.
            qsizetype skipped = 1;
            while (skipped < 4 && position + skipped < m_content.size() && isOctalDigit(m_content[position + skipped]))
                ++skipped;
            // "\)" skips 2 bytes and "\053" skips 4. A backslash as the last byte moves past the
            // end, which stops the loop, and the content's size is returned.
            position += std::max<qsizetype>(skipped, 2);
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return position + 1;
        ++position;
    }
    return m_content.size();
}

qsizetype qbpdf::ContentTokenizer::endOfHexString(qsizetype position) const
{
    const qsizetype close = m_content.indexOf('>', position + 1);
    return close < 0 ? m_content.size() : close + 1;
}

qsizetype qbpdf::ContentTokenizer::endOfArray(qsizetype position) const
{
    for (qsizetype i = position + 1; i < m_content.size();) {
        const char c = m_content[i];
        if (c == ']')
            return i + 1;
        // Strings are skipped whole, so the first "]" in "[(a])]" does not end the array.
        if (c == '(')
            i = endOfLiteralString(i);
        else if (c == '<' && i != position + 1 && !(i + 1 < m_content.size() && m_content[i + 1] == '<'))
            i = endOfHexString(i);
        else
            ++i;
    }
    return m_content.size();
}

// Nested dictionaries count; strings inside are skipped whole, so a ">>" in a string does not
// end the dictionary.
qsizetype qbpdf::ContentTokenizer::endOfDictionary(qsizetype position) const
{
    int depth = 0;
    for (qsizetype i = position; i < m_content.size();) {
        const char c = m_content[i];
        const bool doubled = i + 1 < m_content.size() && m_content[i + 1] == c;
        if (c == '<' && doubled) {
            ++depth;
            i += 2;
        } else if (c == '>' && doubled) {
            i += 2;
            if (--depth == 0)
                return i;
        } else if (c == '<') {
            // Skipping the hex string keeps its ">" from pairing with the dictionary's own:
            // "<</A<41>>>" ends at offset 10, not one byte early.
            i = endOfHexString(i);
        } else if (c == '(') {
            i = endOfLiteralString(i);
        } else {
            ++i;
        }
    }
    return m_content.size();
}

// Only a cheap filter: short numbers such as "12" pass too.
bool qbpdf::ContentTokenizer::isOperatorCandidate(qsizetype start, qsizetype length) const
{
    if (length > 3)
        return false;
    char first = m_content[start];
    // A closing bracket can be glued to the operator after it, as in "]TJ", so the byte behind it
    // decides.
    if (first == ']' && length > 1)
        first = m_content[start + 1];
    return QBPDFIsRegular(first);
}

// The end of the content counts as white space, so an "EI" in the last two bytes still ends an
// image.
bool qbpdf::ContentTokenizer::isWhitespaceAt(qsizetype position) const
{
    return position >= m_content.size() || QBPDFIsWhitespace(m_content[position]);
}

std::optional<qbpdf::ContentTokenizer::InlineImage> qbpdf::ContentTokenizer::skipInlineImage(int retryCount)
{
    InlineImage image{m_position, m_position, 0, 0, 0};
    InlineImageShape shape;
    std::optional<Token> token;
    while ((token = next())) {
        const QByteArrayView text = m_content.sliced(token->start, token->length);
        if (text == "ID")
            break;
        if (!text.startsWith('/'))
            continue;
        const auto value = next();
        // When the value or "ID" is missing, next() has already moved the position to the end of
        // the content.
        if (!value)
            return std::nullopt;
        const QByteArrayView valueText = m_content.sliced(value->start, value->length);
        qsizetype consumed = 0;
        const qint64 number = qbpdf::readSignedDecimal(valueText, &consumed);
        if (text == "/W" || text == "/Width")
            shape.width = number;
        else if (text == "/H" || text == "/Height")
            shape.height = number;
        else if (text == "/BPC" || text == "/BitsPerComponent")
            shape.bitsPerComponent = number;
        else if (text == "/CS" || text == "/ColorSpace")
            shape.components = componentsOfColorSpace(valueText);
        else if (text == "/F" || text == "/Filter")
            shape.filtered = true;
        else if ((text == "/IM" || text == "/ImageMask") && valueText == "true")
            shape.bitsPerComponent = 1;
    }
    if (!token)
        return std::nullopt;
    image.dictionaryEnd = token->start;
    // One white-space byte separates "ID" from the data.
    image.dataStart = std::min(token->end() + 1, m_content.size());
    const auto endsImage = [this](qsizetype at) {
        return at + 2 <= m_content.size() && m_content[at] == 'E' && m_content[at + 1] == 'I' && isWhitespaceAt(at + 2);
    };
    const auto endAt = [&](qsizetype dataEnd, qsizetype at) {
        image.dataEnd = dataEnd;
        image.end = at + 2;
        setPosition(image.end);
        return image;
    };
    // Data of the stated size followed by "EI" is taken as it is.
    if (const auto length = shape.dataLength(); length && image.dataStart + *length <= m_content.size()) {
        // White space between the data and "EI" is optional here, and the data keeps exactly its
        // stated length. If "EI" does not follow, the searches below decide.
        const qsizetype after = qbpdf::skipWhitespace(m_content, image.dataStart + *length);
        if (endsImage(after))
            return endAt(image.dataStart + *length, after);
    }
    if (retryCount == 0) {
        for (qsizetype at = image.dataStart; at + 2 <= m_content.size(); ++at) {
            // Reading the byte before `at` stays inside the content, as "ID" precedes the data. In
            // "ID EI" the separator itself is that byte, and std::max then gives empty data
            // instead of an end before the start. Only one white-space byte is taken off, so with
            // "\r\n" before "EI" the "\r" stays in the data.
            if (QBPDFIsWhitespace(m_content[at - 1]) && endsImage(at))
                return endAt(std::max(image.dataStart, at - 1), at);
        }
    } else {
        // The signed index lets the loop end at once when fewer than two bytes are left after the
        // data start.
        for (qsizetype at = m_content.size() - 2; at >= image.dataStart; --at) {
            if (QBPDFIsWhitespace(m_content[at - 1]) && endsImage(at))
                return endAt(std::max(image.dataStart, at - 1), at);
        }
    }
    // No end found: the rest of the content stays in the raw data.
    setPosition(m_content.size());
    return std::nullopt;
}
