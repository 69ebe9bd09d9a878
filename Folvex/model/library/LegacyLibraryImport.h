#pragma once

#include <QString>
#include <QStringList>

class LibraryStore;
class UserDefaults;

// The one-time import of the older folder-based library into the library store: shapes (one
// stroke path string a file, in "Imprints"), images (the files of the folder itself) and text
// boxes (RTF named "number.width.height.rtf", in "Text"), each becoming an item of its own. Each
// part runs once, marked done under its key; files that cannot be read are skipped and every old
// file stays. The old folder is the folder the library itself starts in, so the store's own
// files there are never taken for images. Main thread.
class LegacyLibraryImport
{
public:
    static inline const QString imprintKey = QStringLiteral("imprintLibraryUpgraded");
    static inline const QString imageKey = QStringLiteral("imageLibraryUpgraded");
    static inline const QString textKey = QStringLiteral("textLibraryUpgraded");

    // $XDG_DATA_HOME/Folvex/Library.
    static QString legacyFolder();
    // Imports the parts of `base` not yet imported into `store`.
    static void upgradeLibrary(LibraryStore &store, UserDefaults &defaults, const QString &base);

private:
    // The regular files directly in `folder`, in name order, without hidden ones.
    static QStringList files(const QString &folder);
    static void importShapes(LibraryStore &store, const QString &folder);
    static void importImages(LibraryStore &store, const QString &folder);
    static void importText(LibraryStore &store, const QString &folder);
};
