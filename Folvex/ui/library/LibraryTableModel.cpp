#include "ui/library/LibraryTableModel.h"

#include "model/library/LibraryDragCodec.h"
#include "model/library/LibraryPanelModel.h"

#include <QMimeData>
#include <QIcon>
#include <QPixmap>
#include <QUrl>

LibraryTableModel::LibraryTableModel(LibraryPanelModel &panel, QByteArray token, QObject *parent)
    : QAbstractTableModel(parent), m_panel(panel), m_token(std::move(token))
{
}

void LibraryTableModel::show(int category, int family, double pixelRatio)
{
    beginResetModel();
    m_category = category;
    m_family = family;
    m_pixelRatio = pixelRatio;
    endResetModel();
}

int LibraryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_panel.rowCount(m_category, m_family));
}

int LibraryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : LibraryPanelModel::layout(m_category, false).columns;
}

QVariant LibraryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::ToolTipRole) {
        const QString tip = m_panel.toolTip(m_category, index.row());
        return tip.isEmpty() ? QVariant() : tip;
    }
    if (role != Qt::DecorationRole)
        return {};
    QImage image = m_panel.picture(m_category, index.row(), index.column(), m_family, m_pixelRatio);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(m_pixelRatio);
    // An icon, not a pixmap: the view scales it down to its row instead of cutting it off.
    return QIcon(QPixmap::fromImage(image));
}

Qt::ItemFlags LibraryTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // An empty proofreader cell has nothing to drag.
    if (index.isValid() && m_panel.hasCell(m_category, index.row(), index.column(), m_family))
        flags |= Qt::ItemIsDragEnabled;
    // Files drop anywhere; only the user's own rows take each other's place, which
    // canDropMimeData decides.
    return flags | Qt::ItemIsDropEnabled;
}

QStringList LibraryTableModel::mimeTypes() const
{
    return {LibraryDragCodec::typeFor(m_category), LibraryDragCodec::markerType, QStringLiteral("text/uri-list")};
}

QMimeData *LibraryTableModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    const QModelIndex &cell = indexes.first();
    return LibraryDragCodec::mimeData({m_token, m_category, cell.row(), cell.column(), m_family}).release();
}

std::optional<std::pair<qsizetype, qsizetype>> LibraryTableModel::moveOf(const QMimeData *data, int row,
                                                                          const QModelIndex &parent) const
{
    const auto cell = data ? LibraryDragCodec::decode(*data) : std::nullopt;
    if (!cell || cell->token != m_token || cell->category != m_category || cell->family != m_family
        || !LibraryPanelModel::removable(m_category, m_family))
        return std::nullopt;
    // Dropped on a row it takes that row's place; between rows, the place before `row`.
    const qsizetype rows = rowCount();
    qsizetype to = parent.isValid() ? parent.row() : (row < 0 ? rows - 1 : row);
    if (!parent.isValid() && row > cell->row)
        --to;
    if (cell->row < 0 || cell->row >= rows || to < 0 || to >= rows || to == cell->row)
        return std::nullopt;
    return std::pair{cell->row, to};
}

// A row of the table's own moves whatever action the drag proposes: it is copied only onto pages.
bool LibraryTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                        const QModelIndex &parent) const
{
    return data && (moveOf(data, row, parent).has_value() || !droppedFiles(*data).isEmpty());
}

bool LibraryTableModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent)
{
    if (!data)
        return false;
    if (const QStringList files = droppedFiles(*data); !files.isEmpty()) {
        emit filesDropped(files);
        return true;
    }
    const auto move = moveOf(data, row, parent);
    // The stores announce the change, and the panel shows it again.
    return move && m_panel.move(m_category, move->first, move->second, m_family);
}

QStringList LibraryTableModel::droppedFiles(const QMimeData &data)
{
    QStringList paths;
    if (LibraryDragCodec::decode(data))
        return paths;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
