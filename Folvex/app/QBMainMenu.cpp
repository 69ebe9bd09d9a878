#include "app/QBMainMenu.h"

#include "app/QBAppDelegate.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/MagnifierWindow.h"
#include "ui/scripts/ScriptsMenu.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

void QBMainMenu::install(QMainWindow &window, QBAppDelegate &delegate)
{
    QMenuBar *bar = window.menuBar();
    QBAppDelegate *d = &delegate;

    QMenu *file = bar->addMenu(QObject::tr("&File"));
    file->addAction(QObject::tr("&Open…"), QKeySequence::Open, d, &QBAppDelegate::openDocument);
    QAction *close = file->addAction(QObject::tr("&Close"), QKeySequence::Close, &window, &QWidget::close);
    close->setEnabled(qobject_cast<DocumentWindow *>(&window) != nullptr); // closes documents only
    file->addSeparator();
    file->addAction(QObject::tr("&Quit"), QKeySequence::Quit, qApp, &QCoreApplication::quit);

    QMenu *edit = bar->addMenu(QObject::tr("&Edit"));
    edit->addAction(QObject::tr("&Preferences…"), QKeySequence::Preferences, d, &QBAppDelegate::doPreferences);

    // Answered by the page view; off while no document is shown.
    QMenu *view = bar->addMenu(QObject::tr("&View"));
    for (const QString &title : {QObject::tr("Highlight Links"), QObject::tr("Highlight Form Fields")})
        view->addAction(title)->setEnabled(false);
    view->addSeparator();
    QAction *magnifier = view->addAction(QObject::tr("Magnifier"), d, &QBAppDelegate::toggleMagnifier);
    magnifier->setCheckable(true);
    QObject::connect(view, &QMenu::aboutToShow, magnifier,
                     [magnifier, d] { magnifier->setChecked(d->documents().magnifier().isVisible()); });

    QMenu *help = bar->addMenu(QObject::tr("&Help"));
    help->addAction(QObject::tr("&Welcome to Folvex"), d, &QBAppDelegate::openWelcomeWindow);
    for (auto [title, command] : {std::pair{QObject::tr("Video Tutorials"), &QBAppDelegate::doVideoTutorials},
                                  std::pair{QObject::tr("Online Help"), &QBAppDelegate::doOnlineHelp}})
        help->addAction(title, d, command)->setEnabled(delegate.hasMakerServer());
    help->addAction(QObject::tr("Folvex Read Me"), d, &QBAppDelegate::doReadMe);
    help->addAction(QObject::tr("Report a Problem…"), d, &QBAppDelegate::doReportProblem);
    help->addAction(QObject::tr("License Agreement"), d, &QBAppDelegate::doLicenseAgreement);
    help->addSeparator();
    help->addAction(QObject::tr("&About Folvex"), d, &QBAppDelegate::doAboutBox);

    ScriptsMenu::install(window);
}
