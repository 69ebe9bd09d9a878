/*
 * Feeds small hand-written CMap texts to the parser and checks how bytes are split into codes,
 * which CID a code gets, and how a child map builds on its parent. The parser tests pass the
 * parent in through a callback. The store test writes the same texts to a temporary folder, one
 * subfolder per collection, and lets the store find parents and Unicode tables by itself. The log
 * is watched there because a failed lookup must be reported once.
 */
#include "fonts/PredefinedCMap.h"
#include "fonts/PredefinedCMapStore.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qbpdf::PredefinedCMap;
using qbpdf::PredefinedCMapStore;

namespace {

// One-byte codes 00-80 and two-byte codes 8140-FEFE, as the GBK CMaps have them.
const QByteArray base = "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                        "/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Test) def end def\n"
                        "/CMapName /Base-H def /WMode 0 def\n"
                        "2 begincodespacerange\n  <00>   <80>\n  <8140> <FEFE>\nendcodespacerange\n"
                        "1 beginnotdefrange\n<00> <1f> 7\nendnotdefrange\n"
                        "2 begincidrange\n<20> <7e> 100\n<8140> <81ff> 1000\nendcidrange\n"
                        "1 begincidchar\n<b9d8> 42\nendcidchar\nendcmap\n";
// A vertical map over Base-H that changes one code.
const QByteArray vertical = "/Base-H usecmap\n/CMapName /Base-V def\n/WMode 1 def\n1 begincidchar\n<8141> 9\nendcidchar\n";

// The callback answers for Base-H alone, and with null when no parent was passed, so a text with
// usecmap can be tried both with and without its base.
std::shared_ptr<const PredefinedCMap> parsed(const QByteArray &text, std::shared_ptr<const PredefinedCMap> parent = nullptr)
{
    return PredefinedCMap::parse(text, [parent](const QString &name) { return name == u"Base-H" ? parent : nullptr; });
}

// ASSERT_TRUE returns from the enclosing function, so the helper has to be void. A failed open
// ends this helper but not the test that called it.
void write(const QString &path, const QByteArray &bytes)
{
    // QFile creates the file but not its folders, so the collection folder has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PredefinedCMap, CodeSpaceSplitsCodesAndRangesGiveCids)
{
    const auto map = parsed(base);
    ASSERT_TRUE(map);
    // "A", a two-byte code, a byte no code starts with (read as one byte) and a cut-off
    // two-byte code at the end (read as what is left).
    const QByteArray data("A\x81\x42\xFF\x81", 5);
    // Each position is where the previous code ended: 0, then 1 after one byte, 3 after the
    // two-byte code, 4 after the stray byte.
    const std::vector<std::pair<qsizetype, PredefinedCMap::Code>> codes = {
        {0, {0x41, 1}}, {1, {0x8142, 2}}, {3, {0xFF, 1}}, {4, {0x81, 1}}};
    for (const auto &[position, code] : codes) {
        EXPECT_EQ(map->codeAt(data, position).value, code.value) << position;
        EXPECT_EQ(map->codeAt(data, position).length, code.length) << position;
    }
    // A range counts up from its first CID: 0x41 is 0x21 past 0x20, so 100 + 33 = 133. The notdef
    // range gives the same CID 7 to its codes. 0xB9D9 is inside the code space but unmapped and
    // 0x1234 is outside it; both give 0.
    const std::vector<std::pair<quint32, quint32>> cids = {
        {0x41, 133}, {0x8142, 1002}, {0xB9D8, 42}, {0x05, 7}, {0xB9D9, 0}, {0x1234, 0}};
    for (const auto &[code, cid] : cids)
        EXPECT_EQ(map->cidForCode(code), cid) << std::hex << code;
    EXPECT_FALSE(map->isVertical());
}

TEST(PredefinedCMap, UsecmapInheritsCodeSpaceAndCidsAndOverridesSome)
{
    const auto map = parsed(vertical, parsed(base));
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->isVertical());
    // The parent's range alone would give 1001 here; the child's own entry wins, while its
    // neighbour 0x8142 keeps the inherited value.
    EXPECT_EQ(map->cidForCode(0x8141), 9u);
    EXPECT_EQ(map->cidForCode(0x8142), 1002u);
    EXPECT_EQ(map->codeAt("\x81\x41", 0).length, 2);
    // Without its parent it maps almost nothing and has no code space: damaged.
    EXPECT_FALSE(parsed(vertical));
}

