/*
 * Joins the find bar, the search controller and a results table in a tool window belonging to one
 * document window. Text from the bar goes to the search controller, whose results model feeds the
 * table; a change of current row then reaches the document through the showResult hook. Each model
 * reset drops the table's selection, so m_rowShown and m_wantedRow carry it across, saved before
 * the reset and applied in resultsArrived. Menu commands and the bar's Previous and Next meet in
 * performAltFindPanelAction, while the replace, redact and highlight buttons meet in act.
 */
#include "ui/find/RZFindWindowController.h"

#include "model/search/DocumentSearch.h"
#include "model/search/SearchActions.h"
#include "platform/QBLogging.h"
#include "platform/UserDefaults.h"
#include "services/find/FindWindowPlacement.h"
#include "services/find/RZSearchController.h"
#include "ui/find/FindBar.h"
#include "ui/find/SnippetDelegate.h"

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RZFindWindowController::RZFindWindowController(QWidget *documentWindow, Hooks hooks)
    : QWidget(documentWindow, Qt::Tool), m_documentWindow(documentWindow), m_hooks(std::move(hooks)),
      m_searchController(new RZSearchController(this)), m_bar(new FindBar(this)), m_table(new QTableView(this))
{
    Q_ASSERT_X(m_documentWindow, "RZFindWindowController", "self.documentWindowController should not be nil");
    setWindowTitle(tr("Find"));
    // The case setting must be in place before search() starts. An m_wantedRow of -1 is what
    // resultsArrived reads as a request for row 0.
    connect(m_bar, &FindBar::searchRequested, this, [this](const QString &text) {
        m_searchController->setIgnoreCase(m_bar->ignoresCase());
        m_wantedRow = -1;
        m_searchController->search(text);
    });
    connect(m_bar, &FindBar::navigate, this, &RZFindWindowController::performAltFindPanelAction);
    connect(m_bar, &FindBar::actOnSelected, this, &RZFindWindowController::apply);
    connect(m_bar, &FindBar::actOnAll, this, &RZFindWindowController::applyToAll);
    connect(m_bar, &FindBar::resultsShown, this, [this](bool shown) { setFindResultsCollapsed(!shown); });

    m_table->setModel(&m_searchController->results());
    m_table->setItemDelegateForColumn(FindResultsModel::textColumn, new SnippetDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view places thousands of them without measuring each.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Sizing the column to its contents would measure every row as results stream in.
    m_table->horizontalHeader()->resizeSection(FindResultsModel::pageColumn,
                                               m_table->fontMetrics().horizontalAdvance(u"Page 00000"_s));
    // Both user clicks and setSelectedRow end up here, so this is the one place that asks the
    // document to show a match. The hook may be unset.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &row) {
        if (row.isValid() && m_hooks.showResult)
            m_hooks.showResult(m_searchController->resultToShow(row.row()));
    });
    // The selection has to be read now, because it is gone once the reset is done. m_wantedRow is
    // overwritten only if a row was selected, so it outlasts a reset that passes through an empty
    // list.
    connect(&m_searchController->results(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_rowShown = selectedRow();
        if (m_rowShown >= 0)
            m_wantedRow = m_rowShown;
    });
    // Connected after setModel, so the table has already handled the reset by the time
    // resultsArrived selects a row; the other way round, the table would clear that selection.
    connect(&m_searchController->results(), &QAbstractItemModel::modelReset, this,
            &RZFindWindowController::resultsArrived);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_table, 1);
    resize(400, 320);
    // Every find window opens as the user last left one.
    setFindResultsCollapsed(resultsCollapsedDefault().value());
}

// Builds the accessor anew on each call; the constructor and setFindResultsCollapsed share the
// setting through the standard defaults.
UserDefaultsBacked<bool> RZFindWindowController::resultsCollapsedDefault()
{
    return {u"findResultsCollapsed"_s, false, UserDefaults::standard()};
}

// isHidden() reports the table's own state. isVisible() would also be false while the whole window
// is hidden, as it is during construction.
bool RZFindWindowController::isFindResultsCollapsed() const
{
    return m_table->isHidden();
}

// Stores the setting and brings the button in line even when the list is already in the wanted
// state; only the resizing is skipped then.
void RZFindWindowController::setFindResultsCollapsed(bool collapsed)
{
    resultsCollapsedDefault().setValue(collapsed);
    {
        // Without the blocker, setChecked would emit toggled and lead back into this method
        // through resultsShown.
        const QSignalBlocker quiet(m_bar->showResultsButton());
        m_bar->showResultsButton()->setChecked(!collapsed);
    }
    if (collapsed == isFindResultsCollapsed())
        return;
    // The window grows and shrinks by the list, giving back the height it had.
    if (collapsed)
        m_expandedHeight = height();
    m_table->setHidden(collapsed);
    // Forces the layout to take in the hidden or shown table first, so that minimumSizeHint()
    // below is up to date.
    layout()->activate();
    // A window 320 high that collapses remembers 320 and drops to its minimum hint; expanding
    // brings back 320, or the minimum hint if that is larger. A window that opens collapsed has
    // recorded the constructor's 320 the same way.
    resize(width(), collapsed ? minimumSizeHint().height() : std::max(m_expandedHeight, minimumSizeHint().height()));
}

