#pragma once

#include <QAbstractTableModel>
#include <QByteArray>

class LibraryPanelModel;

// The library panel's table over one category: a picture per cell, asked for only when the
// view draws the cell, so a long library loads just the rows in sight. Cells with a picture
// are dragged out onto pages. Main thread.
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
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    LibraryPanelModel &m_panel;
    QByteArray m_token;
    int m_category = 0;
    int m_family = 3;
    double m_pixelRatio = 1;
};
