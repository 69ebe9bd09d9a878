#pragma once

#include <QMainWindow>

class QCheckBox;
class QTextBrowser;

// The welcome window: our own page from the bundled data, shown in a text browser (no scripts,
// nothing from the network), with a check box that says whether it opens at start. Links
// with the scheme https open in the desktop's browser; the page's own schemes ask for the
// help commands or close the window. The window is the application's menu-bar host while no
// document is open.
class QBWelcomeWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The page is welcome/welcome.html in the data folder.
    QBWelcomeWindow(const QString &dataPath, bool showAtStart, QWidget *parent = nullptr);

    bool showAtStart() const;
    QCheckBox *welcomeCheckbox() const { return m_checkbox; }
    QTextBrowser *welcomeView() const { return m_view; }
    // What a click on a link does (also used by the page's links).
    void followLink(const QUrl &url);

Q_SIGNALS:
    void videoTutorialsRequested();
    void onlineHelpRequested();
    void emailSupportRequested();
    // The window closed, by its close button or the page's close link.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_welcomeFolder;
    QCheckBox *m_checkbox = nullptr;
    QTextBrowser *m_view = nullptr;
};
