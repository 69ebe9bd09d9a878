// Sequences through the document window: its menus, keys and thumbnails, with the checks of the
// model's sequence tester after every step; each sequence also runs through the model's commands,
// and both must leave the same file.
#include "OpenWindowsCleanup.h"
#include "model/ModelFixtures.h"
#include "model/sequence/SequenceChecks.h"
#include "model/sequence/SequenceScript.h"
#include "model/sequence/SequenceSession.h"

#include "model/commands/HeaderFooterSettings.h"
#include "model/commands/PageArtifactCommands.h"
#include "model/commands/PageStamps.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"
#include "model/view/editing/TextMarkup.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/document/DocumentWindow.h"
#include "ui/editing/PageViewCommands.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/sidebar/ThumbView.h"
#include "ui/window/DocumentFileCommands.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A sequence of window steps: "delete-page N" (thumbnails, Delete key), "rotate-page" (Rotate
// Right), "remove-footer" (Remove Document Footer), "highlight" (the text tool, Select All, Edit ▸
// Highlight), "save" (Ctrl+S), "undo" (Ctrl+Z), "redo" (Ctrl+Shift+Z) and "close" (File ▸ Close,
// answered Cancel when it asks). The same names run as the model tester's commands, "close" left out.
struct WindowSequence
{
    // Becomes the last part of the test's name, so it must be unique here and made of letters,
    // digits and underscores.
    const char *name;
    // One of the names fixture() knows: "pages", "footer" or "text".
    const char *fixture;
    // Steps parted by semicolons. Page numbers count from 0, so "delete-page 2" takes the last
    // page of the three-page fixture.
    const char *script;
    // Null for a sequence that runs; otherwise the reason printed when the test is skipped.
    const char *skipped = nullptr;
};

// An undo after a save makes the document differ from its file again, which is why those sequences
// save a second time before closing. HighlightAsksOnClose has no save, so its close must meet the
// question.
const WindowSequence sequences[] = {
    {"DeletedPageSavedUndoneAndSaved", "pages", "delete-page 2; save; undo; save; close"},
    {"FooterRemovedSavedUndoneAndSaved", "footer", "remove-footer; save; undo; save; close"},
    {"HighlightAsksOnClose", "text", "highlight; close"},
    {"FooterRemovedAndSaved", "footer", "remove-footer; save; close"},
    {"RotatedSavedUndoneRedoneAndSaved", "pages", "rotate-page; save; undo; save; redo; save; close"},
    {"DeletedPageUndoneRedoneAndSaved", "pages", "delete-page 1; undo; redo; undo; save; close"},
};

class WindowSequenceTest : public ::testing::TestWithParam<WindowSequence>
{
protected:
    // Runs before the members are destroyed, so the windows go while the opener, the preferences
    // and the folder still exist.
    void TearDown() override { closeWindowsAndDialogs(m_opener); }

    // Writes the named file into the test's folder and returns its path. "footer" is built from
    // pages.pdf, so that file is written first for both names. An unknown name returns a path
    // where nothing was written, and the copy in the test then fails.
    QString fixture(const QString &name)
    {
        const QString path = m_dir.filePath(name + u".pdf"_s);
        if (name == u"text"_s)
            return ModelFixtures::writeFile(m_dir, u"text.pdf"_s,
                                            ModelFixtures::helveticaPage("BT /F1 18 Tf 72 700 Td (Words to mark) Tj ET"));
        ModelFixtures::writeFile(m_dir, u"pages.pdf"_s, ModelFixtures::pages(3));
        if (name == u"footer"_s) {
            // A footer stamped and saved by the model, as the Header & Footer sheet does.
            const auto document = SequenceChecks::openFile(m_dir.filePath(u"pages.pdf"_s), {});
            HeaderFooterSettings settings;
            settings.pageNumberEnabled = true;
            // The last of the three pages just written.
            settings.toPage = 3;
            auto started = PageArtifactCommands::headerFooterRun(document, settings);
            // std::get throws if headerFooterRun gave back something other than a run, so a footer
            // that could not be started does not pass unnoticed.
            std::get<std::unique_ptr<PageContentRun>>(started)->runToEnd();
            EXPECT_TRUE(document->writeSafelyToURL(path, SaveOperation::saveAs, {}));
        }
        return path;
    }

