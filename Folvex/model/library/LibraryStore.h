#pragma once

#include <QFileSystemWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class RZPDFImprint;
class UserDefaults;

// The user's library: groups of page objects kept as one-page PDF items in a folder, listed
// newest first in the folder's "libraryManifest.plist", each with a picture in the cache. The
// folder may be one a sync client shares between machines: the list's other versions that the
// client leaves beside it are merged in, and a change of the list on disk is read again. The
// list is only ever replaced whole (QSaveFile), so a crash never leaves half a list; a list
// that cannot be read is left alone, and the store holds no list until it can. Main thread.
class LibraryStore : public QObject
{
    Q_OBJECT
public:
    using Items = QList<std::shared_ptr<RZPDFImprint>>;

    static inline const QString manifestName = QStringLiteral("libraryManifest.plist");
    static inline const QString folderKey = QStringLiteral("LibraryFolder");

    // The folder the setting "LibraryFolder" names, else $XDG_DATA_HOME/Folvex/Library.
    static QString configuredFolder(const UserDefaults &defaults);
    // $XDG_CACHE_HOME/Folvex/library_icons.
    static QString thumbnailFolder();

    // Opens the library in `folder` (made when missing): merges the list's other versions,
    // reads the list and watches the folder.
    explicit LibraryStore(const QString &folder, QObject *parent = nullptr);

    QString folder() const { return m_folder; }
    // Why the store holds no list (the folder cannot be made, the list cannot be read); empty
    // while it holds one.
    QString problem() const { return m_problem; }
    qsizetype count() const { return m_entries ? m_entries->size() : 0; }
    // The entry: "filename", "creationDate" and, when known, "type".
    QVariantMap entry(qsizetype index) const;
    // The item file's path; empty when the index is out of range.
    QString itemPathAtIndex(qsizetype index) const;

    // Makes an item of the objects and enters it first; its file name, or none with `error`.
    std::optional<QString> addImprints(const Items &items, QString *error);
    // Makes `count` items, each of the objects `make` gives for its number (none, with a reason,
    // leaves it out), each entered first in turn, and writes the list once: per item its file
    // name, or none with the reason at the same place in `errors`. When the list cannot be
    // written, no item is kept.
    using ItemMaker = std::function<std::optional<Items>(qsizetype number, QString *error)>;
    QList<std::optional<QString>> addImprintGroups(qsizetype count, const ItemMaker &make, QStringList *errors);
    // The item's objects, read from its file; none with `error` when it is missing or unreadable.
    std::optional<Items> imprintsAtIndex(qsizetype index, QString *error) const;
    // The item's picture for a screen of `pixelRatio` (24 pixels high per whole ratio), made
    // when missing; null when the item's file cannot be drawn.
    QImage thumbnailAtIndex(qsizetype index, double pixelRatio);
    // Moves one entry when both indexes are in range; rewrites the list in every case.
    void moveImprints(qsizetype from, qsizetype to);
    // Deletes the item's file, pictures and entry; false (and nothing done) out of range.
    bool removeImprintsAtIndex(qsizetype index);

    // Reads the list again.
    void loadLibrary();
    // Writes the list; false with `error` when it cannot be written or there is no list.
    bool saveLibrary(QString *error = nullptr);
    // Merges the list's other versions ("libraryManifest*.plist") into the list, each renamed
    // "….merged" once it is in.
    void reconcileLibrary();
    // Moves the library to `folder` and opens it there: each item goes over under a name that
    // is free there, and joins the end of the list; the old folder is removed when nothing is
    // left in it. False with `error` when the new folder cannot be used (nothing moves then).
    bool migrateLibrary(const QString &folder, QString *error);

signals:
    // After every load and every save.
    void libraryDidUpdate();

private:
    QString manifestPath() const;
    // Writes the item's file and enters it first, leaving the list unwritten: its path, or none with `error`.
    std::optional<QString> enterItem(const Items &items, QString *error);
    QString thumbnailPath(const QString &itemFile, int height) const;
    void open(const QString &folder);
    void folderChanged();
    QStringList conflictCopies() const;

    QString m_folder;
    QString m_problem;
    std::optional<QList<QVariantMap>> m_entries;
    // The list's bytes as last read or written, so that the store's own writes are not read again.
    QByteArray m_manifestBytes;
    QFileSystemWatcher m_watcher;
};
