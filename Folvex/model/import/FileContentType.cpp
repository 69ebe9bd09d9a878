#include "model/import/FileContentType.h"

#include <QMimeDatabase>

QString FileContentType::of(const QString &path)
{
    const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QMimeType byName = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Any bytes without control characters read as plain text, so that says little.
    const bool contentShowsNoType = byContent.isDefault() || byContent.name() == u"text/plain";
    const bool nameNarrowsOrNames = byName.inherits(byContent.name()) || (contentShowsNoType && !byName.isDefault());
    return nameNarrowsOrNames ? byName.name() : byContent.name();
}