    // The order of these members matters: the settings file lies in the folder, the preferences
    // use the settings and the opener uses the preferences. They are destroyed in the reverse
    // order.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    QBPreferencesManager m_preferences{m_defaults};
    DocumentOpener m_opener{m_preferences};
};

// Sends one key press and release, with Ctrl unless told otherwise, then lets the event loop
// handle what the key posted.
void key(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

// Runs one window step; false when the window closed.
bool runWindowStep(DocumentWindow *window, const SequenceStep &step)
{
    // The caller holds a shared pointer to the document, so this reference stays good even when
    // the step closes the window.
    RZPDFDocument &document = *window->document();
    if (step.command == u"delete-page"_s) {
        ThumbView *thumbs = window->findChild<ThumbView *>();
        EXPECT_NE(thumbs, nullptr);
        RZPageSelection selection;
        // A missing number counts as 0, and the remainder keeps the index inside the document:
        // with 3 pages, 2 stays 2 and 4 would become 1. The selection is that one page.
        selection.select({step.numbers.value(0) % document.pageCount(), 1});
        thumbs->setPageSelection(selection);
        // The modifier is given because key() would otherwise send Ctrl+Delete.
        key(thumbs, Qt::Key_Delete, Qt::NoModifier);
    } else if (step.command == u"rotate-page"_s) {
        actionTitled(*window, u"Rotate Right"_s)->trigger();
    } else if (step.command == u"remove-footer"_s) {
        actionTitled(*window, u"Remove Document Footer"_s)->trigger();
        // The run steps page by page under its sheet.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Done when no page carries a footer any more. Returning before that would let the
            // next step or check meet a half-finished run.
            for (qsizetype index = 0; index < document.pageCount(); ++index)
                if (PageStamps::artifactCount(*document.pageAtIndex(index), PageStamps::footer) > 0)
                    return false;
            return true;
        }));
    } else if (step.command == u"highlight"_s) {
        // Ctrl+2 picks the text tool; Select All must follow it so that Highlight has text to
        // mark.
        key(window->pageView(), Qt::Key_2);
        window->pageViewCommands().actions().selectAll->trigger();
        actionTitled(*window, TextMarkup::actionName(TextMarkup::Kind::highlight))->trigger();
    } else if (step.command == u"save"_s) {
        key(window->pageView(), Qt::Key_S);
    } else if (step.command == u"undo"_s) {
        key(window->pageView(), Qt::Key_Z);
    } else if (step.command == u"redo"_s) {
        key(window->pageView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (step.command == u"close"_s) {
        // File ▸ Close (Ctrl+W comes with the application's menu bar).
        QPointer<DocumentWindow> alive(window);
        window->close();
        QApplication::processEvents();
        // processEvents() leaves deferred deletions waiting, so they are delivered by hand.
        // Without this a closed window would still look alive below.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!alive)
            return false;
        // The window is still there, so it must have asked. Cancel keeps it open, and the caller
        // goes on to check that the edited mark has survived.
        QMessageBox *question = window->fileCommands().question();
        EXPECT_NE(question, nullptr) << "the window neither closed nor asked";
        if (question)
            question->button(QMessageBox::Cancel)->click();
    } else {
        ADD_FAILURE() << "no window step " << qPrintable(step.command);
    }
    // The window looks at the edited mark in a turn of its own.
    QApplication::processEvents();
    return true;
}

// The window works on a copy and the model's session starts from the fixture itself, so both begin
// with the same content and neither sees the other's changes.
TEST_P(WindowSequenceTest, HoldsTheChecksAndLeavesTheFileTheModelLeaves)
{
    const WindowSequence &sequence = GetParam();
    // FOLVEX_SEQUENCE_RUN_SKIPPED=1 shows the faults still open.
    if (sequence.skipped && !qEnvironmentVariableIsSet("FOLVEX_SEQUENCE_RUN_SKIPPED"))
        GTEST_SKIP() << sequence.skipped;
    const QString fixturePath = fixture(QString::fromLatin1(sequence.fixture));
    const QString path = m_dir.filePath(u"window.pdf"_s);
    ASSERT_TRUE(QFile::copy(fixturePath, path));
    const SequenceScript script = SequenceScripts::parse(QString::fromLatin1(sequence.script));

    DocumentWindow *window = openInWindow(m_opener, path);
    ASSERT_NE(window, nullptr);
    const std::shared_ptr<RZPDFDocument> document = window->document();
    // What the file on disk holds: the state at opening, then at the last save that passed its
    // check. A state that differs from it means unsaved changes.
    ModelState fileState = SequenceChecks::stateOf(*document);
    // True while no editing step has run since opening or the last save. It is not the same as an
    // equal state: after "delete-page 1; undo" the state matches the file, yet this is false.
    bool untouched = true;
    for (const SequenceStep &step : script) {
        SCOPED_TRACE(qPrintable(step.text()));
        // Undo and redo count as edits too.
        const bool edits = step.command != u"save"_s && step.command != u"close"_s;
        // Read before the step, because the question depends on the edited mark as it was when the
        // close began.
        const bool closingAsks = step.command == u"close"_s && document->isDocumentEdited();
        // The window is gone here, so the loop must end before the checks below use it.
        if (!runWindowStep(window, step)) {
            EXPECT_FALSE(closingAsks) << "the window closed without asking about the changes";
            break;
        }
        untouched = untouched && !edits;
        const ModelState state = SequenceChecks::stateOf(*document);
        try {
            if (step.command == u"save"_s) {
                SequenceChecks::savedFile(path, {}, state);
                fileState = state;
                untouched = true;
            }
            // For "rotate-page; save; undo" the file holds the rotated page and the document the
            // unrotated one: the states differ and untouched is false, so this check is told of a
            // real change.
            SequenceChecks::editedMark(*document, window->fileCommands().hasUnsavedChanges(), state != fileState, untouched);
        } catch (const SequenceBreak &broken) {
            // A broken check is recorded as a failure and the loop goes on, so later steps still
            // report theirs.
            ADD_FAILURE() << qPrintable(broken.check) << ": " << qPrintable(broken.detail);
        }
        EXPECT_EQ(window->isWindowModified(), document->isDocumentEdited()) << "the title's edited mark";
    }

    // The model's commands make the same file of the same steps.
    QTemporaryDir folder;
    // The same steps without "close", which the model's commands do not have.
    SequenceScript modelScript;
    for (const SequenceStep &step : script)
        if (step.command != u"close"_s)
            modelScript.append(step);
    SequenceSession session({u"model"_s, fixturePath, {}}, folder.path());
    const auto failure = session.run(modelScript);
    // The failure is read for the message only when there is one: gtest evaluates the streamed
    // text just when the expectation fails.
    EXPECT_FALSE(failure) << qPrintable(failure->text(modelScript));
    // Both files are opened afresh, so this compares what reached the disk, and of the states only
    // their texts.
    EXPECT_EQ(SequenceChecks::stateOf(*SequenceChecks::openFile(folder.filePath(u"document.pdf"_s), {})).texts,
              SequenceChecks::stateOf(*SequenceChecks::openFile(path, {})).texts);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowSequenceTest, ::testing::ValuesIn(sequences),
                         [](const ::testing::TestParamInfo<WindowSequence> &info) { return std::string(info.param.name); });

} // namespace
