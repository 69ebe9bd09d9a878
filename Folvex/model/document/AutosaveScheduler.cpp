#include "model/document/AutosaveScheduler.h"

#include "model/document/FileWriteQueue.h"
#include "model/document/RZPDFDocument.h"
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
}

QString AutosaveScheduler::autosaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + u"/Autosave Information"_s;
}

void AutosaveScheduler::scheduleAutosaving()
{
    const auto document = m_document.lock();
    if (!document)
        return;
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
    if (m_writing || m_keeping)
        return Outcome::postponed;
    bool inPlace = AutosavePolicy::autosavesInPlace(m_enableAutosaves()) && !document.saveNeedsName();
    // Another program's version of the file is not written over before the user has seen it;
    // when the program ends first, the changes go into a backup copy.
    if (inPlace && m_mayWriteInPlace && !m_mayWriteInPlace()) {
        if (!m_exiting)
            return Outcome::postponed;
        inPlace = false;
    }
    if (inPlace && !keepLastSavedVersion(document.fileURL())) {
        if (m_keeping)
            return Outcome::postponed;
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
    if (m_keepingFailed)
        return false;
    const QString keptPath = QDir().mkpath(autosaveFolder())
        ? uniquePath(autosaveFolder() + u'/' + QFileInfo(filePath).completeBaseName() + u" (Last Saved).pdf"_s)
        : QString();
    if (keptPath.isEmpty()) {
        m_keepingFailed = true;
        return false;
    }
    // A second name for the file costs nothing: the autosave replaces the file's name with a new
    // file and leaves these bytes alone.
    if (::link(QFile::encodeName(filePath).constData(), QFile::encodeName(keptPath).constData()) == 0) {
        m_lastSavedVersionPath = keptPath;
        return true;
    }
    // On another file system: a copy, made away from the main thread before any autosave write.
    m_keeping = true;
    FileWriteQueue::enqueue([guard = QPointer(this), filePath, keptPath, generation = m_savedGeneration] {
        const bool copied = QFile::copy(filePath, keptPath);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, keptPath, copied, generation] {
                if (guard)
                    guard->keepingEnded(keptPath, copied, generation != guard->m_savedGeneration);
                else
                    QFile::remove(keptPath);
            },
            Qt::QueuedConnection);
    });
    return false;
}

void AutosaveScheduler::keepingEnded(const QString &copyPath, bool copied, bool stale)
{
    m_keeping = false;
    if (copied && !stale) {
        m_lastSavedVersionPath = copyPath;
    } else {
        QFile::remove(copyPath);
        m_keepingFailed = !copied;
    }
    autosaveWhenDue();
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
    // A copy still on its way holds an older version.
    ++m_savedGeneration;
}

#include "moc_AutosaveScheduler.cpp"
