#pragma once

#include <QList>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

class QBPDFOutline;

// Which outline items to mark as being on screen: those whose destinations are in sight, plus
// the nearest one before the top of the sight (unless one sits exactly at its top edge). The
// items are sorted once when the tree's rows change; each scroll then walks back from the last
// page in sight and stops at the first item above it. Widget-free.
class OutlineScreenMarks
{
public:
    struct Entry
    {
        std::shared_ptr<QBPDFOutline> item;
        qint64 page = -1;
        // The destination's top in the page's space (from its bottom edge, y up).
        double top = 0;
    };
    // What the page view shows, in its space (y up).
    struct Sight
    {
        QRectF visible;
        // Indexes of the pages in sight, ascending.
        QList<qint64> pages;
        std::function<QRectF(qint64 page)> pageRect;
    };

    // Entries without a page are left out; the rest are sorted by page, then higher top first.
    void setEntries(std::vector<Entry> entries);
    bool isEmpty() const { return m_entries.empty(); }
    // The items to mark, from the last destination backwards.
    QList<std::shared_ptr<QBPDFOutline>> itemsOnScreen(const Sight &sight) const;

private:
    std::vector<Entry> m_entries;
};
