/*
 * A tree view for outlines that relays model changes and the opening or closing of a row as
 * visibleRowsChanged, works on whole selected branches, and marks chosen outlines at the left
 * edge. The selection methods build on selectedRows(), which gives the rows from top to bottom.
 * Items and marks need an OutlineModel; with another model there are none.
 */
#include "ui/sidebar/RZBookmarksOutlineView.h"

#include "model/sidebar/OutlineModel.h"

#include <QEvent>
#include <QPainter>

RZBookmarksOutlineView::RZBookmarksOutlineView(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(false);
    setWordWrap(true);
    setUniformRowHeights(false);
    for (auto signal : {&QTreeView::expanded, &QTreeView::collapsed})
        connect(this, signal, this, &RZBookmarksOutlineView::visibleRowsChanged);
}

void RZBookmarksOutlineView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    if (!model)
        return;
    // The model's signals carry different arguments; this drops them.
    const auto changed = [this] { Q_EMIT visibleRowsChanged(); };
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    Q_EMIT visibleRowsChanged();
}

void RZBookmarksOutlineView::setOutlinesToHighlight(const QList<std::shared_ptr<QBPDFOutline>> &items)
{
    // The lists are compared by pointer, so an unchanged set costs no repaint.
    if (items == m_outlinesToHighlight)
        return;
    m_outlinesToHighlight = items;
    viewport()->update();
}

QModelIndexList RZBookmarksOutlineView::selectedRows() const
{
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // The selection's own order is not the order on screen. Rows with tops at 40, 0 and 20 come
    // out as 0, 20, 40.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex &a, const QModelIndex &b) {
        return visualRect(a).top() < visualRect(b).top();
    });
    return rows;
}

QList<std::shared_ptr<QBPDFOutline>> RZBookmarksOutlineView::selectedItems() const
{
    QList<std::shared_ptr<QBPDFOutline>> items;
    const auto *outline = qobject_cast<const OutlineModel *>(model());
    for (const QModelIndex &row : selectedRows())
        if (outline)
            items.append(outline->itemAt(row));
    return items;
}

void RZBookmarksOutlineView::expandSelectedItems()
{
    const QSignalBlocker quiet(this);
    for (const QModelIndex &row : selectedRows())
        expandRecursively(row);
    Q_EMIT visibleRowsChanged();
}

void RZBookmarksOutlineView::collapseSelectedItems()
{
    const QSignalBlocker quiet(this);
    for (const QModelIndex &row : selectedRows()) {
        // Descendants are collapsed too, so reopening the row shows only its direct children. For
        // a row with children A and B, where A holds A1, the order is row, B, A, A1.
        std::vector<QModelIndex> pending{row};
        while (!pending.empty()) {
            const QModelIndex index = pending.back();
            pending.pop_back();
            collapse(index);
            for (int child = 0; child < model()->rowCount(index); ++child)
                pending.push_back(model()->index(child, 0, index));
        }
    }
    Q_EMIT visibleRowsChanged();
}

bool RZBookmarksOutlineView::canExpandSelectedItems() const
{
    const auto rows = selectedRows();
    // One closed row with children is enough; rows without children never count. A mixed selection
    // can be both expandable and collapsible.
    return std::any_of(rows.begin(), rows.end(),
                       [this](const QModelIndex &row) { return model()->hasChildren(row) && !isExpanded(row); });
}

bool RZBookmarksOutlineView::canCollapseSelectedItems() const
{
    const auto rows = selectedRows();
    return std::any_of(rows.begin(), rows.end(),
                       [this](const QModelIndex &row) { return model()->hasChildren(row) && isExpanded(row); });
}

void RZBookmarksOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row is drawn first, or it would cover the mark.
    QTreeView::drawRow(painter, option, index);
    const auto *outline = qobject_cast<const OutlineModel *>(model());
    if (!outline || !m_outlinesToHighlight.contains(outline->itemAt(index)))
        return;
    // The colour depends on whether the window is active, which is why changeEvent() repaints when
    // that changes.
    const QColor mark = isActiveWindow() ? QColor::fromRgbF(0.482f, 0.757f, 0.94f) : QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    painter->fillRect(QRect(option.rect.left(), option.rect.top(), kMarkWidth, option.rect.height()), mark);
}

void RZBookmarksOutlineView::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        viewport()->update();
}
