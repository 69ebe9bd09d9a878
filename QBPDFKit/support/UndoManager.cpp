/*
 * Keeps two stacks of steps, each a named list of actions, and moves work between them by running
 * it. Registered actions land in the open group or directly on the stack that the current mode
 * selects. Undo and redo both go through replay(), which relies on the actions registering their
 * own opposites while they run.
 */
#include <QBPDFKit/support/UndoManager.h>

std::vector<qbpdf::UndoManager::Step> &qbpdf::UndoManager::registrationStack()
{
    return m_mode == Mode::undoing ? m_redoSteps : m_undoSteps;
}

void qbpdf::UndoManager::registerUndo(Action action)
{
    // A new change makes the undone steps unreachable; registrations made during a replay must
    // leave them alone.
    if (m_mode == Mode::normal)
        m_redoSteps.clear();
    if (m_groupingLevel > 0)
        m_openGroup.actions.push_back(std::move(action));
    else
        registrationStack().push_back({{std::move(action)}, {}});
    if (m_changeObserver)
        m_changeObserver();
}

void qbpdf::UndoManager::beginUndoGrouping()
{
    ++m_groupingLevel;
}

void qbpdf::UndoManager::endUndoGrouping()
{
    // An unmatched end is ignored, which also covers a group that undo() closed early.
    if (m_groupingLevel == 0)
        return;
    if (--m_groupingLevel == 0)
        closeOpenGroup();
}

void qbpdf::UndoManager::closeOpenGroup()
{
    // The group is taken out first, so a name set on an empty group is dropped with it.
    Step group = std::exchange(m_openGroup, {});
    m_groupingLevel = 0;
    if (!group.actions.empty())
        registrationStack().push_back(std::move(group));
}

void qbpdf::UndoManager::undo()
{
    closeOpenGroup();
    replay(m_undoSteps, Mode::undoing);
}

void qbpdf::UndoManager::redo()
{
    closeOpenGroup();
    replay(m_redoSteps, Mode::redoing);
}

void qbpdf::UndoManager::replay(std::vector<Step> &from, Mode mode)
{
    if (from.empty() || m_mode != Mode::normal)
        return;
    // The step leaves its stack before its actions run, because they may register onto that same
    // stack.
    Step step = std::move(from.back());
    from.pop_back();
    m_mode = mode;
    // What the actions register is the opposite step, under the same name.
    beginUndoGrouping();
    m_openGroup.name = step.name;
    // Last registered runs first, so each action meets the state that its change left behind.
    for (auto action = step.actions.rbegin(); action != step.actions.rend(); ++action)
        (*action)();
    endUndoGrouping();
    m_mode = Mode::normal;
    if (m_changeObserver)
        m_changeObserver();
}

void qbpdf::UndoManager::rollBackOpenGroup()
{
    if (m_groupingLevel == 0 || m_mode != Mode::normal)
        return;
    Step group = std::exchange(m_openGroup, {});
    m_groupingLevel = 0;
    if (group.actions.empty())
        return;
    const std::size_t redoSteps = m_redoSteps.size();
    m_undoSteps.push_back(std::move(group));
    replay(m_undoSteps, Mode::undoing);
    // Undoing the group may have recorded a redo step; it is removed so that the rolled back
    // change cannot be redone.
    if (m_redoSteps.size() > redoSteps)
        m_redoSteps.pop_back();
}

void qbpdf::UndoManager::removeAllActions()
{
    m_undoSteps.clear();
    m_redoSteps.clear();
    m_openGroup = {};
    m_groupingLevel = 0;
}

void qbpdf::UndoManager::setActionName(const QString &name)
{
    if (m_groupingLevel > 0)
        m_openGroup.name = name;
    else if (!m_undoSteps.empty())
        m_undoSteps.back().name = name;
}

QString qbpdf::UndoManager::undoActionName() const
{
    return m_undoSteps.empty() ? QString() : m_undoSteps.back().name;
}

QString qbpdf::UndoManager::redoActionName() const
{
    return m_redoSteps.empty() ? QString() : m_redoSteps.back().name;
}

void qbpdf::UndoManager::invoke(qbpdf::UndoManager &manager) const
{
    // Passes the running direction on to another manager; in normal mode nothing happens.
    if (isUndoing())
        manager.undo();
    else if (isRedoing())
        manager.redo();
}
