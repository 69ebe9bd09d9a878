/*
 * Checks how a glyph name becomes one UTF-16 unit, which names are logged as unknown, and how the
 * table behind the lookup is read from a text file. A name without a result gives 0.
 */
#include "fonts/GlyphList.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GlyphList, NamesResolveThroughTheListThenNumericForms)
{
    struct Case { const char *name; char16_t unicode; bool logs; };
    // C and c take a decimal number, u, U and uni hexadecimal digits. uni20AC0301 spells two units
    // and gives the first. Malformed numeric names and .notdef give 0 without a log line; xyz,
    // which fits no form, is logged.
    const Case cases[] = {
        {"A", u'A', false}, {"quoteright", 0x2019, false}, {"Euro", 0x20AC, false},
        {"Cacute", 0x0106, false}, {"Uacute", 0x00DA, false},
        {"C65", 65, false}, {"c65", 65, false}, {"Cxyz", 0, false},
        {"u0041", u'A', false}, {"U20AC", 0x20AC, false}, {"uni0041", u'A', false},
        {"uni20AC0301", 0x20AC, false}, {"uniXYZ", 0, false},
        {"xyz", 0, true}, {".notdef", 0, false},
    };
    for (const Case &c : cases) {
        // A fresh capture for each name keeps an earlier name's message from counting here.
        LogCapture capture;
        EXPECT_EQ(int(qbpdf::GlyphList::unicodeForGlyphName(QString::fromLatin1(c.name))), int(c.unicode)) << c.name;
        const QString notFound = QStringLiteral("Name: %1 not found among font glyph names").arg(QLatin1String(c.name));
        EXPECT_EQ(capture.contains(notFound), c.logs) << c.name;
    }
}

TEST(GlyphList, ReadsOnlyLinesWithOneUpperCaseCodePoint)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glyphlist.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# comment;0041\nA;0041\nlower;00e9\npair;05D3 05B2\nA;0042\nbig;1F600\n");
    file.close();

    const QHash<QString, char16_t> glyphs = qbpdf::GlyphList::readGlyphList(path);
    // Only A and big remain: the comment, the lower-case digits and the pair are skipped. The
    // later line for A wins, and 1F600 keeps its low 16 bits, F600.
    EXPECT_EQ(glyphs.size(), 2);
    EXPECT_EQ(int(glyphs.value(QStringLiteral("A"))), 0x42);
    EXPECT_EQ(int(glyphs.value(QStringLiteral("big"))), 0xF600);
}

TEST(GlyphList, MissingFileLogsAndGivesAnEmptyTable)
{
    LogCapture capture;
    EXPECT_TRUE(qbpdf::GlyphList::readGlyphList(QStringLiteral("/nonexistent/glyphlist.txt")).isEmpty());
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Unable to load glyphlist.txt resource")});
}
