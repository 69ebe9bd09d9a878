// What the end of an OCR run tells the user, and which sound file a sound preference plays.
#include "model/ocr/OcrReport.h"
#include "model/ocr/OcrRun.h"
#include "platform/ApplicationInfo.h"
#include "services/ocr/QBSystemSounds.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Sound = OcrReport::Sound;

// OcrReport::of turns the two outcome flags, the result type and the alert setting into a sound,
// an optional notification and an optional alert. Cancelled outranks succeeded: a run with both
// flags set gets the failed sound and no message. With showAlerts off only the alert is dropped;
// the failure notification stays.
TEST(OcrReport, SoundNotificationAndAlertFollowTheOutcome)
{
    struct Case
    {
        const char *name;
        bool succeeded;
        bool cancelled;
        qint64 type;
        bool showAlerts;
        Sound sound;
        const char *notification; // title, or none
        const char *alert;        // title, or none
    };
    const Case cases[] = {
        {"recognised", true, false, OcrRun::ocrDone, true, Sound::completed, "Text Recognized", nullptr},
        {"fields detected", true, false, OcrRun::fieldsDone, true, Sound::completed, "Form Fields Detected", nullptr},
        {"cancelled after a page", true, true, OcrRun::ocrDone, true, Sound::failed, nullptr, nullptr},
        {"cancelled before any page", false, true, OcrRun::allPagesFailed, true, Sound::failed, nullptr, nullptr},
        {"some pages failed", false, false, OcrRun::somePagesFailed, true, Sound::failed, "Text Recognition Failed",
         "OCR failed on some pages"},
        {"every page failed", false, false, OcrRun::allPagesFailed, true, Sound::failed, "Text Recognition Failed",
         "Optical Character Recognition (OCR) failed"},
        {"detection failed", false, false, OcrRun::fieldsFailed, true, Sound::failed, "Form Field Detection Failed",
         "Form Field Detection Failed"},
        {"a script's run failed", false, false, OcrRun::allPagesFailed, false, Sound::failed, "Text Recognition Failed",
         nullptr},
    };
    for (const Case &c : cases) {
        const OcrReport report = OcrReport::of(c.succeeded, c.cancelled, c.type, c.showAlerts, u"Scan.pdf"_s);
        EXPECT_EQ(report.sound, c.sound) << c.name;
        // A fatal check: a notification the row doesn't expect would otherwise go on to have its
        // title compared with a null one.
        ASSERT_EQ(report.notification.has_value(), c.notification != nullptr) << c.name;
        if (report.notification) {
            EXPECT_EQ(report.notification->title, QString::fromUtf8(c.notification)) << c.name;
            EXPECT_TRUE(report.notification->text.contains(u"\u201cScan.pdf\u201d"_s)) << c.name;
        }
        ASSERT_EQ(report.alert.has_value(), c.alert != nullptr) << c.name;
        if (report.alert)
            EXPECT_EQ(report.alert->title, QString::fromUtf8(c.alert)) << c.name;
    }
}

// Preference 0 gives no file, and 1 picks one of Folvex's two files by whether the run succeeded.
// Larger values are looked up by id in the theme's list: 101 gives the bell, here for a failed
// run. An id the list doesn't hold, such as 103, gives an empty name rather than falling back to
// Folvex's own sound.
TEST(QBSystemSounds, TheOcrSoundPreferencePlaysNoneFolvexsOwnOrTheThemesSound)
{
    const QList<QBSystemSound> theme{{u"bell"_s, u"/t/bell.oga"_s, 101}, {u"complete"_s, u"/t/complete.oga"_s, 102}};
    const QString own = ApplicationInfo::bundledDataPath() + u"/sounds/"_s;
    EXPECT_EQ(QBSystemSounds::ocrSoundFile(0, true, theme), QString());
    EXPECT_EQ(QBSystemSounds::ocrSoundFile(1, true, theme), own + u"ocr_completed.wav"_s);
    EXPECT_EQ(QBSystemSounds::ocrSoundFile(1, false, theme), own + u"ocr_failed.wav"_s);
    EXPECT_EQ(QBSystemSounds::ocrSoundFile(101, false, theme), u"/t/bell.oga"_s);
    EXPECT_EQ(QBSystemSounds::ocrSoundFile(102, true, theme), u"/t/complete.oga"_s);
    EXPECT_EQ(QBSystemSounds::ocrSoundFile(103, true, theme), QString());
}

} // namespace
