/*
 * Collects code and glyph name pairs from a Type 1 font program by text search. The search is
 * confined to what precedes "eexec", cut down to the array after "/Encoding", and matched for "dup
 * code /name put" entries.
 */
#include "fonts/Type1Encoding.h"

#include <QRegularExpression>

namespace {

// The clear text ends where the encrypted part begins.
QByteArrayView clearText(QByteArrayView program)
{
    const qsizetype eexec = program.indexOf("eexec");
    return eexec < 0 ? program : program.first(eexec);
}

}

QList<qbpdf::Type1Encoding::Entry> qbpdf::Type1Encoding::builtInEntries(QByteArrayView program)
{
    const QByteArrayView text = clearText(program);
    const qsizetype start = text.indexOf("/Encoding");
    if (start < 0)
        return {};
    // The array's entries run up to its closing "def" ("readonly def" or "def").
    qsizetype end = text.indexOf("def", start);
    // A "def" counts as the end only after whitespace, so the one inside "/.notdef" is passed
    // over.
    while (end > 0 && !QChar::isSpace(uchar(text[end - 1])))
        end = text.indexOf("def", end + 3);
    const QString array = QString::fromLatin1(text.sliced(start, (end < 0 ? text.size() : end) - start));
    static const QRegularExpression entry(QStringLiteral("\\bdup\\s+(\\d{1,3})\\s*/([^\\s/\\[\\]{}()<>]+)\\s+put\\b"));
    QList<Entry> entries;
    for (const QRegularExpressionMatch &match : entry.globalMatch(array)) {
        const int code = match.capturedView(1).toInt();
        // The pattern admits codes up to 999, but a code is one byte.
        if (code <= 255)
            entries.append({code, match.captured(2)});
    }
    return entries;
}
