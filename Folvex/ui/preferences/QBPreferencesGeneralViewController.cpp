/*
 * Builds the General pane and ties its controls to the shared preferences. Each bound row gets a
 * pair of lambdas from the constructor: the reader fills the control once, while the pane is
 * built, and the writer runs when the user changes it, after which the base class tells the
 * delegate. The alert button takes a path of its own and goes straight to the user defaults. The
 * lambdas and the button keep using the preferences manager, so it must outlive the pane.
 */
#include "ui/preferences/QBPreferencesGeneralViewController.h"

#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

#include <QFormLayout>
#include <QPushButton>

// restoreDisplayOfAllAlerts resets exactly these keys; an alert whose key is left out of the list
// stays off after the button is clicked.
const QStringList QBAllAlertPreferences = {QBShowAutoFormAlertKey, QBShowLockPDFArchiveDocumentsAlertKey};

QBPreferencesGeneralViewController::QBPreferencesGeneralViewController(QBPreferencesManager &preferences, QWidget *parent)
    : QBPreferencesViewController(tr("General"), parent), m_preferences(preferences)
{
    auto *form = new QFormLayout(this);
    // The lambdas below copy this pointer, because they run long after the constructor's local
    // variables are gone.
    QBPreferencesManager *p = &m_preferences;
    addChoice(form, tr("New window size:"), {tr("From the default zoom"), tr("Fit page height"), tr("Fit page width")}, {0, 1, 2},
              [p] { return p->windowHeight(); }, [p](qint64 v) { p->setWindowHeight(v); });
    addChoice(form, tr("Default zoom:"), {tr("Actual size"), tr("150 %"), tr("Fit page"), tr("Fit width")}, {0, 1, 2, 3},
              [p] { return p->defaultZoom(); }, [p](qint64 v) { p->setDefaultZoom(v); });
    // The stored value is one less than the position in the list: -1 selects the first entry,
    // Hidden, and 2 selects the entry at index 3, Annotations.
    addChoice(form, tr("Sidebar:"), {tr("Hidden"), tr("Thumbnails"), tr("Bookmarks"), tr("Annotations"), tr("Attachments")}, {-1, 0, 1, 2, 3},
              [p] { return p->defaultSidebar(); }, [p](qint64 v) { p->setDefaultSidebar(v); });
    // One above the view state; scrolling has its own box.
    addChoice(form, tr("Page display:"), {tr("Single page"), tr("Two pages")}, {1, 2},
              [p] { return p->defaultView(); }, [p](qint64 v) { p->setDefaultView(v); });
    // These values start at 1, so a stored 0 matches no entry and the pop-up falls back to showing
    // the first one.
    addChoice(form, tr("Viewing scale:"), {tr("Actual size"), tr("Document's print scale"), tr("Document's print scale, larger windows")}, {1, 2, 3},
              [p] { return p->viewingScaleFactor(); }, [p](qint64 v) { p->setViewingScaleFactor(v); });
    addCheckBox(form, tr("Remember each document's view"), [p] { return p->rememberDocs(); }, [p](bool v) { p->setRememberDocs(v); });
    addCheckBox(form, tr("Save documents automatically"), [p] { return p->enableAutosaves(); }, [p](bool v) { p->setEnableAutosaves(v); });
    addCheckBox(form, tr("Show the Open dialog at start"), [p] { return p->showOpenFileOnLaunch(); }, [p](bool v) { p->setShowOpenFileOnLaunch(v); });
    addCheckBox(form, tr("Scroll continuously"), [p] { return p->continuousScrolling(); }, [p](bool v) { p->setContinuousScrolling(v); });
    addCheckBox(form, tr("Open PDF/A documents locked"), [p] { return p->lockPDFArchiveDocuments(); }, [p](bool v) { p->setLockPDFArchiveDocuments(v); });
    addCheckBox(form, tr("Run document JavaScript"), [p] { return p->enableJavascript(); }, [p](bool v) { p->setEnableJavascript(v); });
    // A page's own script, run when the page first shows; only while document JavaScript runs.
    addCheckBox(form, tr("Run scripts when pages open"), [p] { return p->runPageOpenScripts(); }, [p](bool v) { p->setRunPageOpenScripts(v); });
    addCheckBox(form, tr("Web addresses in page text act as links"), [p] { return p->useDetectedLinks(); }, [p](bool v) { p->setUseDetectedLinks(v); });

    auto *restore = new QPushButton(tr("Show All Alerts Again"), this);
    connect(restore, &QPushButton::clicked, this, &QBPreferencesGeneralViewController::restoreDisplayOfAllAlerts);
    form->addRow(restore);

    addCheckBox(form, tr("Show news from the Folvex makers"), [p] { return p->newsFeedEnabled(); }, [p](bool v) { p->setNewsFeedEnabled(v); });
    // The address passes through QUrl both ways, so a pane built later may show it in QUrl's
    // spelling rather than as it was typed.
    addTextField(form, tr("Maker's server (https):"), [p] { return p->makerServer().toString(); },
                 [p](const QString &v) { p->setMakerServer(QUrl(v)); });
    addTextField(form, tr("Problem reports to (https):"), [p] { return p->problemReportAddress().toString(); },
                 [p](const QString &v) { p->setProblemReportAddress(QUrl(v)); });
}

// Deletes the stored answers instead of writing new ones, which leaves each alert to its default.
void QBPreferencesGeneralViewController::restoreDisplayOfAllAlerts()
{
    for (const QString &key : QBAllAlertPreferences)
        m_preferences.userDefaults().removeObject(key);
}
