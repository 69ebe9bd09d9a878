/*
 * Supplies the toolbar's identifiers and turns a stored setting into a list of items to show. A
 * name has to be in all() to survive fromSetting, so a new item must be added there as well as to
 * any default set.
 */
#include "model/view/ToolbarItems.h"

using namespace Qt::StringLiterals;

const QStringList &ToolbarItems::all()
{
    static const QStringList items{
        u"toolbarNavigation"_s,  u"toolbarPageNumber"_s,  u"toolbarPageUpDown"_s, u"toolbarScaleFactor"_s,
        u"toolbarZoom"_s,        u"toolbarHighlight"_s,   u"toolbarAddBookmark"_s, u"toolbarCorrectText"_s,
        u"toolbarRedactBlock"_s, u"toolbarRedactErase"_s, u"toolbarInsertImage"_s, u"toolbarCrop"_s,
        u"toolbarAdjust"_s,      u"toolbarRotateLeft"_s,  u"toolbarRotateRight"_s, u"toolbarPrint"_s,
        u"toolbarShare"_s,       u"toolbarLibrary"_s,     u"toolbarInfo"_s,
    };
    return items;
}

QStringList ToolbarItems::defaultItems()
{
    return {u"toolbarNavigation"_s, u"toolbarPageNumber"_s,  u"toolbarPageUpDown"_s,  u"toolbarScaleFactor"_s,
            u"toolbarZoom"_s,       u"toolbarHighlight"_s,   u"toolbarAddBookmark"_s, u"toolbarRotateLeft"_s,
            u"toolbarRotateRight"_s, u"toolbarInsertImage"_s, u"toolbarPrint"_s,      u"toolbarShare"_s,
            u"toolbarLibrary"_s,    u"toolbarInfo"_s};
}

QStringList ToolbarItems::fromSetting(const QVariant &stored)
{
    QStringList items;
    // Qt also converts a single string to a list of one entry. Of repeated names the first keeps
    // its place: print, share, print gives print, share.
    if (stored.canConvert<QStringList>())
        for (const QString &identifier : stored.toStringList())
            if (isKnown(identifier) && !items.contains(identifier))
                items.append(identifier);
    return items.isEmpty() ? defaultItems() : items;
}
