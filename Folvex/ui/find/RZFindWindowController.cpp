#include "ui/find/RZFindWindowController.h"

#include "model/commands/Redaction.h"
#include "model/commands/TextCorrection.h"
#include "model/document/RZPDFDocument.h"
#include "model/view/editing/TextMarkup.h"
#include "model/view/editing/TextSelection.h"
#include "platform/QBLogging.h"
#include "services/find/FindWindowPlacement.h"
#include "services/find/RZSearchController.h"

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
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RZFindWindowController::RZFindWindowController(QWidget *documentWindow, Hooks hooks)
    : QWidget(documentWindow, Qt::Tool), m_documentWindow(documentWindow), m_hooks(std::move(hooks)),
      m_searchController(new RZSearchController(this)), m_query(new QLineEdit(this)), m_action(new QComboBox(this)),
      m_table(new QTableView(this)), m_replacement(new QLineEdit(this))
{
    Q_ASSERT_X(m_documentWindow, "RZFindWindowController", "self.documentWindowController should not be nil");
    setWindowTitle(tr("Find"));
    m_query->setPlaceholderText(tr("Search"));
    m_query->setClearButtonEnabled(true);
    m_action->addItems({tr("Find"), tr("Replace"), tr("Redact"), tr("Highlight")});
    auto *previous = new QPushButton(tr("Previous"), this);
    auto *next = new QPushButton(tr("Next"), this);
    connect(previous, &QPushButton::clicked, this, [this] { performAltFindPanelAction(previousResult); });
    connect(next, &QPushButton::clicked, this, [this] { performAltFindPanelAction(nextResult); });
    m_replacement->setPlaceholderText(tr("Replace with"));
    auto *apply = new QPushButton(tr("Apply"), this);
    connect(apply, &QPushButton::clicked, this, &RZFindWindowController::apply);
    connect(m_query, &QLineEdit::returnPressed, this, [this] { m_searchController->search(m_query->text()); });

    m_table->setModel(&m_searchController->results());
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
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &row) {
        if (row.isValid() && m_hooks.showResult)
            m_hooks.showResult(m_searchController->results().result(row.row()));
    });
    connect(&m_searchController->results(), &QAbstractItemModel::rowsInserted, this,
            &RZFindWindowController::resultsArrived);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_action);
    bar->addWidget(m_query, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    auto *applyBar = new QHBoxLayout;
    applyBar->addWidget(m_replacement, 1);
    applyBar->addWidget(apply);
    layout->addLayout(applyBar);
    layout->addWidget(m_table, 1);
    resize(400, 320);
}

void RZFindWindowController::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    m_searchController->setDocument(document);
    m_document = document;
}

void RZFindWindowController::apply()
{
    if (const auto refusal = applyToSelectedMatch())
        QMessageBox::warning(this, windowTitle(), *refusal);
}

std::optional<QString> RZFindWindowController::applyToSelectedMatch()
{
    const auto document = m_document.lock();
    const int row = selectedRow();
    if (!document || row < 0 || m_action->currentIndex() == 0)
        return std::nullopt;
    const FindResult match = m_searchController->results().result(row);
    switch (m_action->currentIndex()) {
    case 1:
        return TextCorrection(document).correct(match.pageIndex, match.range, m_replacement->text(),
                                                TextCorrection::Kind::replace);
    case 2: {
        const auto outcome = Redaction(document).redact({{match.pageIndex, std::nullopt, match.range}},
                                                        Redaction::Mode::block);
        const auto *refusal = std::get_if<QString>(&outcome);
        return refusal ? std::optional(*refusal) : std::nullopt;
    }
    default: {
        if (!document->permissions().canModifyAnnotations())
            return tr("This document does not allow changing its annotations.");
        TextSelection selection;
        selection.setDocument(document);
        selection.setSelectionRange(match.range, int(match.pageIndex));
        TextMarkup::markSelection(document->undoManager(), selection, *document, TextMarkup::Kind::highlight,
                                  QBPDFColor::yellowColor());
        return std::nullopt;
    }
    }
}

void RZFindWindowController::placeWindow()
{
    if (m_windowCreated)
        return;
    const QRect documentFrame = m_documentWindow->frameGeometry();
    const QScreen *screen = m_documentWindow->screen();
    const QRectF available = screen ? QRectF(screen->availableGeometry()) : QRectF(documentFrame);
    const QSize findFrame = frameGeometry().size();
    const QRectF placed = FindWindowPlacement::frame(documentFrame, available, findFrame, height());
    move(placed.topLeft().toPoint());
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
    m_query->setFocus();
}

void RZFindWindowController::closeEvent(QCloseEvent *event)
{
    // The close box only hides the window: the search stays for the next time it shows.
    event->ignore();
    hide();
}

void RZFindWindowController::performAltFindPanelAction(int tag)
{
    switch (tag) {
    case showFind:
    case showReplace:
    case showRedact:
    case showHighlight:
        setWindowHidden(false);
        selectFindAction(tag == showFind ? 0 : tag - 100);
        return;
    case nextResult:
        setSelectedRow(selectedRow() + 1);
        return;
    case previousResult:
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
    m_action->setCurrentIndex(action);
}

void RZFindWindowController::selectFindText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_query->setText(text);
    m_searchController->search(text);
}

int RZFindWindowController::selectedRow() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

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

std::optional<QString> RZFindWindowController::findStringFromSelectedText() const
{
    std::optional<QString> string;
    if (isActiveWindow() && m_query->hasFocus())
        string = m_query->selectedText();
    else if (m_hooks.selectedPageText)
        string = m_hooks.selectedPageText();
    if (string) {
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
    // The first match of a new search shows at once; later arrivals keep the row chosen.
    if (selectedRow() < 0 && m_searchController->results().rowCount() > 0)
        setSelectedRow(0);
}
