/*
 * Paints a result row in two passes: the style draws the item with its text taken out, then the
 * text goes over it in three runs, before, in and after the match, the middle one in bold.
 */
#include "ui/find/SnippetDelegate.h"

#include "services/find/FindResultsModel.h"

#include <QApplication>
#include <QPainter>

void SnippetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The point packs a range: x is the match's start and y its length. With (4, 3) the text "the
    // cat sat" splits into "the ", "cat" and " sat".
    const QPoint match = index.data(FindResultsModel::matchRole).toPoint();
    item.text.clear();
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    painter->setPen(item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                            : QPalette::Text));
    QFont bold = item.font;
    bold.setBold(true);
    const QString pieces[] = {text.left(match.x()), text.mid(match.x(), match.y()), text.mid(match.x() + match.y())};
    for (int i = 0; i < 3 && rect.width() > 0; ++i) {
        const QFont &font = i == 1 ? bold : item.font;
        painter->setFont(font);
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(pieces[i], Qt::ElideRight, rect.width());
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        // The next run starts where this one ended. When no width is left, the loop stops and the
        // later runs are not drawn.
        rect.setLeft(rect.left() + metrics.horizontalAdvance(shown));
    }
    painter->restore();
}

#include "moc_SnippetDelegate.cpp"
