#pragma once

#include "model/controls/ColorPickerTabs.h"

#include <QWidget>
#include <functional>

class QStackedWidget;
class QTabBar;
class RZColorInspector;
class UserDefaults;

// The tabbed colour picker a colour control opens: one tab per colour the control edits and
// one of opacities. It keeps only the tabs the control needs, reopens the tab last selected
// (remembered in the user defaults) and resizes its window to each tab, top edge in place.
// Closes when a tab's choice is made. Main thread.
class RZColorPickerTabViewController : public QWidget
{
    Q_OBJECT
public:
    // Makes the view of a colour tab ("textColor", "strokeColor" or "fillColor") for the control.
    using ColorTabFactory = std::function<QWidget *(const QString &identifier, RZColorInspector &inspector)>;

    // How long the window takes to follow a tab's height, in milliseconds.
    static constexpr int resizeDuration = 100;

    RZColorPickerTabViewController(RZColorInspector &inspector, UserDefaults &userDefaults,
                                   const ColorTabFactory &makeColorTab, QWidget *parent = nullptr);

    RZColorInspector &colorInspector() const { return m_inspector; }
    const ColorPickerTabs &tabViewItems() const { return m_tabs; }
    bool viewDidSetup() const { return m_viewDidSetup; }
    int selectedTabViewItemIndex() const;
    QWidget *tabViewItemView(int index) const;
    QTabBar *tabBar() const { return m_tabBar; }
    // Shows tab `index`, first resizing the window to its height once the tabs are arranged.
    void setSelectedTabViewItemIndex(int index);

private:
    void addTab(const QString &identifier, QWidget *view);
    void arrangeTabs();
    void restoreSelectedTab();
    void resizeWindowForTab(int index);
    void selectionDidChange(int index);

    RZColorInspector &m_inspector;
    UserDefaults &m_userDefaults;
    ColorPickerTabs m_tabs;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    bool m_viewDidSetup = false;
};