TEST(PredefinedCMap, DamagedTextGivesNoMap)
{
    const QByteArray noCodeSpace = "1 begincidrange\n<20> <7e> 1\nendcidrange\n";
    const QByteArray noCids = "1 begincodespacerange\n<00> <ff>\nendcodespacerange\n";
    // The cut keeps the code space and the notdef range but drops the CID entries, which is still
    // not enough for a map.
    const QByteArray cutOff = base.left(base.indexOf("2 begincidrange"));
    // The length is passed because the first byte is a NUL, at which the literal would otherwise
    // end.
    const QByteArray binary("\x00\xff<<\x01>>\x80<", 9);
    for (const QByteArray &text : {noCodeSpace, noCids, cutOff, binary, QByteArray()})
        EXPECT_FALSE(parsed(text)) << text.toStdString();
}

TEST(PredefinedCMapStore, ReadsFilesOnceAndLogsWhatIsMissingOrDamaged)
{
    QTemporaryDir folder;
    const QString cmaps = folder.filePath(QStringLiteral("cMap"));
    const QString tables = folder.filePath(QStringLiteral("cidToUnicode"));
    write(cmaps + "/Adobe-Test/Base-H"_L1, base);
    write(cmaps + "/Adobe-Test/Base-V"_L1, vertical);
    write(cmaps + "/Adobe-Test/Loop-H"_L1, "/Loop-H usecmap\n1 begincidchar\n<41> 1\nendcidchar\n");
    write(cmaps + "/Adobe-Bare/Bare-H"_L1, base);
    write(cmaps + "/Adobe-Broken/Broken-H"_L1, base);
    QByteArray unicodes;
    // The line number is the CID, and each line holds four hex digits. Only CID 133 has a
    // character, so the lookup below works only if code 0x41 went through the inherited range.
    for (int cid = 0; cid < 200; ++cid)
        unicodes.append(QByteArray::number(cid == 133 ? 0x41 : 0, 16).rightJustified(4, '0') + '\n');
    write(tables + "/Adobe-Test"_L1, unicodes);
    write(tables + "/Adobe-Broken"_L1, "0000\nnot a number\n");
    PredefinedCMapStore store(cmaps, tables);

    const auto encoding = store.encoding(QStringLiteral("Base-V"), QString());
    ASSERT_TRUE(encoding);
    EXPECT_TRUE(encoding->cmap->isVertical());
    EXPECT_EQ(encoding->unicodes->at(encoding->cmap->cidForCode(0x41)), U'A');
    // A collection without a table of its own takes the font's.
    EXPECT_TRUE(store.encoding(QStringLiteral("Bare-H"), QStringLiteral("Adobe-Test")));

    LogCapture capture;
    // In order: no such file, a map that names itself as parent, a Unicode table with an
    // unreadable line, a name with a path that would lead to an existing file, and a collection
    // without a table. Bare-H worked above only because a second collection was named.
    const QStringList failing = {u"Missing-H"_s, u"Loop-H"_s, u"Broken-H"_s, u"../Adobe-Test/Base-H"_s, u"Bare-H"_s};
    for (int round = 0; round < 2; ++round) {
        for (const QString &name : failing)
            EXPECT_FALSE(store.encoding(name, QString())) << name.toStdString();
    }
    // Each failure is logged once (a loop of usecmap ends at a missing map), never again.
    EXPECT_EQ(capture.lines().size(), 5) << capture.lines().join(u'\n').toStdString();
}
