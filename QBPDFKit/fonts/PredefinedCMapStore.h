#pragma once

#include <QCache>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qbpdf {

class PredefinedCMap;

// The published CMaps of the CJK character collections and the Unicode value of each CID of
// those collections, read from poppler-data's folders on first need (one folder per collection
// under each) and kept in caches limited in bytes. Any thread.
class PredefinedCMapStore
{
public:
    // The Unicode value of each CID of a collection, 0 where it has none.
    using CidUnicodes = std::vector<char32_t>;
    struct Encoding
    {
        std::shared_ptr<const PredefinedCMap> cmap;
        std::shared_ptr<const CidUnicodes> unicodes;
    };

    PredefinedCMapStore(const QString &cmapFolder, const QString &cidToUnicodeFolder);
    // The store of the installed poppler-data.
    static PredefinedCMapStore &shared();

    // The CMap of that name with the Unicode values of its collection: the folder it lies in,
    // else `collection` (the font's Registry-Ordering). None when either is missing or damaged,
    // with one log line (a name that failed is not read again while its failure is cached).
    std::optional<Encoding> encoding(const QString &cmapName, const QString &collection);

private:
    struct LoadedCMap
    {
        std::shared_ptr<const PredefinedCMap> cmap; // none: missing or damaged
        QString collection;
    };

    LoadedCMap loadedCMap(const QString &name, int depth);
    LoadedCMap readCMap(const QString &name, int depth);
    std::shared_ptr<const CidUnicodes> unicodes(const QString &collection);

    QString m_cmapFolder;
    QString m_cidToUnicodeFolder;
    std::optional<QStringList> m_collections; // the CMap folder's collection folders, listed once
    // Recursive: a CMap that names another with usecmap loads it while the first is read.
    std::recursive_mutex m_mutex;
    QCache<QString, LoadedCMap> m_cmaps;
    QCache<QString, std::shared_ptr<const CidUnicodes>> m_unicodes;
};

} // namespace qbpdf
