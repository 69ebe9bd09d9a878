#pragma once

#include <QBPDFKit/support/Range.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVarLengthArray>
#include <functional>
#include <memory>
#include <optional>

class QBPDFFont;
class QBPDFGraphicsState;
class QBPDFObjectStream;
class QBPDFTextBlob;

namespace qbpdf {
// Turns the operand of one text-showing operator into a text blob: the glyph codes it shows
// (strings of a "TJ" array joined, a space code put in where a large negative adjustment stands
// for a word space), their Unicode text, where the text starts in display space and how far it
// reaches above and below the baseline. Reads a graphics state and looks fonts up by resource
// name; whoever keeps the blobs (the page) lists them. Runs on the parsing thread.
class TextOperandParser
{
public:
    // The font under a resource name, or none.
    using FontLookup = std::function<std::shared_ptr<QBPDFFont>(const QString &resourceName)>;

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
    // What an operand shows in a graphics state: the decoded codes, their text (none without a
    // font), where the text starts in display space and its band above and below the baseline.
    struct ShownText
    {
        Decoded decoded;
        QString text;
        QPointF origin;
        double ascent = 0;
        double descent = 0;
        bool twoByte = false;
        bool runsLeftward = false;
        bool hangsBelow = false;
        bool writesDown = false;
    };
    // Reads the operand at `range` of `data` as shown in `gstate`, in the font `fonts` finds
    // under its Tfont, into `shown` (a new one: it runs for every text operator, so its buffers
    // are filled in place). False for an empty range, a range outside the data (logged) or an
    // operand that shows nothing. `keepCodes` (while operators are rewritten) puts in no word
    // spaces.
    static bool readOperand(const QBPDFGraphicsState &gstate, const FontLookup &fonts, Range range,
                            QByteArrayView data, bool keepCodes, ShownText &shown);
    // The blob of the shown text for the operand at `range` of `data`, the decoded data of
    // `stream`: on the baseline of `lastBlob` (the blob shown before, or none) when within 0.05
    // of it, and continuing it when shown from its origin without a move in between or when
    // either runs leftward from that origin. The text moves into the blob.
    static std::shared_ptr<QBPDFTextBlob> textBlob(ShownText &&shown, const QBPDFGraphicsState &gstate,
                                                   const std::shared_ptr<QBPDFTextBlob> &lastBlob,
                                                   const std::shared_ptr<QBPDFObjectStream> &stream, Range range,
                                                   QByteArrayView data);
    // Decodes a string, hex string or "TJ" array; adjustments that move the text on by more than
    // `threshold` (WordSpacing::forwardMove, down for vertical writing) mark spaces.
    static Decoded decodeOperand(QByteArrayView operand, double threshold, bool writesDown);
    // Whether a decoded operand shows anything: codes, or a first adjustment that moves the
    // text (an array of adjustments alone still does).
    static bool showsSomething(const Decoded &decoded)
    {
        return !decoded.codes.isEmpty() || (!decoded.adjustments.isEmpty() && decoded.adjustments.first() != 0);
    }
    // The operand's glyphs shown one operator each, for rewriting text around a correction;
    // none when no text operator follows the operand in `data`.
    static std::optional<QByteArray> rewriteText(const Decoded &decoded, bool twoByte, QByteArrayView data,
                                                 qsizetype operandEnd);
};
} // namespace qbpdf
