#pragma once

#include <QByteArrayView>
#include <algorithm>
#include <optional>

namespace qbpdf {
// Finds the token boundaries of decoded content the way the content parser reads it: one
// pass over the bytes, skipping white space and comments (an open comment carries over to the
// next token), with strings, hex strings, arrays and dictionaries each taken as one token.
// Builds no objects; the parser reads the operands it needs from their recorded positions.
// Never reads outside the content. Not thread-safe; one tokenizer per parse.
class ContentTokenizer
{
public:
    struct Token
    {
        qsizetype start = 0;
        qsizetype length = 0;
        // At most three bytes starting with a regular character (the second one after "]"):
        // the token may be an operator.
        bool isOperatorCandidate = false;

        qsizetype end() const { return start + length; }
    };

    explicit ContentTokenizer(QByteArrayView content) : m_content(content) {}

    // The next token from the current position, or none at the end of the content.
    std::optional<Token> next();
    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = std::clamp<qsizetype>(position, 0, m_content.size()); }
    // Whether a closing ")" or ">" stood where a token began (the parser logs this once).
    bool metStrayClosingDelimiter() const { return m_metStrayClosingDelimiter; }

    // Where an inline image's parts lie: its dictionary entries between "BI" and "ID", its data
    // from after the one white-space byte that follows "ID" up to the white space before "EI",
    // and the end of "EI".
    struct InlineImage
    {
        qsizetype dictionaryStart = 0;
        qsizetype dictionaryEnd = 0;
        qsizetype dataStart = 0;
        qsizetype dataEnd = 0;
        qsizetype end = 0;
    };

    // From the position just after "BI", moves past the inline image's "EI". Unfiltered data of
    // the size that W, H, BPC and the colour space give is taken when "EI" follows it; otherwise
    // retry count 0 takes the first "EI" after the data start and retry count 1 the last one of
    // the content (data holding " EI " itself). None, with the position at the end of the
    // content, when "ID" or "EI" is missing.
    std::optional<InlineImage> skipInlineImage(int retryCount);

private:
    qsizetype skipWhitespaceAndComments(qsizetype position);
    qsizetype endOfRegularToken(qsizetype position) const;
    qsizetype endOfLiteralString(qsizetype position) const;
    qsizetype endOfHexString(qsizetype position) const;
    qsizetype endOfArray(qsizetype position) const;
    qsizetype endOfDictionary(qsizetype position) const;
    bool isOperatorCandidate(qsizetype start, qsizetype length) const;
    bool isWhitespaceAt(qsizetype position) const;

    QByteArrayView m_content;
    qsizetype m_position = 0;
    bool m_inComment = false;
    bool m_metStrayClosingDelimiter = false;
};
} // namespace qbpdf
