/*
 * Reads one PDF object out of a byte buffer. objectAtOffset skips white space and comments, then
 * lets the first character choose the reader; number characters, inf and NaN lead to
 * numberAtOffset, which looks ahead to tell a real, a reference and an integer apart. Arrays and
 * dictionaries enter a nesting level before their reader runs, because those readers come back
 * here for their elements. plainReferenceAt stands beside this path as a strict, quick read of one
 * form. Positions count from the start of the whole buffer, in the views from ParseWindow too, so
 * one offset serves both.
 */
#include "objects/Lexer.h"
#include "objects/ParseWindow.h"

#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "support/NestingGuard.h"
#include "syntax/DictionaryNesting.h"

namespace {

QBPDFObjectPtr loggedNull(const char *line)
{
    qbpdf::logLine(QString::fromLatin1(line));
    return QBPDFMakeNull();
}

// After a dictionary: "stream" (not "endobj") turns it into a stream object.
QBPDFObjectPtr dictionaryOrStream(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const QBPDFSharedBytes &data,
                                  qsizetype start, QBPDFParseOptions options, quint32 objectNumber, quint32 generation)
{
    // The level lasts until this function returns, so it also covers reading the dictionary's
    // entries for a stream further down.
    const qbpdf::detail::NestingGuard level;
    auto dictionary = QBPDFObjectDictionary::dictionaryAtOffset(quint64(start), document, objectNumber, generation, data, options);
    // Nothing behind the dictionary is looked at when the caller has ruled a stream out.
    if (options & QBPDFParseOptionNoStreamCheck)
        return dictionary;
    const QByteArrayView bytes = qbpdf::ParseWindow::bytes(*data, start);
    // The raw length counts from `start`, so the sum is the first byte after the dictionary. One
    // at 100 with raw length 40, followed by a line feed, gives 141 for the keyword.
    const qsizetype keyword = qbpdf::skipWhitespace(bytes, start + qsizetype(dictionary->rawLength()));
    if (qbpdf::hasKeywordAt(bytes, keyword, "endobj") || !qbpdf::hasKeywordAt(bytes, keyword, "stream"))
        return dictionary;
    // The quick measure stops at the first "stream": one that follows a dictionary nested in
    // this one (damage) leaves this one open. It stays a dictionary, read in full.
    if (qbpdf::openDictionariesAt(bytes, start, keyword) > 0) {
        dictionary->dictionaryValue();
        return dictionary;
    }
    // The object number and generation go to the stream; this new dictionary, made from the
    // entries read, is given the document alone.
    auto streamDictionary = QBPDFMakeDictionaryWithDocument(dictionary->dictionaryValue(), document);
    auto stream = QBPDFObjectStream::streamAtOffset(quint64(keyword), document, objectNumber, generation, data, streamDictionary);
    // Covers the dictionary and the gap up to the keyword, not the stream's data: 141 - 100 = 41
    // in the example above.
    stream->setRawLength(quint64(keyword - start));
    return stream;
}

QBPDFObjectPtr stringAt(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const QBPDFSharedBytes &data, qsizetype start,
                        QBPDFParseOptions options, quint32 objectNumber, quint32 generation,
                        QBPDFObjectString::StringType type)
{
    // The comparison is between shared pointers, not contents. A string read from any other
    // buffer, such as the decoded text of an object stream, is handed no document and so cannot
    // ask it for decryption.
    const bool isInline = options & QBPDFParseOptionInline;
    // Only strings of the document's own bytes may need decryption.
    const bool ownBytes = !isInline && document && document->sourceBytes() == data;
    return QBPDFObjectString::stringAtOffset(quint64(start), qbpdf::ParseWindow::bytes(*data, start), ownBytes ? document : nullptr, objectNumber, generation,
                                             type, isInline, options & QBPDFParseOptionIndexed);
}

// Decides by looking ahead and converts nothing. In 12.5 the point settles it at the third
// character; in 12 0 R the loop stops at the space and the later tests all fail.
bool isRealToken(QByteArrayView bytes, qsizetype start)
{
    qsizetype i = start;
    while (i < bytes.size() && QBPDFIsNumChar(bytes[i])) {
        if (bytes[i] == '.')
            return true;
        ++i;
    }
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-'))
        ++i;
    // Number characters and a sign may come before the keyword, so -inf is a real just as inf is.
    if (qbpdf::hasKeywordAt(bytes, i, "inf"))
        return true;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-'))
        ++i;
    if (qbpdf::hasKeywordAt(bytes, i, "NaN"))
        return true;
    // An exponent makes a real only when a digit follows its optional sign: at e-7 the 7 decides,
    // while e- or a bare e gives false.
    if (i < bytes.size() && (bytes[i] == 'e' || bytes[i] == 'E')) {
        ++i;
        if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-'))
            ++i;
        return i < bytes.size() && qbpdf::isDigit(bytes[i]);
    }
    return false;
}

QBPDFObjectPtr integerAt(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, QByteArrayView token, QBPDFParseOptions options)
{
    // An element of a container becomes a direct integer, which is given no document, unless
    // QBPDFParseOptionIndirect is set as well.
    if ((options & QBPDFParseOptionContainerElement) && !(options & QBPDFParseOptionIndirect))
        return QBPDFObjectDirectInteger::integerWithPtr(token);
    // A minus before a parenthesis reads as 0, and raw length 2 covers both characters. Elements
    // handled by the branch above do not get here.
    if (token.size() >= 2 && token[0] == '-' && token[1] == '(') {
        auto zero = QBPDFMakeIntegerWithID(0, document, 0, 0);
        zero->setRawLength(2);
        return zero;
    }
    return QBPDFObjectInteger::integerWithPtr(token, document);
}

// The digits at `position`, moved past them, as a number of at most 32 bits; nothing when
// there are none or they say more.
std::optional<quint32> plainDigitsAt(QByteArrayView bytes, qsizetype &position)
{
    // 4294967295, the largest 32-bit value, has ten digits, and any ten digits fit the 64-bit sum
    // without overflow. 4294967296 passes the loop and fails the range test below; an eleventh
    // digit fails at once, even after leading zeros.
    constexpr qsizetype kMaxDigits = 10;
    const qsizetype start = position;
    quint64 value = 0;
    for (; position < bytes.size() && qbpdf::isDigit(bytes[position]); ++position) {
        if (position - start == kMaxDigits)
            return std::nullopt;
        value = value * 10 + quint64(bytes[position] - '0');
    }
    if (position == start || value > 0xFFFFFFFFu)
        return std::nullopt;
    return quint32(value);
}

// Moves `position` past white space; false when there is none.
bool skippedWhitespace(QByteArrayView bytes, qsizetype &position)
{
    const qsizetype start = position;
    position = qbpdf::skipWhitespace(bytes, position);
    return position > start;
}

// Whether N G R follows: white space, a run of number characters, white space, then R.
bool isReferenceAhead(QByteArrayView bytes, qsizetype start)
{
    // For 12 0 R the index goes 2, 3, 4, 5 and finds the R; for 12 0 obj it finds an o and the
    // answer is false.
    qsizetype i = start;
    while (i < bytes.size() && QBPDFIsNumChar(bytes[i]))
        ++i;
    i = qbpdf::skipWhitespace(bytes, i);
    while (i < bytes.size() && QBPDFIsNumChar(bytes[i]))
        ++i;
    i = qbpdf::skipWhitespace(bytes, i);
    return i < bytes.size() && bytes[i] == 'R';
}

}

