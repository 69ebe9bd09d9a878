#include "model/import/FileContentType.h"

#include "model/import/OfficeDocumentConverter.h"

#include <QFile>
#include <QMimeDatabase>

QString FileContentType::of(const QString &path)
{
    const QMimeDatabase database;
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    // Word documents show only their container in the first bytes: the whole file tells.
    if (byContent.name() == u"application/zip" || byContent.name() == u"application/x-ole-storage") {
        QFile file(path);
        const QString officeType = file.open(QIODevice::ReadOnly) ? OfficeDocumentConverter::typeOfContent(file.readAll())
                                                                  : QString();
        if (!officeType.isEmpty())
            return officeType;
    }
    const QMimeType byName = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Any bytes without control characters read as plain text, so that says little.
    const bool contentShowsNoType = byContent.isDefault() || byContent.name() == u"text/plain";
    const bool nameNarrowsOrNames = byName.inherits(byContent.name()) || (contentShowsNoType && !byName.isDefault());
    return nameNarrowsOrNames ? byName.name() : byContent.name();
}
