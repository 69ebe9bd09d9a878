#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class LibraryPanelModel;
class LibraryStore;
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
// user's items and own stamps. It never takes the keyboard from the document. The category,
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
    void addSelection();
    void removeSelectedRow();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setUp();
    void reload();
    int family() const;
    void selectionChanged(RZPDFDocDisplay *view, const QList<std::shared_ptr<RZPDFImprint>> &selection);
    void documentClosed(RZPDFDocDisplay *view);
    void updateButtons();
    void showProblem(const QString &message);
    void saveFrame() const;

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
    QPushButton *m_remove;
    QLabel *m_problem;
};
