#pragma once

#include "model/document/DocumentAlert.h"

#include <QBPDFKit/support/NotificationCenter.h>

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QBPDFDocument;
class QBPDFFile;
class QBPDFFolder;
class QBPDFFSNode;
class RZPDFDocument;

// What changes a portfolio and what takes files out of it: adding files from disk, adding,
// removing and renaming folders, removing files, extracting files and opening them as new
// documents. Every change goes into the engine's portfolio tree of the document and leaves its
// inverse on the document's undo stack (one step per command), which marks the document
// edited; a save writes the changes. Undo steps name folders by ID, so a step whose folder is
// gone changes nothing. Widget-free: the window and folvexdoc drive the same code. Main thread.
class PortfolioCommands : public QObject
{
    Q_OBJECT
public:
    // The answer to a file that exists where a file is extracted.
    enum class ConflictAnswer { dontReplace, replace, stop };
    struct Conflict
    {
        ConflictAnswer answer = ConflictAnswer::dontReplace;
        bool applyToAll = false;
    };
    // Asked with the file's name for each existing target while no answer applies to all.
    using ConflictAsker = std::function<Conflict(const QString &name)>;
    struct Extraction
    {
        QStringList written;
        // One line per file not written for a fault (a conflict skipped is none).
        QStringList errors;
        bool stopped = false;
    };

    explicit PortfolioCommands(std::shared_ptr<RZPDFDocument> document, QObject *parent = nullptr);
    ~PortfolioCommands() override;

    // A new untitled document holding the engine's empty portfolio.
    static std::shared_ptr<RZPDFDocument> newPortfolio();

    std::shared_ptr<RZPDFDocument> document() const { return m_document; }
    // The portfolio's root folder; none when the document is no portfolio.
    std::shared_ptr<QBPDFFolder> rootFolder() const;
    std::shared_ptr<QBPDFFolder> folderWithId(quint64 folderId) const;

    // Adds the files at `paths` to `folder` as one undo step. Returns the names not added: what
    // cannot be read (a folder among them) and names the folder has already, case ignored.
    QStringList addFilesAtPaths(const QStringList &paths, const std::shared_ptr<QBPDFFolder> &folder);
    // Adds the files to the folders their keys name; the names of those refused.
    QStringList addFiles(const QList<std::shared_ptr<QBPDFFile>> &files);
    // A new folder "New Folder" (made unique) in `parent`; none when it could not be linked.
    std::shared_ptr<QBPDFFolder> addNewFolder(const std::shared_ptr<QBPDFFolder> &parent);
    // Links the folder into the folder its parent ID names; false, logged, when that is gone.
    bool addFolder(const std::shared_ptr<QBPDFFolder> &folder);
    // Removes the nodes as one undo step: a folder's contents first, then the folder.
    void removeFiles(const QList<std::shared_ptr<QBPDFFSNode>> &nodes);
    // False, logged, when the folder is no longer in the tree.
    bool removeFolder(const std::shared_ptr<QBPDFFolder> &folder);
    // The name typed for a folder: made valid and unique among its siblings; nothing for its own name.
    void renameFolder(const std::shared_ptr<QBPDFFolder> &folder, const QString &name);
    // False, logged, when no folder has the ID.
    bool renameFolderID(quint64 folderId, const QString &name);

    // The name an extracted file gets: the last component of its stored name, without control
    // characters; empty when nothing is left.
    static QString extractionName(const QBPDFFile &file);
    // Writes the file to `path` (its extension added when the name has none), replacing what
    // is there: the path written, or none with `error` naming the file.
    static std::optional<QString> extractAs(const QBPDFFile &file, const QString &path, QString *error);
    // Writes each file into `folder` under its extraction name, never anywhere else; an
    // existing file is kept, replaced, or ends the run as `ask` answers.
    static Extraction extractTo(const QList<std::shared_ptr<QBPDFFile>> &files, const QString &folder,
                                const ConflictAsker &ask);
    // A new untitled, edited document read from the file's bytes; none with `error` set when
    // the file is not of a type that opens, or does not read.
    static std::shared_ptr<RZPDFDocument> openAsNew(const QBPDFFile &file, DocumentAlert *error);
    // What a node that does not open as a document (a folder, a file of another type) is told.
    static DocumentAlert notOpenableAlert(const QString &name);

Q_SIGNALS:
    // The tree changed (a command, its undo or redo): views and the folder pop-up read it again.
    void treeChanged();
    // A folder was added (by New Folder, or by undo or redo).
    void folderAdded(const std::shared_ptr<QBPDFFolder> &folder);

private:
    std::shared_ptr<QBPDFDocument> pdfDocument() const;
    // Registers `action` as the inverse of a change, which marks the document edited.
    void registerInverse(std::function<void(PortfolioCommands &)> action);
    // Removes the nodes without opening an undo group; the files removed are collected.
    void removeNodes(const QList<std::shared_ptr<QBPDFFSNode>> &nodes);
    void folderRenamedNotice(const qbpdf::Notification &notification);
    void changed();

    std::shared_ptr<RZPDFDocument> m_document;
    qbpdf::NotificationCenter::Token m_renameObserver = 0;
};
