#include "services/find/FindResultsModel.h"

#include "model/document/RZPDFDocument.h"

#include <QHash>

#include <algorithm>

FindResultsModel::FindResultsModel(QObject *parent) : QAbstractTableModel(parent) { }

int FindResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

int FindResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FindResultsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const FindResult &result = m_results[size_t(index.row())];
    if (index.column() == textColumn)
        return result.context;
    const bool samePageAsAbove = index.row() > 0 && m_results[size_t(index.row() - 1)].pageIndex == result.pageIndex;
    return samePageAsAbove ? QString() : QString::number(result.pageIndex + 1);
}

QVariant FindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section == pageColumn)
        return tr("Page");
    if (!m_hasSearchString)
        return QString();
    return rowCount() == 1 ? tr("1 match") : tr("%1 matches").arg(rowCount());
}

void FindResultsModel::setHasSearchString(bool has)
{
    m_hasSearchString = has;
    Q_EMIT headerDataChanged(Qt::Horizontal, textColumn, textColumn);
}

void FindResultsModel::clear()
{
    beginResetModel();
    m_results.clear();
    endResetModel();
}

void FindResultsModel::append(const std::vector<FindResult> &results, const RZPDFDocument &document)
{
    std::vector<FindResult> kept;
    std::copy_if(results.begin(), results.end(), std::back_inserter(kept),
                 [&document](const FindResult &result) { return pageExists(result, document); });
    if (kept.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(kept.size()) - 1);
    m_results.insert(m_results.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    endInsertRows();
    Q_EMIT headerDataChanged(Qt::Horizontal, textColumn, textColumn);
}

void FindResultsModel::removeResultsOfMissingPages(const RZPDFDocument &document)
{
    QHash<const RZPDFPage *, qint64> indexes;
    const auto pages = document.pages();
    for (qsizetype index = 0; index < pages.size(); ++index)
        indexes.insert(pages[index].get(), index);
    beginResetModel();
    std::erase_if(m_results, [&indexes](FindResult &result) {
        const auto page = result.page.lock();
        const auto found = indexes.constFind(page.get());
        if (!page || found == indexes.cend())
            return true;
        result.pageIndex = *found;
        return false;
    });
    std::stable_sort(m_results.begin(), m_results.end(), [](const FindResult &a, const FindResult &b) {
        return a.pageIndex < b.pageIndex;
    });
    endResetModel();
    Q_EMIT headerDataChanged(Qt::Horizontal, textColumn, textColumn);
}

bool FindResultsModel::pageExists(const FindResult &result, const RZPDFDocument &document)
{
    const auto page = result.page.lock();
    return page && result.pageIndex < document.pageCount() && document.pageAtIndex(result.pageIndex) == page;
}

#include "moc_FindResultsModel.cpp"