// The order of the tests matters: 12 alone is a valid integer, so a real and a reference must be
// ruled out first. A minus before a parenthesis skips both tests, and inline text is not searched
// for references.
QBPDFObjectPtr qbpdf::Lexer::numberAtOffset(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const QBPDFSharedBytes &data,
                                          quint64 offset, QBPDFParseOptions options)
{
    if (!data || offset >= quint64(data->size()))
        return nullptr;
    const QByteArrayView bytes = qbpdf::ParseWindow::bytes(*data, qsizetype(offset));
    const qsizetype start = qsizetype(offset);
    // Runs to the end of the view; the reader that receives it finds where the number ends.
    const QByteArrayView token = bytes.sliced(start);
    const bool minusParen = token.size() >= 2 && token[0] == '-' && token[1] == '(';
    if (!minusParen && isRealToken(bytes, start))
        return QBPDFObjectReal::realWithPtr(token, document);
    if (!(options & QBPDFParseOptionInline) && !minusParen && isReferenceAhead(bytes, start)) {
        auto reference = QBPDFObjectReference::referenceWithPtr(token, document);
        // Object number 0 names no object, so the reference becomes null. It keeps the reference's
        // raw length, so it still stands for the same stretch of text.
        if (reference->objectNumber() != 0)
            return reference;
        auto null = QBPDFMakeNull();
        null->setRawLength(reference->rawLength());
        return null;
    }
    return integerAt(document, token, options);
}

