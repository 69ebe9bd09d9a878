#pragma once

#include "services/find/FindResult.h"

#include <QAbstractTableModel>

class DocumentSearch;

// The find window's result list over a document search: the page number of each match (empty
// when the match above is on the same page) and the text around it, made when a row is shown;
// the match's place in that text is the text column's matchRole. The text column's header
// counts the matches while there is a search string. It resets whenever the search tells new
// results. Main thread.
class FindResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { pageColumn, textColumn };
    // The match's start and length in the text (a QPoint: x start, y length).
    static constexpr int matchRole = Qt::UserRole + 1;

    explicit FindResultsModel(QObject *parent = nullptr);

    void setSearch(const DocumentSearch *search);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row's match; a default one outside the rows.
    FindResult result(int row) const;

private:
    void searchChanged();

    const DocumentSearch *m_search = nullptr;
};
