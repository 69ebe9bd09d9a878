/*
 * Reduces a proposed name to one path component and writes bytes to a file that must not exist
 * yet. singleComponent cuts a name down; writeNewFile runs the same cut again and refuses a name
 * it would change, so callers pass names through singleComponent first. makePrivateFolder supplies
 * a folder and isPrivateFolder checks one, but writeNewFile does not ask for either.
 */
#include "files/SafeFileOutput.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qbpdf {

namespace {

// The longest file name the usual Linux file systems take, in bytes.
constexpr qsizetype kMaxComponentBytes = 255;
// Extensions longer than this are not kept apart when a name is shortened.
constexpr qsizetype kMaxKeptExtension = 32;

// Besides control characters this drops U+2028 and U+2029, which break lines but belong to other
// Unicode categories.
QString withoutControlCharacters(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar character : text) {
        if (character.category() != QChar::Other_Control && character != QChar(0x2028) && character != QChar(0x2029))
            cleaned.append(character);
    }
    return cleaned;
}

// Drops characters before the extension (or from the end) until the UTF-8 form fits.
QString shortened(const QString &component)
{
    if (component.toUtf8().size() <= kMaxComponentBytes)
        return component;
    const qsizetype dot = component.lastIndexOf(u'.');
    // A dot in front, as in ".profile", starts no extension; the limit counts UTF-16 units and
    // includes the dot.
    const bool keepExtension = dot > 0 && component.size() - dot <= kMaxKeptExtension;
    QString stem = keepExtension ? component.left(dot) : component;
    const QString extension = keepExtension ? component.mid(dot) : QString();
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaxComponentBytes) {
        stem.chop(1);
        // Cutting the low half of a surrogate pair would leave a lone high half, so that goes too.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

}

QString SafeFileOutput::singleComponent(const QString &name)
{
    // Control characters go first, since one inside ".." would otherwise hide it from the last
    // test.
    const QString cleaned = withoutControlCharacters(name);
    const qsizetype separator = std::max(cleaned.lastIndexOf(u'/'), cleaned.lastIndexOf(u'\\'));
    const QString last = shortened(cleaned.mid(separator + 1).trimmed());
    return last == u"." || last == u".." ? QString() : last;
}

QString SafeFileOutput::writeNewFile(const QString &folder, const QString &component, const QByteArray &bytes,
                                     unsigned permissions, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QString();
    };
    if (component.isEmpty() || component != singleComponent(component))
        return fail(QStringLiteral("\"%1\" is not a file name.").arg(component));
    const QString path = QDir(folder).filePath(component);
    const QByteArray encoded = QFile::encodeName(path);
    // O_EXCL makes this fail when anything holds the name, even a dangling link.
    const int descriptor = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (descriptor < 0)
        return fail(QStringLiteral("Could not create \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    qsizetype written = 0;
    while (written < bytes.size()) {
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is repeated.
        const ssize_t step = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            break;
        written += step;
    }
    // Read before close(), which may change errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    const bool closed = ::close(descriptor) == 0;
    if (written != bytes.size() || !closed) {
        ::unlink(encoded.constData());
        return fail(QStringLiteral("Could not write \"%1\": %2").arg(path, reason));
    }
    return path;
}

QString SafeFileOutput::makePrivateFolder()
{
    // mkdtemp fills in the six X's inside this buffer, which then holds the folder's real name.
    QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("fileXXXXXX")));
    // mkdtemp makes the folder itself, exclusively and with mode 0700.
    return ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
}

bool SafeFileOutput::isPrivateFolder(const QString &folder)
{
    struct stat status {};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    // The mask 077 covers group and others: mode 0750 leaves 050 and is refused.
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

}
