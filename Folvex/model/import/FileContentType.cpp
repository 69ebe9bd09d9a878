#include "model/import/FileContentType.h"

#include <QMimeDatabase>

QString FileContentType::of(const QString &path)
{
    const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QMimeType byName = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return byName.inherits(byContent.name()) ? byName.name() : byContent.name();
}
