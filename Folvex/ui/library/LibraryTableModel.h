#pragma once

#include <QAbstractTableModel>

class LibraryPanelModel;

// The library panel's table over one category: a picture per cell, asked for only when the
// view draws the cell, so a long library loads just the rows in sight. Main thread.
class LibraryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    LibraryTableModel(LibraryPanelModel &panel, QObject *parent = nullptr);

    void show(int category, int family, double pixelRatio);
    int category() const { return m_category; }
    int family() const { return m_family; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    LibraryPanelModel &m_panel;
    int m_category = 0;
    int m_family = 3;
    double m_pixelRatio = 1;
};
