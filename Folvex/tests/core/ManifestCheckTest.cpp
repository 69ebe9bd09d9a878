/*
 * Runs ManifestCheck over a temporary data folder whose MANIFEST names one relative path a line. A
 * missing file is logged and leaves no version stored, so the check stays due; a complete run
 * stores the version, and later runs pass without looking.
 */
#include "LogCapture.h"
#include "platform/ManifestCheck.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ManifestCheckTest : public ::testing::Test
{
protected:
    void writeManifest(const QByteArray &text)
    {
        QFile manifest(data.filePath(u"MANIFEST"_s));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(text);
    }

    // The order matters: the folders must exist before the preferences and the check are built
    // from their paths.
    QTemporaryDir data;
    QTemporaryDir config;
    UserDefaults defaults{config.filePath(u"prefs.conf"_s)};
    ManifestCheck check{defaults, data.path(), u"1.0"_s};
};

TEST_F(ManifestCheckTest, EveryMissingFileIsLoggedAndTheBuildIsCheckedAgain)
{
    writeManifest("welcome.html\nCredits.html\n");
    LogCapture capture;
    EXPECT_FALSE(check.run());
    EXPECT_EQ(capture.lines(), QStringList({u"Manifest: Missing expected file: %1/welcome.html"_s.arg(data.path()),
                                            u"Manifest: Missing expected file: %1/Credits.html"_s.arg(data.path())}));
    EXPECT_FALSE(defaults.hasStoredValue(u"lastManifestCheckVersion"_s));
}

TEST_F(ManifestCheckTest, ACompleteBuildIsCheckedOnce)
{
    ASSERT_TRUE(QDir(data.path()).mkdir(u"welcome"_s));
    QFile(data.filePath(u"welcome/welcome.html"_s)).open(QIODevice::WriteOnly);
    // The line ends in "\r\n": a carriage return left on the name would make the file count as
    // missing.
    writeManifest("welcome/welcome.html\r\n");
    EXPECT_TRUE(check.run());
    EXPECT_EQ(defaults.stringForKey(u"lastManifestCheckVersion"_s), u"1.0"_s);
    // With the file gone, only the stored version can make the second run succeed.
    QFile::remove(data.filePath(u"welcome/welcome.html"_s));
    EXPECT_TRUE(check.run());
}

TEST_F(ManifestCheckTest, AMissingManifestFails)
{
    LogCapture capture;
    EXPECT_FALSE(check.run());
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines()[0].startsWith(u"Error reading manifest: "_s));
}

} // namespace
