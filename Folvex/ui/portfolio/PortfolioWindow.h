#pragma once

#include "model/portfolio/FolderTrail.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class DocumentFileCommands;
class QCheckBox;
class QFileDialog;
class PortfolioCommands;
class PortfolioModel;
class PortfolioPreview;
class QAbstractItemView;
class QBPDFFile;
class QBPDFFolder;
class QBPDFFSNode;
class QBPreferencesManager;
class QColumnView;
class QComboBox;
class QListView;
class QMenuBar;
class QStackedWidget;
class QTreeView;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;

// A portfolio's own window, made in place of a document window: one folder at a time as icons,
// a list or columns (three views over one model, one shown), a pop-up of the folders passed
// through with Back and Forward, and the commands that add, remove, rename, extract and open
// the embedded files, each undoable. Space shows a preview of the selected file. Closing a
// changed portfolio asks first; saving is the document's own save. Deletes itself when closed.
// Main thread.
class PortfolioWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum ViewMode { icons, list, columns, viewModeCount };
    static inline const QString viewModeKey = QStringLiteral("CollectionCurrentViewMode");

    struct Actions
    {
        QAction *save, *saveAs, *undo, *redo;
        QAction *back, *forward, *enclosingFolder;
        QAction *addFiles, *newFolder, *remove, *renameFolder, *extractAs, *extractTo, *openAsNew, *preview;
        std::array<QAction *, viewModeCount> viewModes;
    };

    PortfolioWindow(std::shared_ptr<RZPDFDocument> document, RZPDFBackgroundPageRenderer &renderer,
                    QBPreferencesManager &preferences);
    ~PortfolioWindow() override;

    std::shared_ptr<RZPDFDocument> document() const { return m_document; }
    PortfolioCommands &commands() const { return *m_commands; }
    PortfolioModel &model() const { return *m_model; }
    DocumentFileCommands &fileCommands() const { return *m_fileCommands; }
    const FolderTrail &trail() const { return m_trail; }
    const Actions &actions() const { return m_actions; }
    QComboBox *foldersPopup() const { return m_foldersPopup; }
    // Shown while previewing; none before the first preview.
    PortfolioPreview *preview() const;
    // Shows documents opened from the portfolio (Open as New) in windows of their own.
    void setDocumentShower(std::function<void(const std::shared_ptr<RZPDFDocument> &)> shower)
    {
        m_showDocument = std::move(shower);
    }
    // Opens a file written by an extraction, when the user asked for that in the panel.
    void setFileOpener(std::function<void(const QString &path)> opener) { m_openFile = std::move(opener); }

    int viewMode() const { return m_viewMode; }
    // A mode outside the three shows icons.
    void setViewMode(int mode);
    QAbstractItemView *currentView() const;
    QAbstractItemView *view(ViewMode mode) const;
    std::shared_ptr<QBPDFFolder> currentFolder() const;

    // Folder navigation, each leaving a Back state.
    void switchToFolder(const std::shared_ptr<QBPDFFolder> &folder);
    void changeFolder(int popupIndex);
    void navigateBack();
    void navigateForward();
    void navigateToParentFolder();

    QList<std::shared_ptr<QBPDFFSNode>> selectedItems() const { return m_selectedItems; }
    QList<std::shared_ptr<QBPDFFile>> selectedFiles() const;
    FolderTrail::SelectionFlags selectionFlags() const { return m_flags; }
    // Selects the node in the shown view.
    void selectNode(const QBPDFFSNode *node);

    // The commands, as the tool bar and the menu run them.
    void openAddFilesPanel();
    // Adds the files; names those not added in a message.
    void addFilesAtPaths(const QStringList &paths);
    void addNewFolder();
    void removeSelection();
    void renameSelectedFolder();
    void extractAs();
    void extractTo();
    void openAsNew();
    void togglePreview();
    // The window's own menu, after the application's.
    void addMenusTo(QMenuBar *bar);

Q_SIGNALS:
    // Closing was cancelled (the user kept a changed portfolio open).
    void closeCancelled();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Return in the icons renames the selected folder.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeActions();
    void makeViews();
    void makeToolBar();
    // The folder `m_trail` has current shown in every view, and the pop-up as the trail is.
    void showCurrentFolder();
    void rebuildPopup();
    void refreshAfterChange();
    void selectionChanged(QAbstractItemView *view);
    void updateActions();
    void itemDoubleClicked(const QModelIndex &index);
    void folderAdded(const std::shared_ptr<QBPDFFolder> &folder);
    void updateTitle();
    QString rootTitle() const;
    void rememberFolder(const QString &folder);
    void showAlert(const QString &message, const QString &informativeText);
    // The extraction panel's check box "Open extracted files".
    static QCheckBox *addAutoOpenBox(QFileDialog &panel);

    std::shared_ptr<RZPDFDocument> m_document;
    RZPDFBackgroundPageRenderer &m_renderer;
    QBPreferencesManager &m_preferences;
    PortfolioCommands *m_commands;
    PortfolioModel *m_model;
    DocumentFileCommands *m_fileCommands;
    FolderTrail m_trail;
    Actions m_actions{};
    QStackedWidget *m_stack = nullptr;
    QListView *m_iconView = nullptr;
    QTreeView *m_listView = nullptr;
    QColumnView *m_columnView = nullptr;
    QComboBox *m_foldersPopup = nullptr;
    QPointer<PortfolioPreview> m_preview;
    int m_viewMode = icons;
    QList<std::shared_ptr<QBPDFFSNode>> m_selectedItems;
    FolderTrail::SelectionFlags m_flags;
    std::function<void(const std::shared_ptr<RZPDFDocument> &)> m_showDocument;
    std::function<void(const QString &)> m_openFile;
    bool m_closeAnswered = false;
};
