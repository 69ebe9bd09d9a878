/*
 * Runs qbpdf::UndoManager through closures that change local state and can register their own
 * inverse while they run. What is registered during undo() becomes the redo step, and what is
 * registered during redo() becomes an undo step again, so the checks can walk back and forth. The
 * later tests add a second manager kept in step, a nested group rolled back while still open, and
 * a change observer.
 */
#include <QBPDFKit/support/UndoManager.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UndoManagerTest, AGroupIsOneStepUndoneLastFirstAndItsRegistrationsBecomeTheRedo)
{
    qbpdf::UndoManager manager;
    QString log;
    // Each action logs itself and registers its inverse, as edits do.
    std::function<void(QChar)> action = [&](QChar name) {
        log += name;
        // The name is copied, since the parameter is gone by the time the step runs; action itself
        // is held by reference.
        manager.registerUndo([&, name] { action(name); });
    };
    manager.beginUndoGrouping();
    manager.registerUndo([&] { action(u'a'); });
    manager.registerUndo([&] { action(u'b'); });
    manager.setActionName(u"Move"_s);
    manager.endUndoGrouping();
    EXPECT_EQ(manager.undoActionName(), u"Move"_s);

    manager.undo();
    // b was registered last and runs first. The inverses are then registered as b, a, and the redo
    // again runs last first, so it appends "ab" to give "baab".
    EXPECT_EQ(log, u"ba"_s);
    EXPECT_FALSE(manager.canUndo());
    EXPECT_EQ(manager.redoActionName(), u"Move"_s);
    manager.redo();
    EXPECT_EQ(log, u"baab"_s);
    EXPECT_TRUE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
}

TEST(UndoManagerTest, ANewRegistrationDropsTheRedoStepsAndAnEmptyGroupLeavesNone)
{
    qbpdf::UndoManager manager;
    std::function<void()> toggle = [&] { manager.registerUndo(toggle); };
    manager.registerUndo(toggle);
    manager.undo();
    ASSERT_TRUE(manager.canRedo());
    manager.registerUndo([] {});
    EXPECT_FALSE(manager.canRedo());
    // Clears the step just registered, so that the last check speaks for the empty group alone.
    manager.removeAllActions();
    manager.beginUndoGrouping();
    manager.endUndoGrouping();
    EXPECT_FALSE(manager.canUndo());
}

TEST(UndoManagerTest, InvokeKeepsASecondManagerInStep)
{
    qbpdf::UndoManager document;
    qbpdf::UndoManager page;
    int value = 0;
    std::function<void(int)> set = [&](int next) {
        const int before = std::exchange(value, next);
        page.registerUndo([&, before] { set(before); });
    };
    set(1);
    // The application's record forwards to the page, and registers itself again.
    std::function<void()> forward = [&] {
        // Repeats on page what document is doing at the moment: undoing takes value from 1 to 0,
        // redoing takes it back to 1.
        document.invoke(page);
        document.registerUndo(forward);
    };
    document.registerUndo(forward);
    document.undo();
    EXPECT_EQ(value, 0);
    document.redo();
    EXPECT_EQ(value, 1);
    document.invoke(page); // neither undoing nor redoing: nothing
    EXPECT_EQ(value, 1);
}

TEST(UndoManagerTest, RollingBackAnOpenGroupLeavesNoStep)
{
    qbpdf::UndoManager manager;
    int value = 0;
    std::function<void(int)> set = [&](int next) {
        const int before = std::exchange(value, next);
        manager.registerUndo([&, before] { set(before); });
    };
    set(1); // an earlier step, kept
    manager.beginUndoGrouping();
    manager.beginUndoGrouping();
    set(2);
    set(3);
    // The two sets registered the values 1 and then 2. Rolling back runs them last first, from 3
    // to 2 to 1, and closes both open levels in one call.
    manager.rollBackOpenGroup();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(manager.groupingLevel(), 0);
    EXPECT_FALSE(manager.canRedo());
    manager.undo();
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(manager.canRedo());
    // An empty group and no group at all leave the redo step alone.
    manager.beginUndoGrouping();
    manager.rollBackOpenGroup();
    manager.rollBackOpenGroup();
    EXPECT_TRUE(manager.canRedo());
    EXPECT_FALSE(manager.canUndo());
}

TEST(UndoManagerTest, TheObserverHearsEveryRegistrationUndoAndRedo)
{
    qbpdf::UndoManager manager;
    int heard = 0;
    manager.setChangeObserver([&] { ++heard; });
    // True if the observer ran at least once during the call; how often it ran is not checked.
    const auto changes = [&](const std::function<void()> &call) {
        const int before = heard;
        call();
        return heard > before;
    };
    std::function<void()> toggle = [&] { manager.registerUndo(toggle); };
    manager.beginUndoGrouping();
    EXPECT_TRUE(changes([&] { manager.registerUndo(toggle); })); // inside an open group too
    manager.endUndoGrouping();
    EXPECT_TRUE(changes([&] { manager.undo(); }));
    EXPECT_TRUE(changes([&] { manager.redo(); }));
    // A step whose undo registers nothing is still a change; nothing to redo is none.
    manager.registerUndo([] {});
    EXPECT_TRUE(changes([&] { manager.undo(); }));
    EXPECT_FALSE(manager.canRedo());
    EXPECT_FALSE(changes([&] { manager.redo(); }));
}
