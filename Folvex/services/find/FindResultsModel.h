#pragma once

#include "services/find/FindResult.h"

#include <QAbstractTableModel>
#include <vector>

class RZPDFDocument;

// The find window's result list: the page number of each match (empty when the match above is on
// the same page) and the text around it. The text column's header counts the matches while
// there is a search string. Main thread.
class FindResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { pageColumn, textColumn };

    explicit FindResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const FindResult &result(int row) const { return m_results[size_t(row)]; }
    void setHasSearchString(bool has);
    void clear();
    // Adds the matches whose page is still where the search found it, and drops the others.
    void append(const std::vector<FindResult> &results, const RZPDFDocument &document);
    // Renumbers the rows by where their pages are now and drops those whose page has left the
    // document (a page change came in).
    void removeResultsOfMissingPages(const RZPDFDocument &document);

private:
    static bool pageExists(const FindResult &result, const RZPDFDocument &document);

    std::vector<FindResult> m_results;
    bool m_hasSearchString = false;
};
