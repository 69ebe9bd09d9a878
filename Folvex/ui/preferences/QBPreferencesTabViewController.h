#pragma once

#include <QWidget>

class QBPreferencesViewControllerDelegate;
class QBPreferencesViewController;
class QTabWidget;

// The Preferences window: one tab per pane, every pane as wide as the widest, and the window
// titled after the selected tab.
class QBPreferencesTabViewController : public QWidget
{
    Q_OBJECT
public:
    explicit QBPreferencesTabViewController(QWidget *parent = nullptr);

    // Adds a pane under its title.
    void insertTabViewItem(QBPreferencesViewController *pane, int index);
    // Makes the notifier the delegate of every pane present now.
    void setChangeNotifier(QBPreferencesViewControllerDelegate *notifier);
    QTabWidget *tabView() const { return m_tabs; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_tabs = nullptr;
};
