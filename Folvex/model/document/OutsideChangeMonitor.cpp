#include "model/document/OutsideChangeMonitor.h"

#include "model/document/RZPDFDocument.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFileInfo>
#include <sys/stat.h>

std::optional<OutsideChangeMonitor::FileStamp> OutsideChangeMonitor::FileStamp::of(const QString &path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // The one stat gives the time too; a second look could see another file.
    const qint64 modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return FileStamp{qint64(status.st_size), QDateTime::fromMSecsSinceEpoch(modifiedMs), quint64(status.st_ino)};
}

OutsideChangeMonitor::Action OutsideChangeMonitor::decide(const std::optional<FileStamp> &known,
                                                          const std::optional<FileStamp> &current,
                                                          bool askingToRevert, bool documentEdited)
{
    if (askingToRevert || current == known)
        return Action::none;
    if (!current)
        return Action::lookForMove;
    return documentEdited ? Action::askToRevert : Action::reload;
}

OutsideChangeMonitor::OutsideChangeMonitor(std::shared_ptr<RZPDFDocument> document, QObject *parent)
    : QObject(parent), m_document(document)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &OutsideChangeMonitor::fileMayHaveChanged);
    const auto changed = [this] { m_settle.start(); };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    // Our own successful writes become the version known.
    connect(document.get(), &RZPDFDocument::saveFinished, this, [this](const SaveReport &report) {
        const auto saved = m_document.lock();
        if (saved && report.result && saved->fileURL() == report.url)
            watch(saved->fileURL());
        else
            // A change to the file while an autosave of ours was written elsewhere went unseen.
            fileMayHaveChanged();
    });
    watch(document->fileURL());
}

void OutsideChangeMonitor::watch(const QString &path)
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path = path;
    m_known = FileStamp::of(path);
    m_handle.close();
    if (!m_known)
        return;
    m_watcher.addPath(path);
    m_watcher.addPath(QFileInfo(path).absolutePath());
    // An open handle goes with the file wherever it is moved on its file system; the system
    // then names the file's new path.
    m_handle.setFileName(path);
    m_handle.open(QIODevice::ReadOnly);
}

std::optional<QString> OutsideChangeMonitor::movedPath() const
{
    if (!m_handle.isOpen())
        return std::nullopt;
    const QString linked = QFile::symLinkTarget(u"/proc/self/fd/%1"_s.arg(m_handle.handle()));
    // A deleted file is named with " (deleted)" after its last path; the stamp check refuses it
    // and any file that came to that path since.
    const auto stamp = FileStamp::of(linked);
    if (linked.isEmpty() || !stamp || stamp->inode != m_known->inode)
        return std::nullopt;
    return linked;
}

void OutsideChangeMonitor::fileMayHaveChanged()
{
    const auto document = m_document.lock();
    // An autosave of ours under way: its postSave sets the version known.
    if (!document || !m_known || document->isWritingInBackground())
        return;
    const bool unsavedChanges = m_unsavedChanges ? m_unsavedChanges() : document->isDocumentEdited();
    switch (decide(m_known, FileStamp::of(m_path), m_askingToRevert, unsavedChanges)) {
    case Action::none:
        break;
    case Action::reload:
        answerRevert(true);
        break;
    case Action::askToRevert:
        m_askingToRevert = true;
        Q_EMIT revertQuestionRaised();
        break;
    case Action::lookForMove:
        // Gone for good, or replaced in a moment: an atomic replace by another program shows
        // the new file on the next look.
        if (const auto newPath = movedPath()) {
            document->setFileURL(*newPath);
            if (const auto pdfDocument = document->pdfDocument())
                pdfDocument->setFileURL(*newPath);
            watch(*newPath);
            Q_EMIT moved(*newPath);
        }
        break;
    }
    // An atomic replace leaves the watch on the old file: watch the path again.
    if (!m_path.isEmpty() && QFileInfo::exists(m_path) && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
}

bool OutsideChangeMonitor::fileIsAsKnown() const
{
    return !m_askingToRevert && (m_path.isEmpty() || FileStamp::of(m_path) == m_known);
}

void OutsideChangeMonitor::answerRevert(bool loadNewVersion)
{
    m_askingToRevert = false;
    // Known from now on, loaded or declined, also when the read fails: only a later change
    // asks again.
    watch(m_path);
    const auto document = m_document.lock();
    if (!loadNewVersion || !document)
        return;
    Q_EMIT aboutToReload();
    if (document->revertToSavedWithURL(m_path))
        Q_EMIT reloaded();
}

#include "moc_OutsideChangeMonitor.cpp"
