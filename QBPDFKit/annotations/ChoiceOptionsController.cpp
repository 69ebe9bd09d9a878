/*
 * An editable table model over a list of choice options, one row each, with the name in one column
 * and the value in the other. Beside the options it holds an optional selection of row indexes,
 * sorted and without repeats. Inserting and removing rows shifts those indexes, so that they go on
 * meaning the same options.
 */
#include <QBPDFKit/annotations/ChoiceOptionsController.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qbpdf {

ChoiceOptionsController::ChoiceOptionsController(const QList<ChoiceOption> &options) : m_options(options) {}

void ChoiceOptionsController::setOptions(const QList<ChoiceOption> &options)
{
    beginResetModel();
    m_options = options;
    endResetModel();
}

void ChoiceOptionsController::setSelectionIndexes(const QList<qsizetype> &indexes)
{
    QList<qsizetype> sorted = indexes;
    // Sorted first because std::unique drops only neighbours that are equal: 3, 1, 3 becomes 1, 3.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    m_selection = sorted;
}

int ChoiceOptionsController::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a cell used as parent has no rows or columns.
    return parent.isValid() ? 0 : int(m_options.size());
}

int ChoiceOptionsController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ChoiceOptionsController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_options.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const ChoiceOption &option = m_options.at(index.row());
    return index.column() == NameColumn ? option.name : option.value;
}

bool ChoiceOptionsController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_options.size() || role != Qt::EditRole)
        return false;
    ChoiceOption &option = m_options[index.row()];
    (index.column() == NameColumn ? option.name : option.value) = value.toString();
    // data() answers both roles with the same text, so both are reported as changed.
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ChoiceOptionsController::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant ChoiceOptionsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? u"name"_s : u"value"_s;
}

bool ChoiceOptionsController::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the size is allowed and appends.
    if (parent.isValid() || row < 0 || row > m_options.size() || count <= 0)
        return false;
    // The last row is inclusive: 3 rows inserted at 2 are announced as 2 to 4.
    beginInsertRows(parent, row, row + count - 1);
    m_options.insert(row, count, ChoiceOption());
    // The new rows go in front of `row`, so an index equal to it moves too: 2 rows inserted at 1
    // turn 0, 1, 3 into 0, 3, 5. This happens before endInsertRows(), so whoever reacts to its
    // signal finds options and selection in step.
    if (m_selection)
        for (qsizetype &selected : *m_selection)
            selected += selected >= row ? count : 0;
    endInsertRows();
    return true;
}

bool ChoiceOptionsController::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_options.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_options.remove(row, count);
    // Indexes of removed rows are dropped and later ones move up: removing 2 rows at 1 turns 0, 2,
    // 4 into 0, 2, where the last was 4. The order stays sorted.
    if (m_selection) {
        QList<qsizetype> kept;
        for (const qsizetype selected : *m_selection)
            if (selected < row || selected >= row + count)
                kept.append(selected < row ? selected : selected - count);
        m_selection = kept;
    }
    endRemoveRows();
    return true;
}

}
