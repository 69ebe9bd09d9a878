/*
 * Renders an outline as one line of text by recursing into items that have children, for example
 * "A:1[B:2 C:-] D:3".
 */
#include "support/OutlineShape.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QStringList>

QString outlineShape(const std::shared_ptr<QBPDFOutline> &parent)
{
    QStringList items;
    for (const auto &child : parent->children()) {
        const auto destination = child->destination();
        // A missing destination and a destination without a page both end up as "-".
        const auto page = destination ? destination->page() : nullptr;
        QString item = child->title() + u':' + (page ? QString::number(page->pageNumber() + 1) : QStringLiteral("-"));
        if (child->hasChildren())
            item += u'[' + outlineShape(child) + u']';
        items.append(item);
    }
    return items.join(u' ');
}
