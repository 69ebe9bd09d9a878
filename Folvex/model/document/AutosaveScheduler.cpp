#include "model/document/AutosaveScheduler.h"

#include "model/document/FileWriteQueue.h"
#include "model/document/OpenedCopyFolder.h"
#include "model/document/RZPDFDocument.h"
#include "platform/ApplicationInfo.h"
#include "platform/UniqueNames.h"

#include <QBPDFKit/document/QBPDFFileReadAhead.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Copies `from` over `to` in one step, streaming, so a failed copy leaves `to` as it was.
bool copyOver(const QString &from, const QString &to)
{
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 chunkBytes = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkBytes);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size())
            return false;
    }
    return target.commit();
}

// A clone shares the file's blocks until either is written, so it costs no copy; yet it is a
// file of its own, which a program writing the original in place does not change (a second
// name for the file would change with it). False where the file system cannot clone.
bool cloneAs(const QString &from, const QString &to)
{
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    const int target = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool cloned = target >= 0 && ::ioctl(target, FICLONE, source) == 0;
    if (target >= 0) {
        ::close(target);
        if (!cloned)
            ::unlink(QFile::encodeName(to).constData());
    }
    ::close(source);
    return cloned;
}

// A new name in the autosave folder for the file at `filePath` as last saved; empty when the
// folder cannot be made.
QString lastSavedKeptPath(const QString &filePath)
{
    if (!QDir().mkpath(AutosaveScheduler::autosaveFolder()))
        return {};
    return uniquePath(AutosaveScheduler::autosaveFolder() + u'/' + QFileInfo(filePath).completeBaseName()
                      + u" (Last Saved).pdf"_s);
}

} // namespace

AutosaveScheduler::AutosaveScheduler(std::shared_ptr<RZPDFDocument> document, std::function<bool()> enableAutosaves,
                                     AutosavePolicy policy, QObject *parent)
    : QObject(parent), m_document(document), m_enableAutosaves(std::move(enableAutosaves)), m_policy(std::move(policy))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &AutosaveScheduler::autosaveWhenDue);
    // Once the document is saved for real its file holds everything the backup held.
    connect(document.get(), &RZPDFDocument::saveFinished, this, [this](const SaveReport &report) {
        if (report.result && (report.operation == SaveOperation::save || report.operation == SaveOperation::saveAs)) {
            discardAutosavedContents();
            forgetLastSavedVersion();
        }
    });
}

AutosaveScheduler::~AutosaveScheduler()
{
    // The document is closing: its last autosave lands before the program may end.
    if (m_writing)
        FileWriteQueue::waitForDone();
    if (!m_openedVersionPath.isEmpty())
        QFile::remove(m_openedVersionPath);
}

QString AutosaveScheduler::autosaveFolder()
{
    // Without a folder of this run the backup copies still have a place of their own.
    const QString run = OpenedCopyFolder::sessionFolder();
    return run.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'
            + QBAppDelegateAppName + u"/Autosave Information"_s
                         : run;
}

void AutosaveScheduler::scheduleAutosaving()
{
    const auto document = m_document.lock();
    if (!document)
        return;
    // The first change keeps the file as opened, well before any autosave may write over it.
    keepOpenedVersion(*document);
    if (m_timer.isActive()
        || m_policy.scheduleAutosaving(document->autosaveActivity(), m_enableAutosaves()) != AutosavePolicy::Decision::proceed)
        return;
    m_timer.start();
    // The rewrite reads the whole file, the pages and what it copies: the queue's thread does
    // that during the delay, so the autosave does not on the main thread.
    if (const auto pdf = document->pdfDocument())
        FileWriteQueue::enqueue(QBPDFFileReadAhead(*pdf));
}

void AutosaveScheduler::autosaveWhenDue()
{
    const Outcome outcome = autosave();
    if (outcome == Outcome::postponed || outcome == Outcome::failed)
        m_timer.start();
}

QString AutosaveScheduler::backupPath(const RZPDFDocument &document) const
{
    if (!m_autosavedContentsPath.isEmpty())
        return m_autosavedContentsPath;
    const QString name = document.fileURL().isEmpty() ? u"Untitled"_s : QFileInfo(document.fileURL()).completeBaseName();
    if (!QDir().mkpath(autosaveFolder()))
        return {};
    return uniquePath(autosaveFolder() + u'/' + name + u" (Autosaved).pdf"_s);
}

