#pragma once

#include "model/view/ViewSettings.h"

#include <QObject>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

class QAction;
class QBPreferencesManager;
class QMenu;
class QWidget;
class RZPDFDocDisplay;

// How a document window lays out its pages: the View menu's layout commands (one page or two
// pages side by side, continuous scrolling, right to left and the first page standing alone
// as a cover, the last two in the two-page layout only), each acting on the page view with the
// focus and stored where the preferences keep it so that new windows follow; and the layout
// and zoom a new window starts with. Main thread.
class PageLayoutCommands : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *singlePage, *twoPages, *continuousScrolling, *rightToLeft, *startWithCover;
    };
    // The page view the commands act on: the one with the focus.
    using ActiveView = std::function<RZPDFDocDisplay &()>;
    // Kept as the text "true" or "false".
    static inline const QString pagesRightToLeftKey = u"pagesRightToLeft"_s;

    PageLayoutCommands(QWidget *window, QBPreferencesManager &preferences, ActiveView activeView);

    const Actions &actions() const { return m_actions; }
    // Checks the items of the active view's layout; the two-page items are off without it.
    void updateActions();
    // Puts the commands into their own block of a View menu; without commands (a window that
    // shows no document) the same items show disabled.
    static void addToMenu(QMenu *view, PageLayoutCommands *commands);

    // The layout a new page view starts with: continuous scrolling, the pairing and the reading
    // order from the preferences, the page layout from the document's remembered settings, else
    // from the preference.
    void applyStartingLayout(RZPDFDocDisplay &view, const std::optional<ViewSettings> &remembered) const;
    // The zoom of a new window without remembered settings, once it is laid out: actual size,
    // 150 %, fit the page or fit the width as the preference says (other values: unchanged).
    void applyDefaultZoom(RZPDFDocDisplay &view) const;

private:
    void makeActions(QWidget *window);
    void setViewState(qint32 state);
    void toggleContinuousScrolling();
    void toggleRightToLeft();
    void toggleStartWithCover();

    QBPreferencesManager &m_preferences;
    ActiveView m_activeView;
    Actions m_actions{};
};
