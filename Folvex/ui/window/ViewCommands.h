#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class RZGotoPageNumberWindowController;
class RZPDFDocDisplay;

// The highlighting and zoom commands of a document window's View menu and the Go menu's Go to Page, Back and
// Forward, acting on the page view that has the keyboard (either half of a split). Go to Page
// (Ctrl+Alt+G) asks for the number in a sheet modal to the window; the jump enters the link
// history, so Back returns from it. Main thread.
class ViewCommands : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *zoomIn, *zoomOut, *actualSize, *zoomToFit, *zoomToWidth;
        QAction *goToPage, *back, *forward;
        QAction *highlightLinks, *highlightFormFields;
    };
    using ActiveView = std::function<RZPDFDocDisplay *()>;

    ViewCommands(QWidget *window, ActiveView activeView);

    const Actions &actions() const { return m_actions; }
    // Enables and checks the commands by the active view's state (a menu calls it as it opens).
    void updateActions();
    // Every command enabled again (a menu closed), so that its key reaches the view.
    void enableActions();
    // Back and Forward (also the toolbar's buttons) follow the active view's history.
    void updateHistoryActions();
    // Put the commands into the View and the Go menu; without commands (a window that shows no
    // document) the same items show disabled.
    static void addZoomItems(QMenu *view, ViewCommands *commands);
    static void addGoItems(QMenu *go, ViewCommands *commands);
    // Highlight Links and Highlight Form Fields: each flips the active view's highlighting and
    // is remembered for the views opened later.
    static void addHighlightItems(QMenu *view, ViewCommands *commands);

    // The Go to Page dialog while it is up (tests answer it).
    RZGotoPageNumberWindowController *goToPageDialog() const;

private:
    void makeActions();
    void askForPage();
    void toggleHighlight(bool links);
    static void addItems(QMenu *menu, ViewCommands *commands, const QList<QAction *Actions::*> &items);

    QWidget *m_window;
    ActiveView m_activeView;
    Actions m_actions{};
    QPointer<RZGotoPageNumberWindowController> m_goToPage;
};
