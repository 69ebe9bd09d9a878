/*
 * Shows the portfolio's folder tree to Qt views as rows with name, size and date columns. Each
 * index carries a bare pointer to its node, and rows and parents are worked out from the tree on
 * every call; only the root is kept. Indexes are therefore good only while the tree stays as it
 * is, and reload() has to follow a change to it. The model never edits the tree: a typed name goes
 * out through the rename callback.
 */
#include "model/portfolio/PortfolioModel.h"

#include "model/document/RZPDFDocument.h"
#include "platform/ByteCountText.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFCollection.h>
#include <QBPDFKit/files/QBPDFFolder.h>

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The row of `node` among its folder's children; -1 when it is not there.
int rowInParent(const QBPDFFSNode &node)
{
    // The root and a node taken out of its folder have no parent, hence no row.
    const auto folder = node.parentFolder();
    if (!folder)
        return -1;
    const auto &children = folder->childItems();
    // Compares addresses, so the row found is that of this very node; the cost grows with the
    // number of siblings.
    for (qsizetype row = 0; row < children.size(); ++row)
        if (children[row].get() == &node)
            return int(row);
    return -1;
}

} // namespace

PortfolioModel::PortfolioModel(std::shared_ptr<RZPDFDocument> document, QObject *parent)
    : QAbstractItemModel(parent), m_document(std::move(document))
{
    reload();
}

void PortfolioModel::reload()
{
    // The root is swapped inside the reset, which makes views drop their indexes and the node
    // pointers in them.
    beginResetModel();
    const auto pdf = m_document ? m_document->pdfDocument() : nullptr;
    const auto collection = pdf ? pdf->collection() : nullptr;
    m_root = collection ? collection->rootFolder() : nullptr;
    endResetModel();
}

QBPDFFSNode *PortfolioModel::nodeOfIndex(const QModelIndex &index) const
{
    // An invalid index stands for the root, so the result is null only when there is no portfolio
    // tree.
    return index.isValid() ? static_cast<QBPDFFSNode *>(index.internalPointer()) : m_root.get();
}

std::shared_ptr<QBPDFFSNode> PortfolioModel::sharedNode(const QModelIndex &index) const
{
    QBPDFFSNode *node = nodeOfIndex(index);
    // Gives the caller a share in the node, which then outlives a reload.
    return node ? node->shared_from_this() : nullptr;
}

QModelIndex PortfolioModel::indexOfNode(const QBPDFFSNode *node) const
{
    if (!node || node == m_root.get())
        return {};
    const int row = rowInParent(*node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<QBPDFFSNode *>(node));
}

QModelIndex PortfolioModel::index(int row, int column, const QModelIndex &parent) const
{
    const QBPDFFSNode *folder = nodeOfIndex(parent);
    if (!folder || row < 0 || row >= folder->childItems().size() || column < 0 || column >= kColumnCount)
        return {};
    return createIndex(row, column, folder->childItems()[row].get());
}

QModelIndex PortfolioModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // A node directly under the root gets an invalid parent index, which is how Qt marks a
    // top-level row.
    const auto folder = nodeOfIndex(child)->parentFolder();
    return indexOfNode(folder.get());
}

int PortfolioModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only the first column has children; otherwise each folder's contents
    // would appear once per column.
    if (parent.column() > 0)
        return 0;
    const QBPDFFSNode *node = nodeOfIndex(parent);
    return node ? int(node->childItems().size()) : 0;
}

int PortfolioModel::columnCount(const QModelIndex &) const
{
    return kColumnCount;
}

bool PortfolioModel::hasChildren(const QModelIndex &parent) const
{
    // A folder may be entered though it is empty; a file never.
    const QBPDFFSNode *node = nodeOfIndex(parent);
    // The invalid index of the root has column -1, hence "<= 0" and not "== 0".
    return node && node->isFolder() && parent.column() <= 0;
}

QVariant PortfolioModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QBPDFFSNode &node = *nodeOfIndex(index);
    // Without an icon callback this falls through to the role check and yields no decoration.
    if (role == Qt::DecorationRole && index.column() == name && m_icons)
        return m_icons(node);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case name:
        return node.name().isEmpty() ? u"NO NAME"_s : node.name();
    case size:
        return node.isFile() ? ByteCountText::humanReadableBase10(node.size()) : u"--"_s;
    case modified:
        return node.modificationDate().isValid()
                   ? QLocale().toString(node.modificationDate().toLocalTime(), QLocale::ShortFormat)
                   : u"--"_s;
    default:
        return {};
    }
}

bool PortfolioModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index stops here too, as its column is -1, so the node fetched next is not null.
    if (role != Qt::EditRole || index.column() != name || !m_rename)
        return false;
    const auto folder = sharedNode(index)->asFolder();
    if (!folder)
        return false;
    // The model stores no name itself: data() reads the node again, so the text shown is whatever
    // the callback made of the input.
    m_rename(folder, value.toString());
    return true;
}

Qt::ItemFlags PortfolioModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Files keep the names they came with; only folders are renamed.
    if (index.column() == name && nodeOfIndex(index)->isFolder())
        flags |= Qt::ItemIsEditable;
    if (nodeOfIndex(index)->isFile())
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QVariant PortfolioModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // A new column needs a case here and in data(), besides a larger kColumnCount.
    switch (section) {
    case name:
        return tr("Name");
    case size:
        return tr("Size");
    case modified:
        return tr("Modified");
    default:
        return {};
    }
}

#include "moc_PortfolioModel.cpp"
