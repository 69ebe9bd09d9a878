#include "ModelFixtures.h"
#include "core/LogCapture.h"

#include "model/document/AutosavePolicy.h"
#include "model/document/AutosaveScheduler.h"
#include "model/document/RZPDFDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime scriptTime = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

TEST(AutosavePolicy, PostponesForScriptsOCRPrintingAndExportWithTheirLogLines)
{
    using D = AutosavePolicy::Decision;
    const QString script = u"Postponing autosave due to AppleScript activity"_s;
    const QString ocr = u"Postponing autosave due to OCR"_s;
    const QString printing = u"Postponing autosave due to Printing or export"_s;
    const struct
    {
        const char *name;
        std::optional<double> scriptSecondsAgo;
        bool ocr, print, exporting, preference;
        D schedule;
        QString logLine;
        D autosave;
        bool scriptTimeKept;
    } cases[] = {
        {"nothing runs", {}, false, false, false, true, D::proceed, {}, D::proceed, false},
        {"script 30 s ago", 30, false, false, false, true, D::postpone, script, D::postpone, true},
        {"script exactly 60 s ago", 60, false, false, false, true, D::postpone, script, D::proceed, true},
        {"script 60.5 s ago", 60.5, false, false, false, true, D::proceed, {}, D::proceed, false},
        {"script 61 s ago during OCR", 61, true, false, false, true, D::proceed, {}, D::postpone, false},
        {"script 10 s ago during OCR", 10, true, false, false, true, D::postpone, script, D::postpone, true},
        {"OCR", {}, true, false, false, true, D::postpone, ocr, D::postpone, false},
        {"OCR while printing", {}, true, true, false, true, D::postpone, ocr, D::postpone, false},
        {"printing", {}, false, true, false, true, D::postpone, printing, D::postpone, false},
        {"export", {}, false, false, true, true, D::postpone, printing, D::proceed, false},
        {"preference off: the platform decides", 10, true, true, true, false, D::proceed, {}, D::postpone, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime now = scriptTime.addMSecs(qint64(c.scriptSecondsAgo.value_or(0) * 1000));
        const AutosavePolicy policy([now] { return now; });
        AutosavePolicy::Activity activity;
        if (c.scriptSecondsAgo)
            activity.timeOfLastAppleScriptPagesChange = scriptTime;
        activity.performingOCR = c.ocr;
        activity.performingPrint = c.print;
        activity.performingExport = c.exporting;
        EXPECT_EQ(policy.autosave(activity), c.autosave);
        const LogCapture log;
        EXPECT_EQ(policy.scheduleAutosaving(activity, c.preference), c.schedule);
        EXPECT_EQ(log.lines(), c.logLine.isEmpty() ? QStringList() : QStringList{c.logLine});
        EXPECT_EQ(activity.timeOfLastAppleScriptPagesChange.has_value(), c.scriptTimeKept);
    }
}

TEST(AutosavePolicy, TheForcingCountNests)
{
    EXPECT_FALSE(AutosavePolicy::autosavesInPlace(false));
    AutosavePolicy::beginForcingAutosaveInPlace();
    AutosavePolicy::beginForcingAutosaveInPlace();
    EXPECT_TRUE(AutosavePolicy::autosavesInPlace(false));
    AutosavePolicy::endForcingAutosaveInPlace();
    EXPECT_TRUE(AutosavePolicy::autosavesInPlace(false));
    AutosavePolicy::endForcingAutosaveInPlace();
    EXPECT_FALSE(AutosavePolicy::autosavesInPlace(false));
    EXPECT_TRUE(AutosavePolicy::autosavesInPlace(true));
}

// An autosave writes an edited document in place; one that must wait leaves the file and the
// edited state alone, and one without a file of its own waits for Save to ask for a name.
TEST(AutosaveScheduler, WritesInPlaceOnlyWhenAllowed)
{
    const QTemporaryDir folder;
    using O = AutosaveScheduler::Outcome;
    const struct
    {
        const char *name;
        bool preference, edited, hasFile, ocr;
        O outcome;
    } cases[] = {
        {"edited", true, true, true, false, O::saved},
        {"not edited", true, false, true, false, O::notNeeded},
        {"preference off", false, true, true, false, O::notNeeded},
        {"during OCR", true, true, true, true, O::postponed},
        {"no file yet", true, true, false, false, O::notNeeded},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
        const QString path = folder.filePath(QString::fromLatin1(c.name) + u".pdf"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        if (c.hasFile)
            document->setFileURL(path);
        document->setDocumentEdited(c.edited);
        document->autosaveActivity().performingOCR = c.ocr;
        AutosaveScheduler scheduler(document, [&c] { return c.preference; });
        EXPECT_EQ(scheduler.autosave(), c.outcome);
        EXPECT_EQ(document->isDocumentEdited(), c.edited && c.outcome != O::saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll() == "old", c.outcome != O::saved);
    }
}

TEST(AutosaveScheduler, ASchedulePostponedByAScriptStartsNoTimer)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    document->setFileURL(u"/nonexistent/x.pdf"_s);
    AutosaveScheduler scheduler(document, [] { return true; });
    document->autosaveActivity().timeOfLastAppleScriptPagesChange = QDateTime::currentDateTimeUtc();
    const LogCapture log;
    scheduler.scheduleAutosaving();
    EXPECT_FALSE(scheduler.isScheduled());
    document->autosaveActivity().timeOfLastAppleScriptPagesChange.reset();
    scheduler.scheduleAutosaving();
    EXPECT_TRUE(scheduler.isScheduled());
    EXPECT_EQ(log.lines(), QStringList{u"Postponing autosave due to AppleScript activity"_s});
}

} // namespace
