/*
 * Tests the folvexdoc commands that work out page number texts, step through the header and footer
 * dialog and print the optimize settings. The fixture points XDG_CONFIG_HOME at a temporary folder
 * before each test, so folvexdoc keeps its user defaults there and not in those of the person
 * running the tests. Runs within one test share that folder, and some checks depend on what an
 * earlier run stored, so their order matters.
 */
#include "model/ModelFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// folvexdoc with the user defaults in a folder of the test's own.
class FolvexDocSheets : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QStringList lines(const QStringList &arguments)
    {
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value. After a failed run the caller still gets whatever lines were printed.
        const ToolRun run = folvexdoc(arguments);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out.split(u'\n', Qt::SkipEmptyParts);
    }
    QByteArray stored() const
    {
        QFile file(config.filePath(u"Folvex/Folvex.conf"_s));
        // A file that is missing or can't be opened reads as empty, so "nothing stored" holds even
        // before the first write.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // googletest builds a new fixture for each test, so each starts with an empty folder, which is
    // deleted with the fixture.
    QTemporaryDir config;
};

} // namespace

TEST_F(FolvexDocSheets, PageNumberTextsAndAnUnknownFormat)
{
    // In format 2, 28 is two past the 26 letters and gives the second letter twice, BB and not AB.
    // --digits doesn't cut: seven digits stay whole with 6 asked for. 4294967296 is 2^32, which a
    // 32-bit number would turn into 0.
    const std::pair<QStringList, QString> cases[] = {
        {{u"28"_s, u"--format"_s, u"2"_s}, u"BB"_s},
        {{u"1234567"_s, u"--format"_s, u"5"_s, u"--prefix"_s, u"ABC"_s, u"--digits"_s, u"6"_s}, u"ABC1234567"_s},
        {{u"4294967296"_s, u"--format"_s, u"5"_s, u"--digits"_s, u"0"_s}, u"4294967296"_s},
    };
    for (const auto &[arguments, text] : cases)
        EXPECT_EQ(folvexdoc(QStringList{u"page-number"_s} + arguments).out, text + u'\n');
    // Format 3 has no text for 10000 and prints an empty line, but the unknown format 6 is
    // refused.
    EXPECT_EQ(folvexdoc({u"page-number"_s, u"10000"_s, u"--format"_s, u"3"_s}).out, u"\n"_s);
    EXPECT_EQ(folvexdoc({u"page-number"_s, u"3"_s, u"--format"_s, u"6"_s}).status, 1);
}

TEST_F(FolvexDocSheets, HeaderFooterDialogStepsAndInsert)
{
    // Steps run from left to right. An untouched range follows the page count, from 10 to 12. A
    // range set to 2 to 5 stays when the count grows, and its end drops to 4 when only 4 pages are
    // left.
    EXPECT_TRUE(lines({u"hf-dialog"_s, u"--page-count"_s, u"10"_s, u"page-count"_s, u"12"_s}).contains(u"range 1 12"_s));
    const QStringList shrunk = lines({u"hf-dialog"_s, u"--page-count"_s, u"10"_s, u"set"_s, u"fromPageNumber=2"_s,
                                      u"set"_s, u"toPageNumber=5"_s, u"page-count"_s, u"12"_s});
    EXPECT_TRUE(shrunk.contains(u"range 2 5"_s));
    EXPECT_TRUE(lines({u"hf-dialog"_s, u"--page-count"_s, u"12"_s, u"set"_s, u"fromPageNumber=2"_s, u"set"_s,
                       u"toPageNumber=5"_s, u"page-count"_s, u"4"_s})
                    .contains(u"range 2 4"_s));
    // 123456 is accepted under format 5 and is cut to 9999 only when format 3 is chosen
    // afterwards.
    EXPECT_TRUE(lines({u"hf-dialog"_s, u"set"_s, u"format=5"_s, u"set"_s, u"startingPage=123456"_s, u"set"_s,
                       u"format=3"_s})
                    .contains(u"start 9999"_s));
    const QStringList outside = lines({u"hf-dialog"_s, u"set"_s, u"alignment=3"_s});
    EXPECT_EQ(outside.value(0), u"fields on on off"_s);
    EXPECT_EQ(outside.value(1), u"label Outside Text:"_s);
    // Must come before the insert below: it shows that the dialog runs so far, which set values
    // without inserting, stored none of them.
    EXPECT_FALSE(stored().contains("PageNumber"));
    const QStringList inserted = lines({u"hf-dialog"_s, u"set"_s, u"templateString=Page &[Page]"_s, u"insert"_s});
    EXPECT_TRUE(inserted.last().startsWith(u"settings {"_s));
    EXPECT_EQ(stored().count("PageNumber"), 9) << stored().constData();
    EXPECT_EQ(folvexdoc({u"hf-dialog"_s, u"set"_s, u"colour=red"_s}).status, 2);
}

TEST_F(FolvexDocSheets, OptimizeSettingsFromTheUserDefaults)
{
    EXPECT_EQ(lines({u"optimize-settings"_s}),
              QStringList({u"color 150 200 keep 59"_s, u"gray 150 200 keep 59"_s, u"mono 150 250"_s, u"metadata yes"_s,
                           u"ifsmaller yes"_s}));
    EXPECT_EQ(lines({u"optimize-settings"_s, u"--set"_s, u"colorFormat=1"_s}).value(0), u"color 150 200 lossless"_s);
    // The color line still says lossless although this run doesn't set colorFormat: the value from
    // the run before was stored. Turning resampling off puts a dash in place of 150, and "dense",
    // which is no number, leaves the gray line as it was.
    EXPECT_EQ(lines({u"optimize-settings"_s, u"--set"_s, u"colorResample=false"_s, u"--set"_s, u"grayToDPI=dense"_s}).mid(0, 2),
              QStringList({u"color - 200 lossless"_s, u"gray 150 200 keep 59"_s}));
    EXPECT_EQ(lines({u"optimize-settings"_s, u"--reset"_s}).value(0), u"color 150 200 keep 59"_s);
}
