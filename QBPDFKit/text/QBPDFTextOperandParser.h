#pragma once

#include <QBPDFKit/support/QBPDFRange.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVarLengthArray>
#include <memory>
#include <optional>

class QBPDFFont;
class QBPDFObjectStream;
class QBPDFPage;
class QBPDFTextBlob;

// Turns the operand of one text-showing operator into a text blob of its page: the glyph codes
// it shows (strings of a "TJ" array joined, a space code put in where a large negative
// adjustment stands for a word space), their Unicode text, where the text starts in display
// space and how far it reaches above and below the baseline. Runs on the parsing thread; the
// page's blob list and rewrite map change under the page lock.
class QBPDFTextOperandParser
{
public:
    // The blob for the operand at `range` of `data` (the decoded data of `stream`), appended
    // to the page's blobs; none for an operand that shows nothing or lies outside the data.
    static std::shared_ptr<QBPDFTextBlob> parseTextBlobs(QBPDFPage &page, const std::shared_ptr<QBPDFObjectStream> &stream,
                                                         QBPDFRange range, QByteArrayView data);

    // The decoded operand: glyph codes, the adjustments by the index of the code they stand
    // before, and where word spaces were seen.
    // Kept in place for the usual short operand: this runs for every text operator.
    using Codes = QVarLengthArray<char, 256>;
    struct Decoded
    {
        Codes codes;
        QVarLengthArray<double, 64> adjustments;
        QVarLengthArray<qsizetype, 8> spacePositions;

        QByteArrayView codeBytes() const { return {codes.data(), codes.size()}; }
    };
    // Decodes a string, hex string or "TJ" array; adjustments below -threshold mark spaces.
    static Decoded decodeOperand(QByteArrayView operand, double threshold);
    // The operand's glyphs shown one operator each, for rewriting text around a correction;
    // none when no text operator follows the operand in `data`.
    static std::optional<QByteArray> rewriteText(const Decoded &decoded, bool twoByte, QByteArrayView data,
                                                 qsizetype operandEnd);
};
