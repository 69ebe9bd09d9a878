/*
 * Shows the preference panes in a tabbed window of its own. Panes are inserted first and the
 * change notifier is set afterwards, because setChangeNotifier reaches only the tabs that exist
 * when it runs. Widths and the title are settled each time the window is shown.
 */
#include "ui/preferences/QBPreferencesTabViewController.h"

#include "ui/preferences/QBPreferencesViewController.h"

#include <QAction>
#include <QTabWidget>
#include <QVBoxLayout>

QBPreferencesTabViewController::QBPreferencesTabViewController(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { setWindowTitle(m_tabs->tabText(index)); });
    // Closed as a dialog is: Esc, or the Close key of the desktop (Ctrl+W).
    auto *close = new QAction(this);
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    // Added only where missing, so no sequence is listed twice: if the desktop's Close key is
    // already Ctrl+W, only Esc is appended.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        if (!keys.contains(key))
            keys.append(key);
    close->setShortcuts(keys);
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

// The tab text is copied from the pane's window title here, so a title set later does not reach
// the tab.
void QBPreferencesTabViewController::insertTabViewItem(QBPreferencesViewController *pane, int index)
{
    m_tabs->insertTab(index, pane, pane->windowTitle());
}

void QBPreferencesTabViewController::setChangeNotifier(QBPreferencesViewControllerDelegate *notifier)
{
    for (int index = 0; index < m_tabs->count(); ++index) {
        if (auto *pane = qobject_cast<QBPreferencesViewController *>(m_tabs->widget(index)))
            pane->setDelegate(notifier);
    }
}

void QBPreferencesTabViewController::showEvent(QShowEvent *event)
{
    // The widest hint must be known before a width is fixed, hence two loops: hints of 400, 520
    // and 460 make every pane 520 wide.
    int widest = 0;
    for (int index = 0; index < m_tabs->count(); ++index)
        widest = std::max(widest, m_tabs->widget(index)->sizeHint().width());
    for (int index = 0; index < m_tabs->count(); ++index)
        m_tabs->widget(index)->setFixedWidth(widest);
    // Covers a window shown without a tab change beforehand.
    setWindowTitle(m_tabs->tabText(m_tabs->currentIndex()));
    QWidget::showEvent(event);
}