QBPDFObjectPtr qbpdf::Lexer::plainReferenceAt(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, QByteArrayView bytes,
                                              qsizetype offset)
{
    qsizetype position = offset;
    const std::optional<quint32> number = plainDigitsAt(bytes, position);
    if (!number || *number == 0 || !skippedWhitespace(bytes, position))
        return nullptr;
    const std::optional<quint32> generation = plainDigitsAt(bytes, position);
    if (!generation || !skippedWhitespace(bytes, position) || position >= bytes.size() || bytes[position] != 'R')
        return nullptr;
    ++position;
    // Without this test the R could be the start of a longer word: 12 0 R] is accepted, 12 0 Rx is
    // not.
    if (position < bytes.size() && !QBPDFIsWhitespaceOrDelimiter(bytes[position]))
        return nullptr;
    // `position` is now just past the R, so 12 0 R at offset 100 ends at 106 and gets length 6.
    return QBPDFObjectReference::referenceWithNumbers(*number, *generation, quint64(position - offset), document);
}

QBPDFObjectPtr qbpdf::Lexer::objectAtOffset(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const QBPDFSharedBytes &data,
                                          quint64 offset, QBPDFParseOptions options, quint32 objectNumber, quint32 generation)
{
    if (!data)
        return nullptr;
    // The offset is limited while still unsigned, so a huge value cannot turn negative in the
    // conversion. It is limited again below to the size of the view.
    const QByteArrayView bytes = qbpdf::ParseWindow::bytes(*data, qsizetype(std::min<quint64>(offset, quint64(data->size()))));
    const bool isInline = options & QBPDFParseOptionInline;
    const qsizetype start = qbpdf::skipWhitespaceAndComments(bytes, qsizetype(std::min<quint64>(offset, quint64(bytes.size()))));
    // Tested after skipping: offset 0 followed by a space gives 1 and is read normally. Inline
    // text may start at 0.
    if (!isInline && start == 0)
        return loggedNull("Missing object (0 offset)");
    if (start >= bytes.size())
        return nullptr; // only white space and comments up to the end: no object there
    const char c = bytes[start];
    switch (c) {
    case '(':
        return stringAt(document, data, start, options, objectNumber, generation, QBPDFObjectString::StringType::Literal);
    case '<':
        // A < that is the last byte has no second character to test and goes to the hexadecimal
        // reader.
        if (start + 1 < bytes.size() && bytes[start + 1] == '<')
            return dictionaryOrStream(document, data, start, options, objectNumber, generation);
        return stringAt(document, data, start, options, objectNumber, generation, QBPDFObjectString::StringType::Hexadecimal);
    case '/':
        return QBPDFObjectName::nameAtOffset(bytes, start);
    case '[': {
        // Dictionaries enter their level in dictionaryOrStream, arrays here.
        const qbpdf::detail::NestingGuard level;
        return QBPDFObjectArray::arrayAtOffset(quint64(start), document, objectNumber, generation, data, options);
    }
    // In these letter cases a word that shares just the first letter with its keyword gives
    // nothing and does not reach the throw at the end.
    case 'N':
        return qbpdf::hasKeywordAt(bytes, start, "NaN") ? numberAtOffset(document, data, quint64(start), options) : nullptr;
    case 'i':
        return qbpdf::hasKeywordAt(bytes, start, "inf") ? numberAtOffset(document, data, quint64(start), options) : nullptr;
    case 't':
        return qbpdf::hasKeywordAt(bytes, start, "true") ? QBPDFMakeBoolean(true) : nullptr;
    case 'f':
        return qbpdf::hasKeywordAt(bytes, start, "false") ? QBPDFMakeBoolean(false) : nullptr;
    case 'n':
        return qbpdf::hasKeywordAt(bytes, start, "null") ? QBPDFMakeNull() : nullptr;
    default:
        break;
    }
    if (QBPDFIsNumChar(c))
        return numberAtOffset(document, data, quint64(start), options);
    // An entry whose body is empty, as in 5 0 obj endobj, counts as null instead of failing.
    if (qbpdf::hasKeywordAt(bytes, start, "endobj"))
        return loggedNull("Missing object (empty entry)");
    if (isInline)
        return nullptr;
    throw qbpdf::FolvexParseFailure(QStringLiteral("Failed to parse an object"));
}
