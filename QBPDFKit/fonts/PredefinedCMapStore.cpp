/*
 * Finds predefined CMaps and CID-to-Unicode tables by name in two folders, parses them on demand
 * and keeps the results in size-limited caches. encoding takes the lock, loads the map through
 * loadedCMap and readCMap, which call each other for parent maps, and then picks the table of the
 * fitting collection. The methods it calls take no lock themselves. Failures are cached as well,
 * so a missing file is neither searched for nor logged again while its entry lasts.
 */
#include "fonts/PredefinedCMapStore.h"

#include "fonts/PredefinedCMap.h"
#include "support/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qbpdf {

namespace {

// poppler-data's folders, which the build requires.
constexpr auto installedCMapFolder = "/usr/share/poppler/cMap";
constexpr auto installedCidToUnicodeFolder = "/usr/share/poppler/cidToUnicode";

// The largest published file is a few hundred kilobytes: anything far larger is no such file.
constexpr qint64 largestFile = 8 * 1024 * 1024;
// A CMap names its parent with usecmap; the published ones go one level deep.
constexpr int deepestParent = 4;
constexpr qsizetype cmapCacheBytes = 4 * 1024 * 1024;
constexpr qsizetype unicodeCacheBytes = 4 * 1024 * 1024;
constexpr qsizetype failureCost = 1;

// Names come from files: only plain file names are looked up.
bool isPlainName(const QString &name)
{
    // The first character must be a letter or digit and no slash is allowed, so neither ".." nor a
    // path gets through.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]{0,63}$"));
    return plain.match(name).hasMatch();
}

std::optional<QByteArray> fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile)
        return std::nullopt;
    return file.readAll();
}

// One hexadecimal Unicode value per line, the line's index being the CID; none when a line is
// anything else.
std::optional<PredefinedCMapStore::CidUnicodes> parsedUnicodes(const QByteArray &text)
{
    PredefinedCMapStore::CidUnicodes unicodes;
    for (const QByteArray &rawLine : text.split('\n')) {
        // An empty line takes no CID, which lets the text end with a line break; trimming also
        // removes a carriage return.
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        bool ok = false;
        // Six digits are enough for 10FFFF; a longer line leaves ok false and voids the whole
        // table.
        const uint value = line.size() <= 6 ? line.toUInt(&ok, 16) : 0;
        if (!ok || value > 0x10FFFF)
            return std::nullopt;
        unicodes.push_back(char32_t(value));
    }
    if (unicodes.empty())
        return std::nullopt;
    return unicodes;
}

} // namespace

PredefinedCMapStore::PredefinedCMapStore(const QString &cmapFolder, const QString &cidToUnicodeFolder)
    : m_cmapFolder(cmapFolder), m_cidToUnicodeFolder(cidToUnicodeFolder), m_cmaps(cmapCacheBytes), m_unicodes(unicodeCacheBytes)
{
}

PredefinedCMapStore &PredefinedCMapStore::shared()
{
    static PredefinedCMapStore store(QString::fromLatin1(installedCMapFolder), QString::fromLatin1(installedCidToUnicodeFolder));
    return store;
}

std::optional<PredefinedCMapStore::Encoding> PredefinedCMapStore::encoding(const QString &cmapName, const QString &collection)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const LoadedCMap loaded = loadedCMap(cmapName, 0);
    if (!loaded.cmap)
        return std::nullopt;
    // Collections without a table of their own (Adobe-Japan2, Adobe-KR) take the font's.
    const bool ownTable = QFileInfo(m_cidToUnicodeFolder + u'/' + loaded.collection).isFile();
    // The map's own collection comes first; the font's is used only when the first has no file and
    // the font names one.
    const std::shared_ptr<const CidUnicodes> table = unicodes(ownTable || collection.isEmpty() ? loaded.collection : collection);
    if (!table)
        return std::nullopt;
    // Shared ownership keeps both usable after the caches drop them.
    return Encoding{loaded.cmap, table};
}

PredefinedCMapStore::LoadedCMap PredefinedCMapStore::loadedCMap(const QString &name, int depth)
{
    // Copied out, because a later insert may delete the cached object.
    if (const LoadedCMap *cached = m_cmaps.object(name))
        return *cached;
    // A map that names itself, at any depth, finds no parent while it is read.
    m_cmaps.insert(name, new LoadedCMap(), failureCost);
    LoadedCMap loaded = readCMap(name, depth);
    if (!loaded.cmap)
        logLine(QStringLiteral("The predefined CMap %1 is missing or damaged; its codes are read without it").arg(name));
    // This replaces the placeholder. The local copy is returned because the cache deletes an
    // object that costs more than its limit.
    m_cmaps.insert(name, new LoadedCMap(loaded), loaded.cmap ? loaded.cmap->memoryCost() : failureCost);
    return loaded;
}

PredefinedCMapStore::LoadedCMap PredefinedCMapStore::readCMap(const QString &name, int depth)
{
    // The requested map has depth 0, so up to four parents in a row are read.
    if (!isPlainName(name) || depth > deepestParent)
        return {};
    // Listed once and sorted; the first folder that holds the name decides, even when its file
    // then proves unreadable.
    if (!m_collections)
        m_collections = QDir(m_cmapFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &collection : std::as_const(*m_collections)) {
        const QString path = m_cmapFolder + u'/' + collection + u'/' + name;
        if (!QFileInfo(path).isFile())
            continue;
        const std::optional<QByteArray> text = fileText(path);
        if (!text)
            return {};
        const auto loadParent = [this, depth](const QString &parent) { return loadedCMap(parent, depth + 1).cmap; };
        return {PredefinedCMap::parse(*text, loadParent), collection};
    }
    return {};
}

std::shared_ptr<const PredefinedCMapStore::CidUnicodes> PredefinedCMapStore::unicodes(const QString &collection)
{
    // A hit may hold a null table: that is a remembered failure.
    if (const auto *cached = m_unicodes.object(collection))
        return *cached;
    std::shared_ptr<const CidUnicodes> table;
    if (isPlainName(collection)) {
        if (const std::optional<QByteArray> text = fileText(m_cidToUnicodeFolder + u'/' + collection)) {
            if (std::optional<CidUnicodes> parsed = parsedUnicodes(*text))
                table = std::make_shared<const CidUnicodes>(std::move(*parsed));
        }
    }
    if (!table)
        logLine(QStringLiteral("The CID-to-Unicode table of %1 is missing or damaged").arg(collection));
    // Four bytes per CID: 20000 CIDs cost 80000.
    const qsizetype cost = table ? qsizetype(table->size() * sizeof(char32_t)) : failureCost;
    m_unicodes.insert(collection, new std::shared_ptr<const CidUnicodes>(table), cost);
    return table;
}

} // namespace qbpdf
