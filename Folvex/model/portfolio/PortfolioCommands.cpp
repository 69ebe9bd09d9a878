/*
 * Edits the folder tree of a portfolio and takes files out of it. An edit changes the tree,
 * registers a closure that does the opposite and then emits treeChanged(). Undo runs through these
 * same methods, so each undone step registers its own inverse in turn, which serves as the redo.
 * Renames take a detour: setting the name posts a notification, and the observer registers the
 * inverse. The static functions for extracting and opening only read embedded files and leave the
 * tree and the undo stack alone.
 */
#include "model/portfolio/PortfolioCommands.h"

#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/portfolio/FolderTrail.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFCollection.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// One command, one undo step.
class UndoGroup
{
public:
    // Opening in the constructor and closing in the destructor keeps begin and end paired on every
    // way out of the scope. A copy would close the same group twice, so copying is deleted.
    explicit UndoGroup(qbpdf::UndoManager &manager) : m_manager(manager) { m_manager.beginUndoGrouping(); }
    ~UndoGroup() { m_manager.endUndoGrouping(); }
    UndoGroup(const UndoGroup &) = delete;
    UndoGroup &operator=(const UndoGroup &) = delete;

private:
    qbpdf::UndoManager &m_manager;
};

void logMissingFolder(quint64 folderId)
{
    QBLogging::write(u"Couldn't find folder with ID: %1"_s.arg(folderId));
}

QString joinedNames(const QStringList &names)
{
    // The separator closes one quote and opens the next, while the format supplies the outermost
    // pair, so each name stands quoted on its own line.
    return u"(\n    \"%1\"\n)"_s.arg(names.join(u"\",\n    \""_s));
}

// Expects a lower-case suffix. Everything unknown counts as an image, which holds only because
// openAsNew() has already turned away names that FolderTrail::isOpenable() refuses.
DocumentType typeOfName(const QString &suffix)
{
    if (suffix == u"pdf"_s)
        return DocumentType::pdf;
    if (suffix == u"doc"_s || suffix == u"docx"_s || suffix == u"xml"_s)
        return DocumentType::word;
    return DocumentType::image;
}

// A portfolio without embedded files has no folder tree yet: an empty file list gives it one.
void ensureCollection(QBPDFDocument &portfolio)
{
    if (!portfolio.isPortfolio() || portfolio.collection())
        return;
    portfolio.embeddedFilesNamesArray();
    portfolio.processCollection();
}

} // namespace

PortfolioCommands::PortfolioCommands(std::shared_ptr<RZPDFDocument> document, QObject *parent)
    : QObject(parent), m_document(std::move(document))
{
    // The document pointer must not be null, as pdfDocument() dereferences it; the PDF inside it
    // may be missing, and then the lookups return null.
    if (const auto pdf = pdfDocument())
        ensureCollection(*pdf);
    m_renameObserver = qbpdf::NotificationCenter::defaultCenter().addObserver(
        kQBPDFFolderRenamedNotification, nullptr,
        [self = QPointer(this)](const qbpdf::Notification &notification) {
            if (self)
                self->folderRenamedNotice(notification);
        });
}

PortfolioCommands::~PortfolioCommands()
{
    // The default center lives on after this object, so the observer is withdrawn here by its
    // token.
    qbpdf::NotificationCenter::defaultCenter().removeObserver(m_renameObserver);
}

std::shared_ptr<RZPDFDocument> PortfolioCommands::newPortfolio()
{
    auto document = RZPDFDocument::create();
    const auto portfolio = QBPDFDocument::blankPortfolio();
    ensureCollection(*portfolio);
    document->setPdfDocument(portfolio);
    return document;
}

std::shared_ptr<QBPDFDocument> PortfolioCommands::pdfDocument() const
{
    return m_document->pdfDocument();
}

std::shared_ptr<QBPDFFolder> PortfolioCommands::rootFolder() const
{
    const auto pdf = pdfDocument();
    const auto collection = pdf ? pdf->collection() : nullptr;
    return collection ? collection->rootFolder() : nullptr;
}

