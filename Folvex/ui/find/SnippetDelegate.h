#pragma once

#include <QStyledItemDelegate>

// Draws a result row's text with its match in bold (the model's match role gives where).
class SnippetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
