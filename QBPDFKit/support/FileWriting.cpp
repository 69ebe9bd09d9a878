/*
 * Replaces a file's content through a temporary file beside it. The caller's function fills the
 * temporary file, which is flushed and synced, and commit() then renames it over the target, so a
 * failure before that leaves the old content in place.
 */
#include <QBPDFKit/support/FileWriting.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace qbpdf {

QString fileWrittenForPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString destination = info.symLinkTarget();
    // A relative target counts from the link's own directory, not the working directory; an
    // absolute one passes through unchanged.
    return destination.isEmpty() ? path : QDir(info.absolutePath()).absoluteFilePath(destination);
}

bool writeWholeFile(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QSaveFile file(fileWrittenForPath(path));
    // Where no temporary file can be made beside the target, nothing is written rather than
    // the target truncated in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (!write(file) || !file.flush() || file.error() != QFileDevice::NoError) {
        // Read before cancelWriting(), which sets an error of its own.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the file was not written completely");
        file.cancelWriting();
        return fail(reason);
    }
    if (::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return fail(qt_error_string(errno));
    }
    return file.commit() || fail(file.errorString());
}

} // namespace qbpdf