std::shared_ptr<QBPDFFolder> PortfolioCommands::folderWithId(quint64 folderId) const
{
    const auto pdf = pdfDocument();
    return pdf ? pdf->folderWithId(folderId) : nullptr;
}

void PortfolioCommands::registerInverse(std::function<void(PortfolioCommands &)> action)
{
    // The undo stack belongs to the document, which others may hold longer than this object. The
    // guarded pointer turns a step left behind into one that does nothing.
    m_document->undoManager().registerUndo([self = QPointer(this), action = std::move(action)] {
        if (self)
            action(*self);
    });
    // Undo and redo pass through here as well, so they too leave the document marked as edited.
    m_document->setDocumentEdited(true);
}

void PortfolioCommands::changed()
{
    Q_EMIT treeChanged();
}

// Names are refused at two points: here, when no file object can be made from the path, and in
// addFiles(), when the document does not take the file. Both end up in one list and one log entry.
QStringList PortfolioCommands::addFilesAtPaths(const QStringList &paths, const std::shared_ptr<QBPDFFolder> &folder)
{
    QStringList refused;
    QList<std::shared_ptr<QBPDFFile>> files;
    for (const QString &path : paths) {
        // A folder from disk is no file to embed; the engine would only log it.
        const auto file = QFileInfo(path).isDir() ? nullptr : QBPDFFile::fileWithURL(QUrl::fromLocalFile(path), folder);
        if (file)
            files.append(file);
        else
            refused.append(QFileInfo(path).fileName());
    }
    refused += addFiles(files);
    if (!refused.isEmpty())
        QBLogging::write(u"Could not add the following files: %1"_s.arg(joinedNames(refused)));
    return refused;
}

QStringList PortfolioCommands::addFiles(const QList<std::shared_ptr<QBPDFFile>> &files)
{
    const auto pdf = pdfDocument();
    QList<std::shared_ptr<QBPDFFile>> added;
    QStringList refused;
    for (const auto &file : files) {
        if (pdf && pdf->addFile(file))
            added.append(file);
        else
            refused.append(file->name());
    }
    // When nothing was added there is neither an undo step nor a signal.
    if (added.isEmpty())
        return refused;
    const QList<std::shared_ptr<QBPDFFSNode>> nodes(added.begin(), added.end());
    // Captures only the files really added, so undo cannot remove a file that was there before and
    // caused a refusal.
    registerInverse([nodes](PortfolioCommands &commands) { commands.removeFiles(nodes); });
    changed();
    return refused;
}

std::shared_ptr<QBPDFFolder> PortfolioCommands::addNewFolder(const std::shared_ptr<QBPDFFolder> &parent)
{
    if (!parent)
        return nullptr;
    // The new folder is not part of the tree until addFolder() links it.
    auto folder = parent->createSubfolder();
    return addFolder(folder) ? folder : nullptr;
}

bool PortfolioCommands::addFolder(const std::shared_ptr<QBPDFFolder> &folder)
{
    // A folder without a parent ID goes under the root, whose ID is 0. The parent is looked up by
    // ID each time because a redo may run after the tree was read anew, when older folder objects
    // no longer belong to it.
    const quint64 parentId = folder->parentFolderId().value_or(0);
    const auto parent = folderWithId(parentId);
    if (!parent) {
        logMissingFolder(parentId);
        return false;
    }
    if (!parent->addSubfolder(folder))
        return false;
    registerInverse([folder](PortfolioCommands &commands) { commands.removeFolder(folder); });
    changed();
    // Comes after treeChanged(), so a view that reloads on the first signal can already find the
    // folder on this one.
    Q_EMIT folderAdded(folder);
    return true;
}

void PortfolioCommands::removeFiles(const QList<std::shared_ptr<QBPDFFSNode>> &nodes)
{
    // removeNodes() calls itself and registers several inverses, so the group is opened once, out
    // here, around the whole run.
    const UndoGroup group(m_document->undoManager());
    removeNodes(nodes);
}

