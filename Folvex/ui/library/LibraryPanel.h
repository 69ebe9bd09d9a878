#pragma once

#include "ui/library/LibraryPreviewWindow.h"
#include "ui/library/StampEditorDialog.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class LibraryPanelModel;
class QAction;
class LibraryStore;
class ObjectEditCommands;
class LibraryTableModel;
class QButtonGroup;
class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;
class QToolButton;
class RZPDFDocDisplay;
class RZPDFImprint;

class StampStore;

// The application's one floating Library panel: a bar of the four categories over a table of
// their cells. A double click or Insert places the cell on the page shown in the page view that
// last reported a selection; Add puts that selection into the library, Remove takes out the
// user's items and own stamps; picture and PDF files come in by Add from File or a drop on the
// table. A cell's context menu shows it larger in a preview window. It never takes the keyboard from the document. The category,
// the row size and the frame persist in the settings. Main thread.
class LibraryPanel : public QWidget
{
    Q_OBJECT
public:
    static inline const QString frameKey = QStringLiteral("libraryPaletteRect");

    explicit LibraryPanel(QWidget *parent = nullptr);
    ~LibraryPanel() override;

    int category() const;
    // A category outside 0 to 3 shows the first.
    void setCategory(int category);
    void setIsVisible(bool visible);
    LibraryPanelModel &model() const { return *m_model; }
    QTableView &table() const { return *m_table; }
    // Places the cell on the followed view's page; false when nothing was placed.
    bool insertCell(int row, int column);
    // The panel whose cells carry `token` when dragged; none when it is gone or never was.
    static LibraryPanel *panelForToken(const QByteArray &token);
    QByteArray token() const { return m_token; }
    // Copies of a dragged cell's objects, as LibraryPanelModel::cellObjects gives them.
    QList<std::shared_ptr<RZPDFImprint>> cellObjects(int category, qsizetype row, int column, int family);
    // Places a dragged cell with `commands`, as one step: none when placed, else why not.
    std::optional<QString> placeDragged(ObjectEditCommands &commands, int category, qsizetype row, int column,
                                        int family);
    void addSelection();
    // Asks for picture or PDF files and adds them.
    void addFromFile();
    // Adds each file as a new item; the files left out are listed in one message.
    void addFiles(const QStringList &paths);
    // Shows the cell in the preview window, or closes the window when it is open.
    void togglePreview(int row, int column);
    // The panel a page view's Quick Look key previews from when its selection holds no file
    // attachment: the one on screen with a cell chosen; none otherwise.
    static LibraryPanel *quickLookPanel();
    // togglePreview for the chosen cell.
    void toggleChosenPreview();
    LibraryPreviewWindow *previewWindow() const { return m_preview; }
    void removeSelectedRow();
    // Opens the stamp editor; its OK stores the stamp and shows the user's stamps.
    void newStamp();
    // The editor while it is open.
    StampEditorDialog *stampEditor() const { return m_stampEditor; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setUp();
    void reload();
    int family() const;
    void selectionChanged(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection);
    void documentClosed(RZPDFDocDisplay *view);
    void updateButtons();
    void showProblem(const QString &message);
    void showAddedItems();
    void showCellMenu(const QPoint &at);
    void saveFrame() const;

    QByteArray m_token;
    bool m_setUp = false;
    bool m_stampsLoaded = false;
    std::unique_ptr<LibraryStore> m_library;
    std::unique_ptr<StampStore> m_stamps;
    std::unique_ptr<LibraryPanelModel> m_model;
    LibraryTableModel *m_tableModel = nullptr;
    QPointer<RZPDFDocDisplay> m_followed;
    QList<std::shared_ptr<RZPDFImprint>> m_selection;
    QButtonGroup *m_categories;
    QTableView *m_table;
    QComboBox *m_family;
    QToolButton *m_largeRows;
    QPushButton *m_insert;
    QPushButton *m_add;
    QAction *m_addSelection;
    QPushButton *m_remove;
    QPushButton *m_newStamp;
    QPointer<StampEditorDialog> m_stampEditor;
    QLabel *m_problem;
    QPointer<LibraryPreviewWindow> m_preview;
};
