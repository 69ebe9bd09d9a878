#pragma once

#include <QList>
#include <QTreeView>
#include <memory>

class QBPDFOutline;

// The bookmarks pane's tree: marks the rows whose outline items are on screen with a bar at
// their left (blue while the window is active, light grey otherwise) and says when its visible
// rows change, so that the pane can work out the marks again.
class RZBookmarksOutlineView : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int kMarkWidth = 5;

    explicit RZBookmarksOutlineView(QWidget *parent = nullptr);

    const QList<std::shared_ptr<QBPDFOutline>> &outlinesToHighlight() const { return m_outlinesToHighlight; }
    void setOutlinesToHighlight(const QList<std::shared_ptr<QBPDFOutline>> &items);
    // The outline items of the selected rows, in row order.
    QList<std::shared_ptr<QBPDFOutline>> selectedItems() const;
    void expandSelectedItems();
    void collapseSelectedItems();
    bool canExpandSelectedItems() const;
    bool canCollapseSelectedItems() const;
    void setModel(QAbstractItemModel *model) override;

Q_SIGNALS:
    // Rows appeared, went or were expanded or collapsed.
    void visibleRowsChanged();

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void changeEvent(QEvent *event) override;

private:
    QModelIndexList selectedRows() const;

    QList<std::shared_ptr<QBPDFOutline>> m_outlinesToHighlight;
};
