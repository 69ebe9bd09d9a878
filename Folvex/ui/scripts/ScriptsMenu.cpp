/*
 * Builds a menu from a folder of executables and runs the one chosen. Each opening triggers
 * rebuild, which empties the menu and lets addScripts walk the folder, a submenu for each
 * subfolder; choosing an item calls activate, which starts the script or opens its file.
 * Confirming and opening go through two replaceable hooks, and the document's path is asked for
 * only when a script runs.
 */
#include "ui/scripts/ScriptsMenu.h"

#include "model/document/RZPDFDocument.h"
#include "platform/ApplicationInfo.h"
#include "platform/QBLogging.h"
#include "ui/document/DocumentWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Folders nest at most this deep in the menu, so that a loop of links cannot recurse forever.
constexpr int kMaximumFolderDepth = 8;

} // namespace

ScriptsMenu::ScriptsMenu(QString scriptsFolder, QString shippedScriptsFolder, DocumentPath documentPath,
                         QWidget *parent)
    : QMenu(tr("Scripts"), parent)
    , m_scriptsFolder(std::move(scriptsFolder))
    , m_shippedScriptsFolder(std::move(shippedScriptsFolder))
    , m_documentPath(std::move(documentPath))
    , m_confirm([this](const QString &path) {
        return QMessageBox::question(
                   this, tr("Open Script"),
                   tr("Open the script \u201c%1\u201d in its default application?").arg(QFileInfo(path).fileName()))
            == QMessageBox::Yes;
    })
    , m_openFile([](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    connect(this, &QMenu::aboutToShow, this, &ScriptsMenu::rebuild);
    rebuild();
}

void ScriptsMenu::install(QMainWindow &window)
{
    // The path is looked up when a script runs; a window that is gone or is no DocumentWindow
    // gives an empty one.
    const QPointer<QMainWindow> owner(&window);
    window.menuBar()->addMenu(new ScriptsMenu(
        userScriptsFolder(), ApplicationInfo::bundledDataPath() + u"/Scripts"_s,
        [owner] {
            const auto *documentWindow = qobject_cast<DocumentWindow *>(owner.data());
            return documentWindow ? documentWindow->document()->fileURL() : QString();
        },
        &window));
}

QString ScriptsMenu::userScriptsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/"_s + QBAppDelegateAppName
        + u"/Scripts"_s;
}

// Both hooks must be callable, as they are called unchecked; openFile also opens the scripts
// folder.
void ScriptsMenu::setOpenHooks(Confirm confirm, OpenFile openFile)
{
    m_confirm = std::move(confirm);
    m_openFile = std::move(openFile);
}

void ScriptsMenu::rebuild()
{
    // Everything goes, the submenus with their items, so that nothing is listed twice.
    clear();
    // clear() removes the entries but does not delete the submenus, which are children of this
    // menu. Nested submenus go with their parents.
    for (QMenu *submenu : findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    addScripts(*this, m_scriptsFolder, 0);
    // Tested before the fixed entries are added, or the menu would never be empty. A missing
    // folder counts as empty; a subfolder without scripts does not, as it already has its submenu.
    if (actions().isEmpty())
        addAction(tr("Populate Scripts Menu"), this, &ScriptsMenu::copyScripts);
    addSeparator();
    addAction(tr("Open Scripts Folder"), this, &ScriptsMenu::openScriptsFolder);
}

void ScriptsMenu::addScripts(QMenu &menu, const QString &folder, int depth)
{
    // The scripts folder is depth 0, so depths 0 to 8 are listed; a submenu for depth 9 is still
    // added by its parent but stays empty.
    if (depth > kMaximumFolderDepth)
        return;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(u'.') || !insideScriptsFolder(entry.filePath()))
            continue;
        if (entry.isDir()) {
            QMenu *submenu = menu.addMenu(entry.fileName());
            addScripts(*submenu, entry.filePath(), depth + 1);
        } else if (entry.isFile() && entry.isExecutable()) {
            const QString script = entry.filePath();
            // The modifiers are read when the item is chosen, not when the menu is built.
            menu.addAction(entry.completeBaseName(), this,
                           [this, script] { activate(script, QGuiApplication::keyboardModifiers()); });
        }
    }
}

// Links are resolved on both sides before the comparison. The added slash keeps /a/Scripts2/x from
// passing as part of /a/Scripts. A missing folder gives an empty root, which has to fail by
// itself: the prefix would shrink to "/" and match every absolute path.
bool ScriptsMenu::insideScriptsFolder(const QString &path) const
{
    const QString root = QFileInfo(m_scriptsFolder).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && target.startsWith(root + u'/');
}

void ScriptsMenu::activate(const QString &script, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::AltModifier)) {
        runScript(script);
    } else if (m_confirm(script)) {
        m_openFile(script);
    }
}

void ScriptsMenu::runScript(const QString &script)
{
    const QString document = m_documentPath ? m_documentPath() : QString();
    const QStringList arguments = document.isEmpty() ? QStringList() : QStringList{document};
    // The script runs detached with its own folder as working directory; a failure to start is
    // logged, its exit code is not seen.
    if (!QProcess::startDetached(script, arguments, QFileInfo(script).absolutePath()))
        QBLogging::write(u"Script could not be started: %1"_s.arg(script));
}

void ScriptsMenu::copyScripts()
{
    // Hidden files are copied too, although the menu leaves out names that start with a dot.
    QDirIterator shipped(m_shippedScriptsFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (shipped.hasNext()) {
        const QString source = shipped.next();
        // Subfolders are kept: a shipped Pages/Sort.sh becomes Pages/Sort.sh below the user's
        // folder.
        const QString target = m_scriptsFolder + u"/"_s + QDir(m_shippedScriptsFolder).relativeFilePath(source);
        // The user's own edits stay.
        if (QFileInfo::exists(target))
            continue;
        // QFile::copy keeps the shipped file's permissions, so scripts stay executable.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            QBLogging::write(u"Copy script failed: %1"_s.arg(target));
    }
    rebuild();
}

void ScriptsMenu::openScriptsFolder()
{
    // Made first, as the user's folder may not exist yet.
    QDir().mkpath(m_scriptsFolder);
    m_openFile(m_scriptsFolder);
}
