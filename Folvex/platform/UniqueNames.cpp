/*
 * Finds a name not yet taken by splitting a path into folder, base and extension and trying
 * numbers in turn against the file system. The URL functions wrap this path code, turning a null
 * path into an empty URL. The plain unique forms return their argument when it is free, while the
 * "AfterCurrent" forms go straight to a numbered name.
 */
#include "platform/UniqueNames.h"

#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

constexpr int maximumNumber = 999;

// The first numbered path in `folder` that nothing occupies, or a null QString.
QString firstFreeNumberedPath(const QString &folder, const QString &base, const QString &extension)
{
    for (int number = 1; number <= maximumNumber; ++number) {
        QString name = base + u' ' + QString::number(number);
        if (!extension.isEmpty())
            name += u'.' + extension;
        const QString candidate = folder + u'/' + name;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

QString numberedPath(const QString &path, bool isFolder)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || path.lastIndexOf(u'/') < 0)
        return {};
    const QString folder = path.left(path.lastIndexOf(u'/'));
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts no extension: ".profile" becomes ".profile 1", while "archive.tar.gz"
    // becomes "archive.tar 1.gz".
    if (isFolder || dot <= 0)
        return firstFreeNumberedPath(folder, name, {});
    return firstFreeNumberedPath(folder, name.left(dot), name.mid(dot + 1));
}

QUrl fileUrl(const QString &path)
{
    return path.isNull() ? QUrl() : QUrl::fromLocalFile(path);
}

} // namespace

QUrl qbpdf_uniqueURL(const QUrl &url)
{
    const QFileInfo info(url.toLocalFile());
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well. A
    // URL that is not a local file has an empty path and comes back unchanged.
    if (!info.exists() && !info.isSymLink())
        return url;
    return uniqueURLAfterCurrentURL(url, info.isDir());
}

QUrl qbpdf_uniqueURLAfterCurrentURL(const QUrl &url)
{
    return uniqueURLAfterCurrentURL(url, false);
}

QUrl qbpdf_uniqueFolderURLAfterCurrentURL(const QUrl &url)
{
    return uniqueURLAfterCurrentURL(url, true);
}

QUrl uniqueURLAfterCurrentURL(const QUrl &url, bool isFolder)
{
    return url.isLocalFile() ? fileUrl(numberedPath(url.toLocalFile(), isFolder)) : QUrl();
}

QString uniquePath(const QString &path)
{
    return QFileInfo::exists(path) ? uniquePathAfterCurrentPath(path) : path;
}

QString uniquePathAfterCurrentPath(const QString &path)
{
    return numberedPath(path, false);
}

QString UUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
