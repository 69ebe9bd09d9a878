/*
 * Asks for one or more picture or PDF files in a modal dialog and returns their paths; the stored
 * folder becomes that of the first file and stays untouched when nothing was chosen.
 */
#include "ui/editing/InsertImagePanel.h"

#include "services/settings/QBPreferencesManager.h"

#include <QFileDialog>
#include <QFileInfo>

QStringList InsertImagePanel::chooseFiles(QWidget *parent, const QString &title)
{
    QBPreferencesManager &preferences = QBPreferencesManager::sharedManager();
    const QStringList paths = QFileDialog::getOpenFileNames(
        parent, title, preferences.localDocumentsFolder(),
        QFileDialog::tr("Images and PDF (*.pdf *.png *.jpg *.jpeg *.tif *.tiff *.gif *.bmp *.webp);;All Files (*)"));
    if (!paths.isEmpty())
        preferences.setLocalDocumentsPath(QFileInfo(paths.first()).absolutePath());
    return paths;
}