void PortfolioCommands::removeNodes(const QList<std::shared_ptr<QBPDFFSNode>> &nodes)
{
    const auto pdf = pdfDocument();
    QList<std::shared_ptr<QBPDFFile>> copies;
    QStringList failed;
    for (const auto &node : nodes) {
        if (const auto folder = node->asFolder()) {
            // Works on its own copy of the child list, because the calls below take children out
            // of the folder while the loop runs.
            removeNodes(QList(folder->childItems()));
            // Contents first, then the folder, because undo runs the steps in reverse. For a
            // folder F holding file a, "add a" is registered before "add F", so undo links F first
            // and then finds it there to receive a.
            removeFolder(folder);
            continue;
        }
        const auto file = node->asFile();
        // The copy is made before the removal, as undo adds the copy and not the removed object.
        const auto copy = file ? std::dynamic_pointer_cast<QBPDFFile>(file->copy()) : nullptr;
        if (copy && pdf && pdf->removeFile(file))
            copies.append(copy);
        else
            failed.append(node->name());
    }
    // All files of this level share one inverse; each nested folder registers its own in its own
    // call.
    if (!copies.isEmpty()) {
        registerInverse([copies](PortfolioCommands &commands) { commands.addFiles(copies); });
        changed();
    }
    if (!failed.isEmpty())
        QBLogging::write(u"Could not remove the following files: %1"_s.arg(joinedNames(failed)));
}

bool PortfolioCommands::removeFolder(const std::shared_ptr<QBPDFFolder> &folder)
{
    const quint64 parentId = folder->parentFolderId().value_or(0);
    const auto parent = folderWithId(parentId);
    // Looks up the folder object now in the tree, since the one passed in may come from an undo
    // step older than the present tree.
    const auto current = parent ? pdfDocument()->folderWithId(folder->folderId(), parent) : nullptr;
    // A search that ends at the parent itself is refused as well: a folder is not its own child,
    // so there is nothing to unlink.
    if (!current || current == parent) {
        logMissingFolder(folder->folderId());
        return false;
    }
    parent->removeFSNode(current);
    // Captures the object taken out of the tree, not the argument, so undo links that same object
    // back.
    registerInverse([current](PortfolioCommands &commands) { commands.addFolder(current); });
    changed();
    return true;
}

void PortfolioCommands::renameFolder(const std::shared_ptr<QBPDFFolder> &folder, const QString &name)
{
    // The root has no parent and so cannot be renamed here. No inverse is registered in this
    // method; folderRenamedNotice() does that.
    const auto parent = folder ? folder->parentFolder() : nullptr;
    if (!parent || name == folder->name())
        return;
    folder->setName(parent->complyingSubfolderNameFromName(name));
}

bool PortfolioCommands::renameFolderID(quint64 folderId, const QString &name)
{
    const auto folder = folderWithId(folderId);
    if (!folder) {
        logMissingFolder(folderId);
        return false;
    }
    // The name is passed on as given, without the check for siblings in renameFolder(), because
    // undo hands in a name the folder had before.
    folder->setName(name);
    return true;
}

void PortfolioCommands::folderRenamedNotice(const qbpdf::Notification &notification)
{
    // Every portfolio's folders post here: only this one's register a step.
    const auto *renamed = static_cast<const QBPDFFSNode *>(notification.sender.get());
    // The cast only serves to call asFolder(); the node is not changed.
    const auto folder = renamed ? const_cast<QBPDFFSNode *>(renamed)->asFolder() : nullptr;
    // Compares the object and not just the ID, because folders of two open portfolios can share an
    // ID such as 3.
    if (!folder || folderWithId(folder->folderId()) != folder)
        return;
    const quint64 folderId = folder->folderId();
    const QString oldName = notification.userInfo.value(u"oldName"_s).toString();
    // Renaming A to B registers "rename to A". Undoing that posts a notice with the old name B,
    // which registers the redo.
    registerInverse([folderId, oldName](PortfolioCommands &commands) { commands.renameFolderID(folderId, oldName); });
    changed();
}

QString PortfolioCommands::extractionName(const QBPDFFile &file)
{
    return file.suggestedExportName();
}

