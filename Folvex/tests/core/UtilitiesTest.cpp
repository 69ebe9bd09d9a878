/*
 * Tests small platform helpers: free file names, UUID strings, log lines and the colours of
 * template images. The naming tests create real files and folders in a temporary place, because a
 * name counts as taken when it exists on disk. The logging test reads its output back through
 * LogCapture.
 */
#include "LogCapture.h"
#include "platform/QBLogging.h"
#include "platform/TemplateImage.h"
#include "platform/UniqueNames.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Creates an empty file so that its name is taken. A failed ASSERT_TRUE leaves only this helper,
// and the calling test goes on.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(UniqueNamesTest, NumbersTakenNamesUpTo999)
{
    QTemporaryDir folder;
    const QString report = folder.filePath(u"Report.pdf"_s);
    EXPECT_EQ(qbpdf_uniqueURL(QUrl::fromLocalFile(report)), QUrl::fromLocalFile(report));
    touch(report);
    EXPECT_EQ(qbpdf_uniqueURL(QUrl::fromLocalFile(report)), QUrl::fromLocalFile(folder.filePath(u"Report 1.pdf"_s)));
    EXPECT_EQ(uniquePath(report), folder.filePath(u"Report 1.pdf"_s));
    touch(folder.filePath(u"Report 1.pdf"_s));
    EXPECT_EQ(uniquePath(report), folder.filePath(u"Report 2.pdf"_s));
    // Report 1 exists already, so filling 2 to 999 uses up the last number. Callers then get a
    // null path or an empty URL and have to check for it.
    for (int number = 2; number <= 999; ++number)
        touch(folder.filePath(u"Report %1.pdf"_s.arg(number)));
    EXPECT_TRUE(uniquePath(report).isNull());
    EXPECT_TRUE(qbpdf_uniqueURL(QUrl::fromLocalFile(report)).isEmpty());
}

TEST(UniqueNamesTest, FoldersAndNamesWithoutExtensionAreNumberedWhole)
{
    QTemporaryDir folder;
    // In a folder's name the part after the dot is no extension, so the number goes at the very
    // end, not before ".2024".
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"Scans.2024"_s));
    EXPECT_EQ(qbpdf_uniqueURL(QUrl::fromLocalFile(folder.filePath(u"Scans.2024"_s))),
              QUrl::fromLocalFile(folder.filePath(u"Scans.2024 1"_s)));
    touch(folder.filePath(u"Notes"_s));
    EXPECT_EQ(uniquePath(folder.filePath(u"Notes"_s)), folder.filePath(u"Notes 1"_s));
    EXPECT_EQ(qbpdf_uniqueURL(QUrl::fromLocalFile(folder.filePath(u"Notes"_s))),
              QUrl::fromLocalFile(folder.filePath(u"Notes 1"_s)));
}

TEST(UniqueNamesTest, UUIDStringsAreCanonicalAndFresh)
{
    const QString first = UUIDString();
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s).match(first).hasMatch());
    EXPECT_NE(first, UUIDString());
}

TEST(QBLoggingTest, LinesCarryTimeMethodLineAndMessage)
{
    EXPECT_EQ(QBLogging::line(u"12:34:56.789"_s, u"3 items"_s, 42, "M"), u"12:34:56.789M:42 - 3 items"_s);
    LogCapture capture;
    // The time comes from the real clock, so the line is matched by pattern. The file name passed
    // in does not appear in it.
    QBLogging::log(u"%1 items"_s.arg(3), 42, "file.cpp", "M");
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}M:42 - 3 items$"_s).match(capture.lines()[0]).hasMatch());
}

TEST(TemplateImageTest, StateColours)
{
    struct Case { bool activated, enabled, selected; float red, green, blue, alpha; };
    // Being disabled changes only the opacity: the last two rows have the same colour, with alpha
    // 1.0 and 0.2.
    const Case cases[] = {
        {false, true, false, 0.66f, 0.66f, 0.66f, 1.0f},
        {true, true, false, 0.33f, 0.33f, 0.33f, 1.0f},
        {false, true, true, 0.5f, 0.75f, 0.98f, 1.0f},
        {true, true, true, 0.0f, 0.55f, 0.98f, 1.0f},
        {true, false, true, 0.0f, 0.55f, 0.98f, 0.2f},
    };
    for (const Case &c : cases) {
        const QColor color = templateColor(c.activated, c.enabled, c.selected);
        // QColor keeps its components as 16-bit integers, so a value such as 0.66 does not come
        // back exactly.
        EXPECT_NEAR(color.redF(), c.red, 1e-3);
        EXPECT_NEAR(color.greenF(), c.green, 1e-3);
        EXPECT_NEAR(color.blueF(), c.blue, 1e-3);
        EXPECT_NEAR(color.alphaF(), c.alpha, 1e-3);
    }
}

} // namespace
