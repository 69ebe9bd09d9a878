/*
 * Shows the bundled welcome page, or a plain line of text when the page file is absent, above a
 * check box. The text browser does not follow links itself; each click goes to followLink, which
 * opens the desktop's browser, emits a request signal, closes the window or loads another local
 * page. The check box state is only held here and read through showAtStart.
 */
#include "ui/welcome/QBWelcomeWindow.h"

#include "platform/ApplicationInfo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

QBWelcomeWindow::QBWelcomeWindow(const QString &dataPath, bool showAtStart, QWidget *parent)
    : QMainWindow(parent), m_welcomeFolder(QFileInfo(dataPath + u"/welcome"_s).canonicalFilePath())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Welcome to %1").arg(QBAppDelegateAppName));
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    m_view = new QTextBrowser(content);
    m_view->setOpenLinks(false);
    m_view->setSearchPaths({m_welcomeFolder});
    connect(m_view, &QTextBrowser::anchorClicked, this, &QBWelcomeWindow::followLink);
    layout->addWidget(m_view);
    m_checkbox = new QCheckBox(tr("Show this window when %1 starts").arg(QBAppDelegateAppName), content);
    m_checkbox->setChecked(showAtStart);
    layout->addWidget(m_checkbox);
    setCentralWidget(content);
    resize(640, 480);

    const QString page = m_welcomeFolder + u"/welcome.html"_s;
    if (QFileInfo::exists(page))
        m_view->setSource(QUrl::fromLocalFile(page));
    else
        m_view->setPlainText(tr("Welcome to %1.").arg(QBAppDelegateAppName));

    // Horizontally centred, its middle at two thirds of the screen's height.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect visible = screen->availableGeometry();
        // On a 1920 by 1080 area at the origin, a 640 by 480 window goes to x = 640 and y = 360 -
        // 240 = 120, so its middle lies a third of the way down.
        move(visible.x() + (visible.width() - width()) / 2, visible.y() + visible.height() / 3 - height() / 2);
    }
}

bool QBWelcomeWindow::showAtStart() const
{
    return m_checkbox->isChecked();
}

void QBWelcomeWindow::followLink(const QUrl &url)
{
    // A file link is compared by its canonical path, so one containing ".." is judged by where it
    // really leads. The slash added to the folder keeps out a sibling whose name merely starts the
    // same.
    const QString scheme = url.scheme();
    if (scheme == u"https")
        QDesktopServices::openUrl(url);
    else if (scheme == u"folvex-videos")
        Q_EMIT videoTutorialsRequested();
    else if (scheme == u"folvex-onlinehelp")
        Q_EMIT onlineHelpRequested();
    else if (scheme == u"folvex-support")
        Q_EMIT emailSupportRequested();
    else if (scheme == u"folvex-closewelcome")
        close();
    else if (url.isRelative() || (url.isLocalFile() && QFileInfo(url.toLocalFile()).canonicalFilePath().startsWith(m_welcomeFolder + u'/')))
        m_view->setSource(url); // our own pages; nothing else is loaded into the window
}

void QBWelcomeWindow::closeEvent(QCloseEvent *event)
{
    // Emitted ahead of the base class handling, while the window still exists.
    Q_EMIT closed();
    QMainWindow::closeEvent(event);
}
