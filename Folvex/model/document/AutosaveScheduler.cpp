#include "model/document/AutosaveScheduler.h"

#include "model/document/FileWriteQueue.h"
#include "model/document/RZPDFDocument.h"
#include "platform/UniqueNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

AutosaveScheduler::AutosaveScheduler(std::shared_ptr<RZPDFDocument> document, std::function<bool()> enableAutosaves,
                                     AutosavePolicy policy, QObject *parent)
    : QObject(parent), m_document(document), m_enableAutosaves(std::move(enableAutosaves)), m_policy(std::move(policy))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const Outcome outcome = autosave();
        if (outcome == Outcome::postponed || outcome == Outcome::failed)
            m_timer.start();
    });
    // Once the document is saved for real its file holds everything the backup held.
    m_saveToken = qbpdf::NotificationCenter::defaultCenter().addObserver(
        RZPDFPostSaveNotification, document.get(), [this](const qbpdf::Notification &note) {
            const auto operation = SaveOperation(note.userInfo.value(RZPDFSaveOperationKey).toInt());
            if (note.userInfo.value(RZPDFSaveResultKey).toBool()
                && (operation == SaveOperation::save || operation == SaveOperation::saveAs))
                discardAutosavedContents();
        });
}

AutosaveScheduler::~AutosaveScheduler()
{
    qbpdf::NotificationCenter::defaultCenter().removeObserver(m_saveToken);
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
    if (m_policy.scheduleAutosaving(document->autosaveActivity(), m_enableAutosaves()) == AutosavePolicy::Decision::proceed)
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
    // One write at a time; the change that came meanwhile is written after it.
    if (m_writing || m_policy.autosave(document->autosaveActivity()) == AutosavePolicy::Decision::postpone)
        return Outcome::postponed;
    const bool inPlace = AutosavePolicy::autosavesInPlace(m_enableAutosaves()) && !document->saveNeedsName();
    const QString path = inPlace ? document->fileURL() : backupPath(*document);
    const auto ended = [guard = QPointer(this), inPlace, path](bool written) {
        if (guard)
            guard->writeEnded(written, inPlace, path);
    };
    if (path.isEmpty()
        || !document->writeSafelyInBackground(path, inPlace ? SaveOperation::autosaveInPlace : SaveOperation::autosaveElsewhere,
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

void AutosaveScheduler::discardAutosavedContents()
{
    if (!m_autosavedContentsPath.isEmpty())
        QFile::remove(std::exchange(m_autosavedContentsPath, {}));
}