std::optional<QString> PortfolioCommands::extractAs(const QBPDFFile &file, const QString &path, QString *error)
{
    QString target = path;
    const QString suffix = QFileInfo(extractionName(file)).suffix().toLower();
    // A path "report" for a stored "notes.PDF" becomes "report.pdf", while "report.txt" stays as
    // typed. Callers must use the returned path, since it can differ from the one they passed.
    if (QFileInfo(path).suffix().isEmpty() && !suffix.isEmpty())
        target += u'.' + suffix;
    QString reason;
    if (file.writeEmbeddedFileToURL(QUrl::fromLocalFile(target), false, &reason))
        return target;
    if (error)
        *error = tr("\u201c%1\u201d could not be extracted. %2").arg(file.name(), reason);
    return std::nullopt;
}

PortfolioCommands::Extraction PortfolioCommands::extractTo(const QList<std::shared_ptr<QBPDFFile>> &files,
                                                           const QString &folder, const ConflictAsker &ask)
{
    Extraction extraction;
    Conflict last;
    bool applyToAll = false;
    const QDir target(folder);
    for (const auto &file : files) {
        const QString name = extractionName(*file);
        // An empty name would make the target path the folder itself.
        if (name.isEmpty()) {
            extraction.errors.append(tr("\u201c%1\u201d could not be extracted: its name names no file.").arg(file->name()));
            continue;
        }
        const QString path = target.filePath(name);
        // exists() follows links and says no for a link whose target is gone, so links are tested
        // separately and count as conflicts too. Checking just before each write also catches two
        // embedded files of the same name in one run: the second meets the first on disk.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            if (!applyToAll) {
                last = ask(name);
                // Once an answer applies to all, it stays in `last` and settles every later
                // conflict without asking.
                applyToAll = last.applyToAll;
            }
            if (last.answer == ConflictAnswer::stop) {
                // Files written before the stop stay on disk and in the written list.
                extraction.stopped = true;
                break;
            }
            if (last.answer == ConflictAnswer::dontReplace)
                continue;
        }
        QString error;
        if (const auto written = extractAs(*file, path, &error))
            extraction.written.append(*written);
        else
            extraction.errors.append(error);
    }
    return extraction;
}

std::shared_ptr<RZPDFDocument> PortfolioCommands::openAsNew(const QBPDFFile &file, DocumentAlert *error)
{
    const auto fail = [&](const QString &message, const QString &informative) {
        if (error)
            *error = {message, informative, {}, 0};
        return nullptr;
    };
    if (!FolderTrail::isOpenable(file.name())) {
        if (error)
            *error = notOpenableAlert(file.name());
        return nullptr;
    }
    const std::optional<QByteArray> bytes = file.data();
    if (!bytes)
        return fail(tr("\u201c%1\u201d cannot be read.").arg(file.name()), tr("The embedded file is damaged."));
    const QString suffix = QFileInfo(file.name()).suffix().toLower();
    auto document = RZPDFDocument::create();
    // The MIME type is matched by extension alone because the name belongs to an embedded file and
    // is no path on disk that could be read.
    const OpenResult result = OpenPipeline(document).readFromData(
        *bytes, typeOfName(suffix), QMimeDatabase().mimeTypeForFile(file.name(), QMimeDatabase::MatchExtension).name());
    if (!result.opened) {
        // The pipeline's own message wins; the general text below is for a failure that came
        // without one.
        if (result.error)
            return fail(result.error->message, result.error->informativeText);
        return fail(tr("\u201c%1\u201d cannot be opened as a new document.").arg(file.name()),
                    tr("It is damaged or protected by a password: extract it and open the copy."));
    }
    // An untitled copy: saving asks where, and nothing flows back into the portfolio.
    document->setFileURL({});
    // Marked as edited because the contents have no file of their own yet.
    document->setDocumentEdited(true);
    return document;
}

DocumentAlert PortfolioCommands::notOpenableAlert(const QString &name)
{
    return {tr("\u201c%1\u201d cannot be opened as a new document.").arg(name),
            tr("Folvex opens PDF documents, pictures and word-processor documents. Extract the file to use it with "
               "another program."),
            {},
            0};
}

#include "moc_PortfolioCommands.cpp"
