#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

class QSplitter;
class QStackedWidget;
class QWidget;
class SidebarPane;
class UserDefaults;
struct SidebarContext;

// The document window's sidebar: the stack of panes at the left of the window's split, made from
// the pane registry's rows, its width, its tab and whether it is collapsed. Collapsing or
// expanding resizes the window by the sidebar's width, so the page view keeps its size and place
// on screen. Main thread.
class SidebarController : public QObject
{
    Q_OBJECT
public:
    // Tab indexes (the pane registry's rows), shared with the sidebar preference and the menu
    // items' data.
    enum Tab { thumbnails = 0, bookmarks = 1, annotations = 2, attachments = 3, formFields = 4 };
    static inline const QString sidebarWidthKey = u"Sidebar Width"_s;
    static constexpr double kDefaultSidebarWidth = 150;

    // Puts the sidebar in front of the split's other panes.
    SidebarController(QSplitter *split, UserDefaults &defaults, QObject *parent = nullptr);
    ~SidebarController() override;

    // The tab's name, as its pane and its menu item show it.
    QString tabTitle(int tab) const;
    // The tabs the sidebar shows, in order.
    QList<int> shownTabs() const;

    QStackedWidget *stack() const { return m_stack; }
    // The pane's widget of a tab.
    QWidget *pane(int tab) const;
    // The pane of a tab; none past the last.
    SidebarPane *paneAt(int tab) const;
    // Hands every pane the window's document, page view and page images, or takes them back.
    void attach(const SidebarContext &context);
    void detach();
    int selectedTab() const;
    // Selects one of the shown tabs (others are ignored) without expanding a collapsed sidebar.
    void selectTab(int tab);

    // Gives the sidebar its width in a split `splitWidth` wide (as the window is placed).
    void restoreWidth(int splitWidth);

    bool isCollapsed() const;
    // `modifiers`: Alt keeps the window's frame; when the frame is kept, Shift animates the pane.
    void setCollapsed(bool collapsed, Qt::KeyboardModifiers modifiers = {});

    // "Sidebar Width": a new window's sidebar width, the last the user dragged it to.
    double defaultSidebarWidth() const;
    void setDefaultSidebarWidthTo(double width);

    // The tab a new window opens on: attachments when the document asks for them, else the
    // preference (−1 or below: none, a collapsed sidebar; above 2: attachments).
    static std::optional<int> initialTab(bool pageModeUseAttachments, qint64 defaultSidebar);
    void selectBasedOnDocAndPreferences(bool pageModeUseAttachments, qint64 defaultSidebar);

private:
    // The pane's width slides to 0 or back to its expanded width; hidden at the end of a collapse.
    void animatePane(bool collapsed);

    QSplitter *m_split;
    UserDefaults &m_defaults;
    QStackedWidget *m_stack;
    struct Pane
    {
        std::unique_ptr<SidebarPane> pane;
        QPointer<QWidget> widget;
        bool shown;
    };

    std::vector<Pane> m_panes;
    int m_expandedWidth = 0;
    QPointer<QVariantAnimation> m_animation;
};
