#pragma once

#include <QMenu>
#include <functional>

class QMainWindow;

// The Scripts menu: the executables in the user's scripts folder ($XDG_DATA_HOME/Folvex/Scripts),
// each subfolder a submenu, names starting with "." left out. Choosing a script runs it with
// the current document's path as its only argument (none without a document), as an argument
// vector, never through a shell; choosing it with Alt held opens the file instead, once the
// user confirms. Only files inside the folder are offered: a link that leads out of it is not.
// An empty folder offers "Populate Scripts Menu", which copies the shipped scripts without
// overwriting any file; "Open Scripts Folder" is always last. The menu is built afresh each
// time it opens. Main thread.
class ScriptsMenu : public QMenu
{
    Q_OBJECT
public:
    using DocumentPath = std::function<QString()>;
    // Asks the user whether to open the script file; opens a file or folder.
    using Confirm = std::function<bool(const QString &path)>;
    using OpenFile = std::function<void(const QString &path)>;

    ScriptsMenu(QString scriptsFolder, QString shippedScriptsFolder, DocumentPath documentPath,
                QWidget *parent = nullptr);

    // Adds the menu at the end of the window's menu bar; the current document is the window's.
    static void install(QMainWindow &window);
    static QString userScriptsFolder();

    void setOpenHooks(Confirm confirm, OpenFile openFile);
    // Clears the menu and lists the folder again.
    void rebuild();
    // Copies the shipped scripts that the user's folder does not have yet, then rebuilds.
    void copyScripts();
    void openScriptsFolder();
    // Runs the script, or with Alt asks to open it.
    void activate(const QString &script, Qt::KeyboardModifiers modifiers);

private:
    void addScripts(QMenu &menu, const QString &folder, int depth);
    bool insideScriptsFolder(const QString &path) const;
    void runScript(const QString &script);

    QString m_scriptsFolder;
    QString m_shippedScriptsFolder;
    DocumentPath m_documentPath;
    Confirm m_confirm;
    OpenFile m_openFile;
};
