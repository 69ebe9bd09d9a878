/*
 * Presents a search's records as a two-column table without copying them: rows are read from the
 * search when a view asks. A change in the search resets the whole model, and result() reuses
 * data() so that a match's context is the text its row shows.
 */
#include "services/find/FindResultsModel.h"

#include "model/search/DocumentSearch.h"
#include "model/search/SnippetBuilder.h"

#include <QPoint>

FindResultsModel::FindResultsModel(QObject *parent) : QAbstractTableModel(parent) { }

// The search is not owned. Whoever owns it must set another one or null before destroying it.
void FindResultsModel::setSearch(const DocumentSearch *search)
{
    beginResetModel();
    if (m_search)
        disconnect(m_search, nullptr, this, nullptr);
    m_search = search;
    if (m_search)
        connect(m_search, &DocumentSearch::resultsChanged, this, &FindResultsModel::searchChanged);
    endResetModel();
}

void FindResultsModel::searchChanged()
{
    beginResetModel();
    endResetModel();
    // The header text holds the match count, so it changes along with the rows.
    Q_EMIT headerDataChanged(Qt::Horizontal, textColumn, textColumn);
}

int FindResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_search ? 0 : int(m_search->count());
}

int FindResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FindResultsModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != matchRole) || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const SearchRecord &record = *m_search->record(index.row());
    if (index.column() == textColumn) {
        // Made for the rows shown only: scrolling asks again, and it is cheap.
        const auto snippet = SnippetBuilder::build(*record.text, record.location, m_search->searchText().size());
        if (role == matchRole)
            return QPoint(int(snippet.matchStart), int(snippet.matchLength));
        QString text = snippet.text;
        // One line per row, whatever breaks the text held.
        for (QChar &c : text) {
            // Replaced one for one, so the start and length given for matchRole still fit the
            // displayed text.
            if (c.isSpace())
                c = u' ';
        }
        return text;
    }
    if (role != Qt::DisplayRole)
        return {};
    // Matches with record pages 4, 4 and 6 show "5", an empty cell and "7".
    const bool samePageAsAbove = index.row() > 0 && m_search->record(index.row() - 1)->page == record.page;
    return samePageAsAbove ? QString() : QString::number(record.page + 1);
}

QVariant FindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section == pageColumn)
        return tr("Page");
    if (!m_search || m_search->searchText().isEmpty())
        return QString();
    return rowCount() == 1 ? tr("1 match") : tr("%1 matches").arg(rowCount());
}

// The range's length is that of the search string, counted from the record's location.
FindResult FindResultsModel::result(int row) const
{
    const SearchRecord *record = m_search ? m_search->record(row) : nullptr;
    if (!record)
        return {};
    const qsizetype length = m_search->searchText().size();
    return {record->page, {record->location, length}, data(index(row, textColumn)).toString(), record->imprint};
}

#include "moc_FindResultsModel.cpp"
