/*
 * Fills a library folder by hand with shape files, a picture and RTF texts, then runs
 * upgradeLibrary on it three times. Each kind is a part with its own key in UserDefaults, and a
 * set key keeps that part from running again. The imported items land in the LibraryStore on the
 * same folder, so the import must not take the store's own files for old ones.
 */
#include "model/library/LegacyLibraryImport.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/library/LibraryStore.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An item that cannot be read, or that does not hold exactly one object, contributes its error
// text in place of a class name, so a failed comparison shows the reason.
QStringList classesIn(const LibraryStore &store)
{
    QStringList classes;
    for (qsizetype index = 0; index < store.count(); ++index) {
        QString error;
        const auto items = store.imprintsAtIndex(index, &error);
        classes << (items && items->size() == 1 ? items->first()->className() : error);
    }
    return classes;
}

} // namespace

TEST(LegacyLibraryImport, EachPartRunsOnceAndTheStoresOwnFilesStay)
{
    QTemporaryDir home;
    const QString base = home.filePath(QStringLiteral("Library"));
    LibraryStore store(base);
    QString error;
    // Every part gets one usable file and at least one to pass over: an empty shape, a text file
    // and a hidden file among the pictures, and an RTF without RTF content. Three items must
    // result.
    writeAll(base + QStringLiteral("/Imprints/1"), "0 0 m\n10 20 l\n");
    writeAll(base + QStringLiteral("/Imprints/2"), "");
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(base + QStringLiteral("/photo.png")));
    writeAll(base + QStringLiteral("/notes.txt"), "not an image");
    writeAll(base + QStringLiteral("/.hidden.png"), "x");
    writeAll(base + QStringLiteral("/Text/3.200.50.rtf"), "{\\rtf1\\ansi Hello}");
    writeAll(base + QStringLiteral("/Text/4.1.1.rtf"), "not rtf");
    UserDefaults defaults(home.filePath(QStringLiteral("defaults.ini")));

    LegacyLibraryImport::upgradeLibrary(store, defaults, base);
    // Newest first: the text box, the picture, the shape.
    EXPECT_EQ(classesIn(store), (QStringList{"RZPDFTextImprint", "RZPDFImprint", "RZPDFStrokeImprint"}));
    for (const QString &key : {LegacyLibraryImport::imprintKey, LegacyLibraryImport::imageKey, LegacyLibraryImport::textKey})
        EXPECT_TRUE(defaults.boolForKey(key)) << qPrintable(key);

    // A second run imports nothing, though the folder now holds the items and the list.
    LegacyLibraryImport::upgradeLibrary(store, defaults, base);
    EXPECT_EQ(store.count(), 3);
    // Clearing one key reruns that part alone. photo.png is still in the folder, so it is imported
    // again on top and the count goes from 3 to 4.
    defaults.removeObject(LegacyLibraryImport::imageKey);
    LegacyLibraryImport::upgradeLibrary(store, defaults, base);
    EXPECT_EQ(classesIn(store).mid(0, 2), (QStringList{"RZPDFImprint", "RZPDFTextImprint"}));
    EXPECT_EQ(store.count(), 4);
}
