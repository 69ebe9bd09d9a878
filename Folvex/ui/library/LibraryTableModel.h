#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <optional>
#include <utility>

class LibraryPanelModel;

// The library panel's table over one category: a picture per cell, asked for only when the
// view draws the cell, so a long library loads just the rows in sight. Cells with a picture
// are dragged out onto pages; the user's items and stamps are moved within it; picture and PDF
// files dropped on it are handed on to be added. Main thread.
class LibraryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Cells are dragged out carrying `token`, the panel's.
    LibraryTableModel(LibraryPanelModel &panel, QByteArray token, QObject *parent = nullptr);

    void show(int category, int family, double pixelRatio);
    int category() const { return m_category; }
    int family() const { return m_family; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    // Only this panel's own rows of the user's items and stamps move, onto another row; local
    // files are taken anywhere.
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    // Files dropped on the table, to be added as Add from File adds them.
    void filesDropped(const QStringList &paths);

private:
    // The local files `data` brings, unless it is a drag of a panel's cell.
    static QStringList droppedFiles(const QMimeData &data);
    // The row a drop of `data` moves and the row it goes to; none when it moves nothing.
    std::optional<std::pair<qsizetype, qsizetype>> moveOf(const QMimeData *data, int row, const QModelIndex &parent) const;

    LibraryPanelModel &m_panel;
    QByteArray m_token;
    int m_category = 0;
    int m_family = 3;
    double m_pixelRatio = 1;
};