AutosaveScheduler::Outcome AutosaveScheduler::autosave()
{
    const auto document = m_document.lock();
    if (!document || !document->isDocumentEdited())
        return Outcome::notNeeded;
    if (m_policy.autosave(document->autosaveActivity()) == AutosavePolicy::Decision::postpone)
        return Outcome::postponed;
    return write(*document);
}

AutosaveScheduler::Outcome AutosaveScheduler::write(RZPDFDocument &document)
{
    // One write at a time; the change that came meanwhile is written after it.
    if (m_writing || m_keeping) {
        m_writeWaitsForKeeping = m_keeping;
        return Outcome::postponed;
    }
    bool inPlace = AutosavePolicy::autosavesInPlace(m_enableAutosaves()) && !document.saveNeedsName();
    // Another program's version of the file is not written over before the user has seen it;
    // when the program ends first, the changes go into a backup copy.
    if (inPlace && m_mayWriteInPlace && !m_mayWriteInPlace()) {
        if (!m_exiting)
            return Outcome::postponed;
        inPlace = false;
    }
    if (inPlace && !(keepOpenedVersion(document) && keepLastSavedVersion(document.fileURL()))) {
        if (m_keeping) {
            m_writeWaitsForKeeping = true;
            return Outcome::postponed;
        }
        inPlace = false;
    }
    const QString path = inPlace ? document.fileURL() : backupPath(document);
    const auto ended = [guard = QPointer(this), inPlace, path](bool written) {
        if (guard)
            guard->writeEnded(written, inPlace, path);
    };
    if (path.isEmpty()
        || !document.writeSafelyInBackground(path, inPlace ? SaveOperation::autosaveInPlace : SaveOperation::autosaveElsewhere,
                                              ended))
        return Outcome::failed;
    m_writing = true;
    return Outcome::writing;
}

void AutosaveScheduler::writeEnded(bool written, bool inPlace, const QString &path)
{
    m_writing = false;
    if (written && inPlace)
        discardAutosavedContents();
    else if (written)
        m_autosavedContentsPath = path;
    else
        m_timer.start();
    Q_EMIT finished(written ? Outcome::saved : Outcome::failed);
}

bool AutosaveScheduler::keepChangesBeforeExit()
{
    m_exiting = true;
    m_timer.stop();
    // What is on its way lands, and its answer arrives, before the last write: a copy of the
    // version last saved first, then the write it let go.
    const auto settle = [] {
        FileWriteQueue::waitForDone();
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    };
    bool written = false;
    const auto connection = connect(this, &AutosaveScheduler::finished, this,
                                    [&written](Outcome outcome) { written = outcome == Outcome::saved; });
    for (int attempt = 0; attempt < 3; ++attempt) {
        settle();
        const auto document = m_document.lock();
        if (!document || !document->isDocumentEdited() || written)
            break;
        // Nothing postpones this write: the program ends after it.
        if (write(*document) == Outcome::failed)
            break;
    }
    settle();
    m_timer.stop();
    disconnect(connection);
    const auto document = m_document.lock();
    return written || !document || !document->isDocumentEdited();
}

void AutosaveScheduler::discardAutosavedContents()
{
    if (!m_autosavedContentsPath.isEmpty())
        QFile::remove(std::exchange(m_autosavedContentsPath, {}));
}

bool AutosaveScheduler::hasUnsavedChanges() const
{
    const auto document = m_document.lock();
    return (document && document->isDocumentEdited()) || !m_lastSavedVersionPath.isEmpty();
}

bool AutosaveScheduler::keepLastSavedVersion(const QString &filePath)
{
    if (!m_lastSavedVersionPath.isEmpty() || !QFileInfo(filePath).isFile())
        return true;
    if (m_keepingFailed || m_keeping)
        return false;
    const QString keptPath = lastSavedKeptPath(filePath);
    // Until the file changes, the version opened is the one last saved, and its copy is on the
    // kept folders' file system.
    const bool asOpened = !m_savedSinceOpened && !m_openedVersionPath.isEmpty();
    return keepCopy(asOpened ? m_openedVersionPath : filePath, keptPath, Kept::lastSaved);
}

