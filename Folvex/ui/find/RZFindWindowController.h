#pragma once

#include "platform/UserDefaultsBacked.h"
#include "services/find/FindResult.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class FindBar;
class QComboBox;
class QLineEdit;
class QTableView;
class RZPDFDocument;
class RZSearchController;

// A document window's find window: a tool window with the search field, the find action (find,
// replace, redact, highlight) and the list of matches. It is placed next to its document window
// the first time it shows; its close box only hides it, so showing it again brings back the same
// search. Choosing a row shows that match in the page view. Main thread.
class RZFindWindowController : public QWidget
{
    Q_OBJECT
public:
    // The find panel actions the menus send, by tag.
    enum Tag {
        showFind = 1,
        nextResult = 2,
        previousResult = 3,
        useSelection = 7,
        showReplace = 101,
        showRedact = 102,
        showHighlight = 103,
    };
    // What the find window asks of its document window.
    struct Hooks
    {
        // The plain text selected in the page view.
        std::function<QString()> selectedPageText;
        // Shows the match in the page view, selected.
        std::function<void(const FindResult &)> showResult;
    };

    RZFindWindowController(QWidget *documentWindow, Hooks hooks);
    ~RZFindWindowController() override;

    void setDocument(const std::shared_ptr<RZPDFDocument> &document);
    RZSearchController &searchController() const { return *m_searchController; }
    FindBar &findBar() const { return *m_bar; }
    QLineEdit *searchField() const;
    QComboBox *findActionButton() const;
    QTableView *resultsTable() const { return m_table; }
    QLineEdit *replacementField() const;

    void performAltFindPanelAction(int tag);
    // The mode's action on the selected match, or on all matches (one undo step); a refusal
    // shows in a message, once.
    void apply();
    void applyToAll();
    // Whether the result list is collapsed; the last choice is kept for every find window.
    bool isFindResultsCollapsed() const;
    void setFindResultsCollapsed(bool collapsed);
    static UserDefaultsBacked<bool> resultsCollapsedDefault();
    bool isWindowHidden() const { return !isVisible(); }
    void setWindowHidden(bool hidden);
    // The row selected in the result list, -1 when none.
    int selectedRow() const;
    // Selects the row alone and shows it; outside the list it beeps, keeps the selection and
    // answers false.
    bool setSelectedRow(int row);
    // The first line of the selected text (the search field's while it has the keyboard, else
    // the page view's); beeps and answers none or an empty string when there is nothing.
    std::optional<QString> findStringFromSelectedText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void placeWindow();
    void selectFindAction(int action);
    void selectFindText(const QString &text);
    void resultsArrived();
    // Runs the mode's action on the selected row (`all` false) or on every row.
    void act(bool all);

    QWidget *m_documentWindow;
    Hooks m_hooks;
    RZSearchController *m_searchController;
    FindBar *m_bar;
    QTableView *m_table;
    std::weak_ptr<RZPDFDocument> m_document;
    bool m_windowCreated = false;
    // The row to keep selected while results are told again, and the one shown before.
    int m_wantedRow = -1;
    int m_rowShown = -1;
    int m_expandedHeight = 320;
};
