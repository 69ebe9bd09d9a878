#pragma once

#include "model/view/ViewSettings.h"

#include <QString>
#include <QVariantMap>
#include <optional>

using namespace Qt::StringLiterals;

class UserDefaults;

// Where each document was left (page, zoom, layout, window frame…), kept per file in a settings
// file of its own. An entry is found by the file's path and, so that it follows a file that was
// renamed, moved or rewritten in place, by the file's identity on disk (its volume and inode).
// The store only keeps the entries (ViewSettings as variant maps, plus the file's unique key).
// It reads and writes its file afresh for each operation. Main thread.
class DocSpecificSettingsStore
{
public:
    // The two top-level values: path key → entry, and unique key → path key. Each is one map
    // value, so that no path ever becomes a key group of the settings file.
    static inline const QString pathsKey = u"Paths"_s;
    static inline const QString idsKey = u"IDs"_s;
    // The entry's copy of the file's unique key when it was written.
    static inline const QString uniqueKeyKey = u"ukey"_s;

    // The store beside a preferences file: Folvex.conf keeps its documents' entries in
    // Folvex.docSpecific.conf.
    explicit DocSpecificSettingsStore(const UserDefaults &preferences);
    explicit DocSpecificSettingsStore(const QString &settingsPath);

    // The entry stored for the file, moving it along when the file was renamed or replaced; none
    // for a file never stored, an empty path, or a damaged store or entry.
    std::optional<QVariantMap> settingsForFile(const QString &path) const;
    // Stores `entry` for the file with the file's unique key; false (nothing stored) when the
    // file has no unique key.
    bool saveForFile(const QString &path, QVariantMap entry) const;

    // The file's absolute path, cleaned.
    static QString pathKey(const QString &path);
    // "volume:inode": the volume's filesystem UUID where the system names one, else its device
    // number. None when the file cannot be looked at (logged).
    static std::optional<QString> uniqueKey(const QString &path);
    // The older per-document memory: one entry per document, under the document's permanent
    // identifier, in the preferences' "docMemory".
    static inline const QString oldMemoryKey = u"docMemory"_s;
    // An entry of the older memory as view settings, without the values it did not keep.
    static ViewSettings fromOldFormat(const QVariantMap &oldEntry);
    // The document's entry in the older memory, converted and taken out of it; none when it has
    // none (or the memory is damaged).
    static std::optional<ViewSettings> takeFromOldMemory(UserDefaults &preferences, const QString &permanentID);

private:
    QString m_settingsPath;
};
