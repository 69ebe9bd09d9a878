/*
 * Checks the panel that plays a sound annotation and the sheet that records one or takes it from a
 * file. Two of the tests use a fake audio system whose input and output can be switched off, so
 * button states can be checked for computers with and without devices. The last one goes through
 * the page view, where a click on the icon must bring up the panel for that annotation. Its
 * outcome depends on the real devices, so it accepts either of two messages.
 */
#include "model/ModelFixtures.h"
#include "ui/EditingView.h"
#include "model/sound/FakeAudioSystem.h"

#include "model/annotations/RZPDFAnnotationSound.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/annotations/SoundPlayerPanel.h"
#include "ui/annotations/SoundRecorderSheet.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/annotations/QBPDFAnnotationSound.h>
#include <QBPDFKit/annotations/QBPDFSound.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The annotation has no sound data; a test that wants to play must set some first.
std::shared_ptr<RZPDFDocument> documentWithSound()
{
    return ModelFixtures::opened(
        ModelFixtures::pageWithAnnotations({"<< /Type /Annot /Subtype /Sound /Rect [300 600 324 624] >>"}));
}

// Takes the first imprint of the first page. The result is null if that is not a sound annotation.
std::shared_ptr<RZPDFAnnotationSound> firstSound(const RZPDFDocument &document)
{
    return std::dynamic_pointer_cast<RZPDFAnnotationSound>(document.pageAtIndex(0)->imprints()->at(0));
}

} // namespace

// The panel's buttons follow its state; closing it ends playing.
TEST(SoundPlayerPanel, ButtonsFollowThePlayer)
{
    const auto document = documentWithSound();
    const auto sound = firstSound(*document);
    ASSERT_TRUE(sound);
    // Given before the panel is shown, because pressing play on an annotation without a sound
    // brings a message instead of playing.
    sound->pdfAnnotationSound()->setSound(QBPDFSound::soundWithData(QByteArray(8, 1), 8000, 1, 16));
    FakeAudioSystem audio;
    SoundPlayerPanel panel(audio);
    panel.showFor(sound, {100, 100});
    EXPECT_TRUE(panel.playPauseButton()->isEnabled());
    // Nothing plays yet, so there is nothing to stop.
    EXPECT_FALSE(panel.stopButton()->isEnabled());
    EXPECT_TRUE(panel.messageLabel()->isHidden());
    QTest::mouseClick(panel.playPauseButton(), Qt::LeftButton);
    EXPECT_EQ(panel.state().playerState(), PlayerState::playing);
    EXPECT_TRUE(panel.stopButton()->isEnabled());
    QTest::mouseClick(panel.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.stopButton()->isEnabled());
    // Started again so that hiding the panel meets a player at work, not one already stopped.
    QTest::mouseClick(panel.playPauseButton(), Qt::LeftButton);
    panel.hide();
    // Hiding does more than pause: the last call the fake noted is the end of the player.
    EXPECT_EQ(audio.calls.last(), u"destroyed"_s);
    EXPECT_EQ(panel.state().playerState(), PlayerState::stopped);

    // No output device: said plainly, play disabled.
    audio.output = false;
    // The same panel is shown again after the device went away, so the output has to be looked up
    // at each showing and not just when the panel is made.
    panel.showFor(sound, {100, 100});
    EXPECT_FALSE(panel.playPauseButton()->isEnabled());
    // isHidden() asks about the label itself, whereas isVisible() would also depend on its
    // parents.
    EXPECT_FALSE(panel.messageLabel()->isHidden());
    EXPECT_EQ(panel.messageLabel()->text(), u"No sound output"_s);
}

// Without a microphone the sheet says so and only a chosen file gives it a sound.
TEST(SoundRecorderSheet, WithoutAnInputOnlyAFileGivesASound)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"d.ini"_s));
    FakeAudioSystem audio;
    // Set before the sheet is made, so the sheet finds no input from the start.
    audio.input = false;
    SoundRecorderSheet sheet(audio, defaults);
    sheet.show();
    EXPECT_FALSE(sheet.recordButton()->isEnabled());
    EXPECT_FALSE(sheet.playButton()->isEnabled());
    // There is no sound to accept yet.
    EXPECT_FALSE(sheet.okButton()->isEnabled());
    EXPECT_EQ(sheet.messageLabel()->text(), u"No sound input"_s);
    // No such file is ever written: choosing a path is enough to turn on OK and Play and to take
    // the message away.
    sheet.model().chooseFile(folder.filePath(u"x.aiff"_s));
    EXPECT_TRUE(sheet.okButton()->isEnabled());
    EXPECT_TRUE(sheet.playButton()->isEnabled());
    EXPECT_TRUE(sheet.messageLabel()->isHidden());

    // With one, recording disables OK until it is stopped.
    audio.input = true;
    // A second sheet, made after the input came back; it starts with no file chosen, so OK can
    // come on only through the recording.
    SoundRecorderSheet recording(audio, defaults);
    recording.show();
    // One button starts and stops: its text turns to "Stop" while recording, and the second click
    // below ends it.
    QTest::mouseClick(recording.recordButton(), Qt::LeftButton);
    EXPECT_EQ(recording.recordButton()->text(), u"Stop"_s);
    EXPECT_FALSE(recording.okButton()->isEnabled());
    // Gives the recording something to hold before it is stopped.
    audio.hear({100, 200});
    QTest::mouseClick(recording.recordButton(), Qt::LeftButton);
    EXPECT_TRUE(recording.okButton()->isEnabled());
}

// A plain click on a sound icon in the page view opens its panel beside it, whatever devices
// the computer has.
TEST(SoundPlayerPanel, AClickOnASoundIconOpensThePanel)
{
    const auto document = documentWithSound();
    EditingView view(document);
    RZPDFDocDisplay &display = view.display;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    // The middle of the icon's /Rect: (300 + 324) / 2 = 312 and (600 + 624) / 2 = 612.
    const QPointF at = display.viewToViewport().map(display.layout().viewRectForPageNo(0).topLeft() + QPointF(312, 612));
    // A click is a press with the left button held, then a release with none held.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, display.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QApplication::sendEvent(display.viewport(), &event);
    }
    // Looked up without waiting, so the panel must open while the release is being handled.
    auto *panel = display.findChild<SoundPlayerPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // Compares pointers: the panel must hold the very object the page lists, not another one for
    // the same annotation.
    EXPECT_EQ(panel->state().soundAnnotation(), firstSound(*document));
    // The icon holds no sound: pressing play says so and stays stopped.
    if (panel->playPauseButton()->isEnabled()) {
        QTest::mouseClick(panel->playPauseButton(), Qt::LeftButton);
        EXPECT_EQ(panel->state().message(), u"This sound annotation holds no sound."_s);
    } else {
        // Without an output device play is off and cannot be pressed, so the message about the
        // device is checked instead.
        EXPECT_EQ(panel->messageLabel()->text(), u"No sound output"_s);
    }
    EXPECT_EQ(panel->state().playerState(), PlayerState::stopped);
    panel->hide();
}
