#pragma once

#include "model/view/EditingBarModel.h"
#include "ui/window/CommandItems.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <functional>

class MouseDispatch;
class QAction;
class HighlightPopUpButton;
class QBPreferencesManager;
class QButtonGroup;
class QHBoxLayout;
class QToolButton;
class ToolButton;

// The editing bar, the toolbar row under the document window's toolbar: a switch between the
// annotation and the drawing palette, the selection tools, the shown palette's tool buttons and,
// at the right end, buttons for the commands the selection calls for, with a menu for those
// that do not fit. Choosing a button chooses the page view's tool; the bar follows the view's
// tool and selection changes, refreshing its context buttons, and validating them by the
// window's command rules, once per burst of changes. Main thread.
class EditingBar : public QToolBar
{
    Q_OBJECT
public:
    // The window's action for a command name ("cropImage:"); none when the window has none.
    using CommandLookup = std::function<QAction *(const QString &command)>;

    // `snapshot` gives the state the context buttons are validated by.
    EditingBar(MouseDispatch &dispatch, QBPreferencesManager &preferences, CommandLookup lookup,
               CommandItems::Snapshot snapshot, QWidget *parent = nullptr);

    const EditingBarModel &model() const { return m_model; }
    ToolButton *buttonForTag(int tag) const;
    HighlightPopUpButton *highlightButton() const { return m_highlight; }
    // The context buttons shown, left to right, and the commands of the overflow menu. Each
    // button runs the window's action of its command (CommandItems::commandOf).
    QList<QToolButton *> contextButtons() const { return m_contextButtons; }
    QStringList overflowCommands() const;
    // Whether the tool last chosen stays chosen after one use.
    bool isLocked() const;
    // Shows the palette of a group (2 annotation, 3 drawing), bringing back its last tool.
    void setToolState(int toolState);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *addPalette(const QList<int> &tags);
    ToolButton *addToolButton(QWidget *palette, int tag);
    void toolChosen(int paletteState);
    // A highlight menu's item becomes what the highlighter marks text with.
    void markupChosen(QAction *item);
    void toolChanged(int viewState, int menuState);
    void showModel();
    void refreshButtons();
    void layoutButtons();

    MouseDispatch &m_dispatch;
    QBPreferencesManager &m_preferences;
    CommandLookup m_lookup;
    CommandItems::Snapshot m_snapshot;
    EditingBarModel m_model;
    QButtonGroup *m_segments;
    QAction *m_annotationPalette;
    QAction *m_drawingPalette;
    QList<ToolButton *> m_toolButtons;
    HighlightPopUpButton *m_highlight;
    QWidget *m_contextArea;
    QHBoxLayout *m_contextLayout;
    QToolButton *m_overflowButton;
    QList<QToolButton *> m_contextButtons;
    QList<QPointer<QToolButton>> m_allContextButtons;
    // Selection and tool changes come in bursts: the buttons are rebuilt once after them.
    QTimer m_refresh;
};