RZFindWindowController::~RZFindWindowController()
{
    // The search controller goes with the widget's children, after this class's own part: the
    // reset its results make as they go must not reach this object.
    disconnect(&m_searchController->results(), nullptr, this, nullptr);
    // The selection handler uses m_hooks, a member that is destroyed before the child table, so it
    // must not run while the table is torn down.
    disconnect(m_table->selectionModel(), nullptr, this, nullptr);
}

QLineEdit *RZFindWindowController::searchField() const
{
    return m_bar->searchField();
}

QComboBox *RZFindWindowController::findActionButton() const
{
    return m_bar->modeButton();
}

QLineEdit *RZFindWindowController::replacementField() const
{
    return m_bar->replacementField();
}

// The controller gets the document first, since documentSearch() is asked for afterwards and may
// be null. The connections drive the bar's busy count.
void RZFindWindowController::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    m_searchController->setDocument(document);
    m_document = document;
    if (DocumentSearch *search = m_searchController->documentSearch()) {
        connect(search, &DocumentSearch::actionStarted, m_bar, &FindBar::actionStarted);
        connect(search, &DocumentSearch::actionEnded, m_bar, &FindBar::actionEnded);
    }
}

void RZFindWindowController::apply()
{
    act(false);
}

void RZFindWindowController::applyToAll()
{
    act(true);
}

// Carries out the current mode's action on one match or on all of them, then shows at most one
// message about the outcome.
void RZFindWindowController::act(bool all)
{
    SearchActions *actions = m_searchController->actions();
    // With no row chosen yet, the one-match buttons act on the first match, as Find shows it first.
    const int row = selectedRow() >= 0 || all || m_searchController->results().rowCount() == 0 ? selectedRow() : 0;
    // With five results and no selection, a single action gets row 0; with no results the row
    // stays -1 and nothing happens. Acting on all doesn't need a row, so -1 is accepted there.
    if (!actions || (!all && row < 0))
        return;
    SearchActions::Outcome outcome;
    switch (m_bar->mode()) {
    case FindBar::replace:
        outcome = all ? actions->replaceAll(m_bar->replacementText())
                      : actions->replaceRow(row, m_bar->replacementText());
        break;
    case FindBar::redact:
        outcome = all ? actions->redactAll(m_bar->redactionMode()) : actions->redactRow(row, m_bar->redactionMode());
        break;
    case FindBar::highlight: {
        const MarkupChoice choice = m_bar->highlightChoice();
        const SearchActions::Highlight highlight{choice.kind, choice.color};
        outcome = all ? actions->highlightAll(highlight) : actions->highlightRow(row, highlight);
        break;
    }
    // Find mode has no action to carry out.
    default:
        return;
    }
    const DocumentSearch *search = m_searchController->documentSearch();
    const bool edits = search && (m_bar->mode() == FindBar::replace || m_bar->mode() == FindBar::redact);
    // Only replace and redact ask for this message; for highlight it stays empty and the later
    // branches decide.
    const auto left = edits ? SearchActions::leftMessage(outcome, search->searchText(), m_bar->mode() == FindBar::redact)
                            : std::nullopt;
    // The order sets the priority. A refusal is shown here only if nothing was changed, then comes
    // the message about text left behind, and the plain count comes last and only for an action on
    // all matches.
    if (outcome.refusal && outcome.acted == 0)
        QMessageBox::warning(this, windowTitle(), *outcome.refusal);
    else if (left)
        // A match left readable is not redacted: the user is told which, not shown a success.
        QMessageBox::warning(this, windowTitle(), *left);
    else if (all && outcome.left > 0)
        QMessageBox::information(this, windowTitle(),
                                 tr("%n match(es) could not be changed: they no longer match, lie in page objects, or "
                                    "their text could not be taken out of the page content.",
                                    nullptr, int(outcome.left)));
}

// Takes effect once per window, so hiding and showing it again keeps the place and size the user
// gave it.
void RZFindWindowController::placeWindow()
{
    if (m_windowCreated)
        return;
    const QRect documentFrame = m_documentWindow->frameGeometry();
    const QScreen *screen = m_documentWindow->screen();
    // Falls back to the document window's own frame when no screen is known.
    const QRectF available = screen ? QRectF(screen->availableGeometry()) : QRectF(documentFrame);
    const QSize findFrame = frameGeometry().size();
    const QRectF placed = FindWindowPlacement::frame(documentFrame, available, findFrame, height());
    move(placed.topLeft().toPoint());
    // The placement works with the outer frame while resize() takes the inner size, so the
    // difference is subtracted. With a frame of 350, an inner height of 320 and a placed height of
    // 300, the window becomes 320 - (350 - 300) = 270 high.
    resize(width(), height() - (findFrame.height() - int(placed.height())));
    m_windowCreated = true;
}

