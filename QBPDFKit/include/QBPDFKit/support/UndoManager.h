#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QString>
#include <functional>
#include <vector>

namespace qbpdf {
// Undo and redo stacks of closures, grouped into steps. A registration joins the group that is
// open; outside any group it is a step of its own. Undoing a step runs its closures last first;
// what they register meanwhile becomes the matching redo step, and redoing does the mirror.
// A registration that is neither undo nor redo drops the redo steps. Widget-free: the
// application's document keeps one that its engine pages register on; an engine page without
// one keeps its own. Not thread-safe: used on the thread that edits (the main thread).
class QBPDFKIT_EXPORT UndoManager
{
public:
    using Action = std::function<void()>;

    UndoManager() = default;
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

    void registerUndo(Action action);
    // Groups nest; only the outermost end closes a step. An empty group leaves no step.
    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupingLevel; }

    bool canUndo() const { return !m_undoSteps.empty(); }
    bool canRedo() const { return !m_redoSteps.empty(); }
    // Close a group left open, then run the last step. Nothing without a step.
    void undo();
    void redo();
    bool isUndoing() const { return m_mode == Mode::undoing; }
    bool isRedoing() const { return m_mode == Mode::redoing; }
    void removeAllActions();
    // Closes the open group and takes back what it registered, as undoing it would, leaving
    // neither an undo nor a redo step: a step that failed halfway is gone, not offered again.
    // Nothing without an open group, or while undoing or redoing.
    void rollBackOpenGroup();

    // The name of the step being registered (the open group, else the last undo step).
    void setActionName(const QString &name);
    QString undoActionName() const;
    QString redoActionName() const;

    // While this manager undoes, undoes `manager`; while it redoes, redoes it; else nothing.
    // Registered as an action, it keeps a second manager in step with this one.
    void invoke(UndoManager &manager) const;

    // Called after each registration, undo and redo: the owner of the edits marks them changed
    // there, so that no edit with an undo step goes unnoticed.
    void setChangeObserver(Action observer) { m_changeObserver = std::move(observer); }

private:
    enum class Mode { normal, undoing, redoing };
    struct Step
    {
        std::vector<Action> actions;
        QString name;
    };

    // The stack a registration made now goes to.
    std::vector<Step> &registrationStack();
    void closeOpenGroup();
    void replay(std::vector<Step> &from, Mode mode);

    std::vector<Step> m_undoSteps;
    std::vector<Step> m_redoSteps;
    Step m_openGroup;
    int m_groupingLevel = 0;
    Mode m_mode = Mode::normal;
    Action m_changeObserver;
};
} // namespace qbpdf
