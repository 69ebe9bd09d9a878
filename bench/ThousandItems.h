#pragma once

#include "model/library/LibraryStore.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// A library of 1,000 copies of the item at `item` (in `folder`, its picture made), each with
// a copy of that picture, listed in the folder's manifest.
inline void copyItemThousandTimes(const QString &folder, const QString &item)
{
    const QString picture = LibraryStore::thumbnailFolder() + u'/' + QFileInfo(item).completeBaseName() + QStringLiteral("_thumb.png");
    QVariantList entries;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("bench %1.pdf").arg(i);
        QFile::copy(item, folder + u'/' + name);
        QFile::copy(picture, LibraryStore::thumbnailFolder() + QStringLiteral("/bench %1_thumb.png").arg(i));
        entries.append(QVariantMap{{QStringLiteral("filename"), name}, {QStringLiteral("creationDate"), QDateTime::currentDateTimeUtc()}});
    }
    QFile list(folder + u'/' + LibraryStore::manifestName);
    if (list.open(QIODevice::WriteOnly))
        list.write(PropertyList::xmlData(entries));
}