bool AutosaveScheduler::keepOpenedVersion(const RZPDFDocument &document)
{
    if (!m_openedVersionPath.isEmpty() || m_savedSinceOpened || document.saveNeedsName()
        || !QFileInfo(document.fileURL()).isFile())
        return true;
    if (m_keepingOpenedFailed || m_keeping)
        return false;
    const QString folder = OpenedCopyFolder::sessionFolder();
    const QString keptPath = folder.isEmpty()
        ? QString()
        : uniquePath(folder + u'/' + QFileInfo(document.fileURL()).completeBaseName() + u" (Last Opened).pdf"_s);
    return keepCopy(document.fileURL(), keptPath, Kept::opened);
}

bool AutosaveScheduler::keepCopy(const QString &from, const QString &to, Kept kind)
{
    if (to.isEmpty()) {
        keepingFailedFor(kind, to);
        return false;
    }
    // A small file is copied at once, in less time than a frame.
    constexpr qint64 copiedAtOnceBytes = 4 << 20;
    if (cloneAs(from, to) || (QFileInfo(from).size() <= copiedAtOnceBytes && QFile::copy(from, to))) {
        keptPath(kind) = to;
        return true;
    }
    // A larger one where the file system cannot clone: one copy, made away from the main
    // thread before any autosave write.
    m_keeping = true;
    const quint64 generation = m_savedGeneration;
    FileWriteQueue::enqueue([guard = QPointer(this), from, to, kind, generation] {
        const bool copied = QFile::copy(from, to);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, to, kind, copied, generation] {
                if (guard)
                    guard->keepingEnded(kind, to, copied,
                                        kind == Kept::lastSaved && generation != guard->m_savedGeneration);
                else
                    QFile::remove(to);
            },
            Qt::QueuedConnection);
    });
    return false;
}

void AutosaveScheduler::keepingEnded(Kept kind, const QString &copyPath, bool copied, bool stale)
{
    m_keeping = false;
    if (copied && !stale) {
        keptPath(kind) = copyPath;
    } else {
        QFile::remove(copyPath);
        if (!copied)
            keepingFailedFor(kind, copyPath);
    }
    if (std::exchange(m_writeWaitsForKeeping, false))
        autosaveWhenDue();
}

void AutosaveScheduler::keepingFailedFor(Kept kind, const QString &path)
{
    (kind == Kept::opened ? m_keepingOpenedFailed : m_keepingFailed) = true;
    if (!std::exchange(m_toldKeepingFailed, true))
        Q_EMIT keepingFailed(path);
}

bool AutosaveScheduler::restoreOpenedVersion()
{
    const auto document = m_document.lock();
    if (m_openedVersionPath.isEmpty() || !document)
        return false;
    m_timer.stop();
    FileWriteQueue::waitForDone();
    const QString target = document->fileURL();
    // A version the user saved since stays theirs to go back to.
    if (m_savedSinceOpened && m_lastSavedVersionPath.isEmpty() && QFileInfo(target).isFile()) {
        const QString keptPath = lastSavedKeptPath(target);
        if (keptPath.isEmpty() || !(cloneAs(target, keptPath) || QFile::copy(target, keptPath)))
            return false;
        m_lastSavedVersionPath = keptPath;
    }
    // A copy, so the version opened stays kept for the next time.
    if (!copyOver(m_openedVersionPath, target))
        return false;
    discardAutosavedContents();
    if (!m_savedSinceOpened)
        forgetLastSavedVersion();
    m_savedSinceOpened = false;
    return true;
}

bool AutosaveScheduler::restoreLastSavedVersion()
{
    const auto document = m_document.lock();
    if (m_lastSavedVersionPath.isEmpty() || !document)
        return true;
    m_timer.stop();
    // Autosaves on their way land first, and then give way to the version kept.
    FileWriteQueue::waitForDone();
    const QString target = document->fileURL();
    const bool restored = std::rename(QFile::encodeName(m_lastSavedVersionPath).constData(),
                                      QFile::encodeName(target).constData()) == 0
        || copyOver(m_lastSavedVersionPath, target);
    if (restored)
        forgetLastSavedVersion();
    return restored;
}

void AutosaveScheduler::forgetLastSavedVersion()
{
    if (!m_lastSavedVersionPath.isEmpty())
        QFile::remove(std::exchange(m_lastSavedVersionPath, {}));
    m_keepingFailed = false;
    m_savedSinceOpened = true;
    // A copy still on its way holds an older version.
    ++m_savedGeneration;
}

#include "moc_AutosaveScheduler.cpp"