void RZFindWindowController::setWindowHidden(bool hidden)
{
    if (hidden) {
        hide();
        return;
    }
    // Placed once shown, when its frame is known.
    show();
    placeWindow();
    raise();
    activateWindow();
    m_bar->searchField()->setFocus();
}

void RZFindWindowController::closeEvent(QCloseEvent *event)
{
    // The close box only hides the window: the search stays for the next time it shows.
    event->ignore();
    hide();
}

// The single entry for tagged commands from the menu actions and the bar. Next and Previous don't
// open the window, so they can step through the results while it is hidden.
void RZFindWindowController::performAltFindPanelAction(int tag)
{
    switch (tag) {
    case showFind:
    case showReplace:
    case showRedact:
    case showHighlight:
        setWindowHidden(false);
        // The tags other than showFind sit 100 above their mode, so 101 gives mode 1, which is
        // replace.
        selectFindAction(tag == showFind ? 0 : tag - 100);
        return;
    case nextResult:
        // With nothing selected selectedRow() is -1, so this moves to row 0. Past the last row
        // setSelectedRow beeps; there is no wrapping round.
        setSelectedRow(selectedRow() + 1);
        return;
    case previousResult:
        // From row 0, or with nothing selected, the target is negative and setSelectedRow beeps.
        setSelectedRow(selectedRow() - 1);
        return;
    case useSelection:
        setWindowHidden(false);
        selectFindText(findStringFromSelectedText().value_or(QString()));
        return;
    default:
        QBLogging::write(QStringLiteral("RZFindWindowController %1 with unsupported findPanelAction = %2")
                             .arg(QLatin1StringView(Q_FUNC_INFO))
                             .arg(tag));
    }
}

void RZFindWindowController::selectFindAction(int action)
{
    m_bar->setMode(action);
}

// Empty text leaves the current search as it is. Setting the text the field already holds emits no
// textChanged, so it starts no search either.
void RZFindWindowController::selectFindText(const QString &text)
{
    if (text.isEmpty())
        return;
    // The field's new text starts the search.
    m_bar->searchField()->setText(text);
}

// Returns -1 for no selection, a value that act, resultsArrived and the stepping commands rely on.
// Single selection means there is at most one row.
int RZFindWindowController::selectedRow() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Accepts 0 to rowCount() - 1 and beeps for anything else without touching the selection. Making
// the row current triggers currentRowChanged, which shows the match in the document.
bool RZFindWindowController::setSelectedRow(int row)
{
    if (row < 0 || row >= m_searchController->results().rowCount()) {
        QApplication::beep();
        return false;
    }
    const QModelIndex index = m_searchController->results().index(row, 0);
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
    return true;
}

// Takes the selection of the search field if that has the focus in the active window, and
// otherwise asks the hook for the page's selection. The result is empty if there is no hook, and a
// missing or empty string beeps.
std::optional<QString> RZFindWindowController::findStringFromSelectedText() const
{
    std::optional<QString> string;
    if (isActiveWindow() && searchField()->hasFocus())
        string = searchField()->selectedText();
    else if (m_hooks.selectedPageText)
        string = m_hooks.selectedPageText();
    if (string) {
        // Cuts the text at the first control character or line or paragraph separator, so "foo", a
        // line break and "bar" give "foo". If none is found the iterator is the end, and
        // truncating there changes nothing.
        const auto control = std::find_if(string->begin(), string->end(),
                                          [](QChar c) { return c.category() == QChar::Other_Control
                                                               || c == QChar::LineSeparator
                                                               || c == QChar::ParagraphSeparator; });
        string->truncate(control - string->begin());
    }
    if (!string || string->isEmpty())
        QApplication::beep();
    return string;
}

void RZFindWindowController::resultsArrived()
{
    // A new search shows its first match as it arrives; the results told again (more pages
    // done, a search after an edit) keep the row chosen, shown again only when it went away.
    const int count = m_searchController->results().rowCount();
    // m_wantedRow is left alone here, so the row can still be restored when matches arrive later.
    if (count == 0)
        return;
    // The wanted row is limited to the last one: if row 4 of five was chosen and one match goes
    // away, row 3 is taken. That differs from m_rowShown, so the new match is shown in the
    // document.
    const int row = m_wantedRow < 0 ? 0 : std::min(m_wantedRow, count - 1);
    if (row != m_rowShown) {
        setSelectedRow(row);
        return;
    }
    // The same row is selected again with signals blocked, so that showResult doesn't move the
    // document each time results are refreshed.
    const QSignalBlocker quiet(m_table->selectionModel());
    m_table->selectionModel()->setCurrentIndex(m_searchController->results().index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The blocked signals also kept the table from noticing the selection, so it is repainted by
    // hand.
    m_table->viewport()->update();
}
