/*
 * Turns glyph names into 16-bit Unicode values. Two lists are read from the engine's resources on
 * first use and kept for the process, both separately, for isDingbatName to compare, and merged,
 * for lookups. unicodeForGlyphName asks the merged table first and only then reads a number out of
 * the name itself.
 */
#include "fonts/GlyphList.h"

#include "support/Log.h"
#include "resources/QBPDFBundle.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The number after a one-letter prefix in the given base, or 0 when it cannot be read.
char16_t numberAfterPrefix(const QString &name, qsizetype prefixLength, int base)
{
    bool ok = false;
    const uint value = QStringView(name).mid(prefixLength).toUInt(&ok, base);
    // Higher bits are cut off: "u1F600" gives 0xF600.
    return ok ? char16_t(value & 0xFFFF) : 0;
}

// uniXXXX names (the value of the first four digits); nullopt for other names.
std::optional<char16_t> uniNameValue(const QString &name)
{
    // Only the start is anchored, so "uni0041.alt" and "uni00410042" both give 0x0041.
    static const QRegularExpression uniName(QStringLiteral("^uni([0-9A-F]{4})"));
    const QRegularExpressionMatch match = uniName.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return char16_t(match.capturedView(1).toUInt(nullptr, 16));
}

} // namespace

QHash<QString, char16_t> qbpdf::GlyphList::readGlyphList(const QString &path)
{
    QHash<QString, char16_t> glyphs;
    QFile file(path);
    if (!file.exists()) {
        qbpdf::logLine(QStringLiteral("Unable to load glyphlist.txt resource"));
        return glyphs;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qbpdf::logLine(QStringLiteral("Error reading glyph data"));
        return glyphs;
    }
    static const QRegularExpression line(QStringLiteral("^(?!#)([^;\\n]+);([0-9A-F]+)$"),
                                         QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(file.readAll());
    for (const QRegularExpressionMatch &match : line.globalMatch(text))
        glyphs.insert(match.captured(1), char16_t(match.capturedView(2).toUInt(nullptr, 16) & 0xFFFF));
    return glyphs;
}

namespace {

const QHash<QString, char16_t> &dingbatNames()
{
    // A function's static is set up once even when threads arrive together; the others wait for
    // it.
    static const QHash<QString, char16_t> names =
        qbpdf::GlyphList::readGlyphList(qbpdf::resourcePath(QStringLiteral("zapfdingbats"), QStringLiteral("txt")));
    return names;
}

const QHash<QString, char16_t> &glyphListNames()
{
    static const QHash<QString, char16_t> names =
        qbpdf::GlyphList::readGlyphList(qbpdf::resourcePath(QStringLiteral("glyphlist"), QStringLiteral("txt")));
    return names;
}

} // namespace

const QHash<QString, char16_t> &qbpdf::GlyphList::table()
{
    // The dingbats' names (a1, a2, …) are no names of the glyph list.
    static const QHash<QString, char16_t> glyphs = [] {
        // Inserting into this copy leaves the list of glyphListNames as it was. A name in both
        // lists takes the dingbats' value here, though isDingbatName answers false for it.
        QHash<QString, char16_t> names = glyphListNames();
        names.insert(dingbatNames());
        return names;
    }();
    return glyphs;
}

bool qbpdf::GlyphList::isDingbatName(const QString &name)
{
    return dingbatNames().contains(name) && !glyphListNames().contains(name);
}

char16_t qbpdf::GlyphList::unicodeForGlyphName(const QString &name)
{
    const auto listed = table().constFind(name);
    if (listed != table().constEnd())
        return *listed;
    const QChar first = name.isEmpty() ? QChar() : name.front().toUpper();
    if (first == u'C')
        return numberAfterPrefix(name, 1, 10);
    // uniXXXX is tried on its own because the uXXXX reading would see "ni0041", which is no
    // number.
    if (first == u'U')
        return uniNameValue(name).value_or(numberAfterPrefix(name, 1, 16));
    if (name != QStringLiteral(".notdef"))
        qbpdf::logLine(QStringLiteral("Name: %1 not found among font glyph names").arg(name));
    return 0;
}
