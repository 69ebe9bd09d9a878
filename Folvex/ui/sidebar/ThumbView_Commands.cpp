// The grid's page commands, its clipboard, its context menu and its drags and drops.
#include "ui/sidebar/ThumbView.h"

#include "model/commands/PageDragCodec.h"
#include "model/document/DocumentAlert.h"
#include "model/document/DocumentController.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZFileWalk.h"
#include "model/page/RZPDFPage.h"
#include "platform/QBLogging.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/editing/InsertImagePanel.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/stationery/NewDocumentCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// On the clipboard: pages were copied from a grid (the pages themselves stay in the process).
const QString kCopiedPagesType = u"application/x-folvex-copied-pages"_s;
// Page data other programs drop or paste, and the file names it is inserted from.
const std::pair<QString, QString> kDataTypes[] = {{u"application/pdf"_s, u"dropped.pdf"_s},
                                                  {u"image/png"_s, u"dropped.png"_s},
                                                  {u"image/tiff"_s, u"dropped.tiff"_s}};

// The pages last copied from a grid: a document of copies, shared by every window.
std::shared_ptr<RZPDFDocument> &copiedPages()
{
    // The static is made on the first call, as null, and handed out by reference so that copy()
    // can assign to it. It keeps the copied document alive until the next copy, whatever becomes
    // of the grid it came from.
    static std::shared_ptr<RZPDFDocument> pages;
    return pages;
}

// The document's address in hexadecimal: an object at 0x1a2b gives "1a2b". It identifies a
// document within this process and while that document lives, so compare it with the id of a live
// document, as dropActionFor() does.
QString documentId(const RZPDFDocument &document)
{
    return QString::number(quintptr(&document), 16);
}

bool hasLocalFiles(const QMimeData &data)
{
    // Looks at the URLs without touching the disk, which keeps it cheap for the stream of drag
    // move events. A folder counts too, so localFiles() may still come back empty after this said
    // yes.
    const QList<QUrl> urls = data.urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

// The files dropped; a folder brings the PDFs and pictures below it, in name order.
QStringList localFiles(const QMimeData &data)
{
    QStringList paths;
    for (const QUrl &url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir()) {
            // A file named directly is taken whatever its suffix; the suffix filter below is for
            // what a folder holds. Files that give no pages are listed by report() later.
            paths.append(path);
            continue;
        }
        const QStringList insertable = QStringList{u"pdf"_s} + DocumentController::imageSuffixes();
        RZFileWalk::enumerateFiles(path, insertable, [&paths](const QString &found) {
            // A folder can bear a matching name too, such as "scans.pdf", and must not be passed
            // on as a file.
            if (QFileInfo(found).isFile())
                paths.append(found);
            return true;
        });
    }
    return paths;
}

} // namespace

// Builds the menu once; the actions live as long as the menu, which is a child of the grid. Which
// of them are enabled is settled each time the menu opens.
void ThumbView::makeContextMenu()
{
    m_contextMenu = new QMenu(tr("Selected Pages"), this);
    // Enabled while a page is selected, while the clipboard holds pages, always.
    QList<QAction *> onPages;
    QAction *paste = nullptr;
    onPages.append(m_contextMenu->addAction(tr("Cut Pages"), this, &ThumbView::cut));
    onPages.append(m_contextMenu->addAction(tr("Copy Pages"), this, &ThumbView::copy));
    paste = m_contextMenu->addAction(tr("Paste Pages"), this, &ThumbView::paste);
    onPages.append(m_contextMenu->addAction(tr("Delete Pages"), this, &ThumbView::deleteSelected));
    m_contextMenu->addSeparator();
    onPages.append(m_contextMenu->addAction(tr("New Document from Pages"), this, &ThumbView::newFromSelection));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(tr("Insert Pages from File…"), this, qOverload<>(&ThumbView::insertFromFiles));
    QAction *blankPage = m_contextMenu->addAction(tr("Insert Blank Page…"), this, &ThumbView::insertBlankPage);
    m_contextMenu->addSeparator();
    // Positive degrees turn the pages left, negative ones right, hence 90 here and -90 below.
    onPages.append(m_contextMenu->addAction(tr("Rotate Pages Left"), this, [this] { rotateSelected(90); }));
    onPages.append(m_contextMenu->addAction(tr("Rotate Pages Right"), this, [this] { rotateSelected(-90); }));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(tr("Select All Pages"), this, &ThumbView::selectAll);
    // Selection and clipboard change between two openings, so the states are worked out just
    // before the menu shows. The list and pointers are captured by value because the locals are
    // gone by then.
    connect(m_contextMenu, &QMenu::aboutToShow, this, [this, onPages, paste, blankPage] {
        const bool pages = hasPageSelected();
        for (QAction *action : onPages)
            action->setEnabled(pages);
        paste->setEnabled(canPaste());
        blankPage->setEnabled(pages || m_selection.hasGapSelection());
    });
}

// Null covers two cases: with no document or selection it returns silently, while a refused copy
// has already been shown to the user. Callers can therefore just stop on null without a message of
// their own.
std::shared_ptr<RZPDFDocument> ThumbView::copyOfSelection(const QString &command)
{
    const auto document = m_document.lock();
    if (!document || !hasPageSelected())
        return nullptr;
    QString refusal;
    auto copied = PageListCommands::copyOfPages(*document, selectedIndexes(), &refusal);
    if (!copied)
        QMessageBox::warning(this, command, refusal);
    return copied;
}

void ThumbView::newFromSelection()
{
    if (const auto copied = copyOfSelection(tr("New Document from Pages"))) {
        copied->setDocumentEdited(true);
        // The receiver has to keep a reference of its own, as the local one ends with this block.
        Q_EMIT newDocumentWanted(copied);
    }
}

// Shows at most one message: the list of refused files takes precedence over the general refusal.
// The answer is the outcome's own truth value, not whether a box was shown, so callers can use it
// to decide on follow-up steps.
bool ThumbView::report(const PageListCommands::Outcome &outcome)
{
    if (!outcome.refusedFiles.isEmpty())
        QMessageBox::warning(this, tr("Insert Pages"),
                             tr("These files gave no pages:\n%1").arg(outcome.refusedFiles.join(u'\n')));
    if (outcome.refusal && outcome.refusedFiles.isEmpty())
        QMessageBox::warning(this, tr("Pages"), *outcome.refusal);
    return bool(outcome);
}

std::shared_ptr<RZPDFDocument> ThumbView::copiedPagesIn(const QMimeData &data)
{
    // The marker format says that pages were copied, but the pages come from copiedPages(). That
    // is null until something has been copied in this process, so the answer can be null even with
    // the marker there.
    return data.hasFormat(kCopiedPagesType) ? copiedPages() : nullptr;
}

void ThumbView::deleteSelected()
{
    // The hook lets the undo step bring back this grid's selection along with the pages.
    if (const auto document = m_document.lock(); document && hasPageSelected())
        report(PageListCommands::deletePages(*document, selectedIndexes(), viewHook()));
}

void ThumbView::copy()
{
    const auto copied = copyOfSelection(tr("Copy Pages"));
    if (!copied)
        return;
    // Replaced only after the copy was made, so a refused copy leaves both the earlier pages and
    // the clipboard as they were. cut() relies on this to tell whether copying worked.
    copiedPages() = copied;
    auto *data = new QMimeData;
    data->setData(kCopiedPagesType, documentId(*copied).toUtf8());
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void ThumbView::cut()
{
    const auto document = m_document.lock();
    if (!document || !hasPageSelected())
        return;
    // Nothing is deleted unless the copy is made.
    if (!document->permissions().canAssembleDocument()) {
        // Checked before copying, so that a cut which may not delete pages does not replace what
        // was copied earlier.
        QMessageBox::warning(this, tr("Cut Pages"), PageListCommands::assemblyRefusal());
        return;
    }
    // copy() returns nothing, so its success is read from the change of this pointer. Holding the
    // old document here also keeps its address in use, so the new copy cannot compare equal to it
    // by chance.
    const auto previous = copiedPages();
    copy();
    if (copiedPages() == previous)
        return;
    // The action name is set after the deletion, and only if it succeeded, so that the undo step
    // just made reads as a cut and no earlier step is renamed.
    if (report(PageListCommands::deletePages(*document, selectedIndexes(), viewHook())))
        document->undoManager().setActionName(PageListCommands::cutActionName);
}

bool ThumbView::canPaste() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !document())
        return false;
    // The marker without pages in this process is not enough by itself; the data must then pass as
    // files, PDF or image data. Permissions are left to paste(), which tells the user why it
    // refuses.
    return (data->hasFormat(kCopiedPagesType) && copiedPages()) || dropActionFor(*data) != Qt::IgnoreAction;
}

void ThumbView::paste()
{
    const auto document = m_document.lock();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!document || !data)
        return;
    if (!document->permissions().canModify()) {
        QMessageBox::warning(this, tr("Paste Pages"), PageListCommands::modifyRefusal());
        return;
    }
    const qint64 gap = PageListCommands::insertionGap(m_selection, m_layout.pageCount());
    const auto copied = copiedPages();
    // The local `copied` keeps the source document alive through the insertion. All its pages go
    // in, so a copy of three pages gives the indexes 0, 1 and 2.
    if (data->hasFormat(kCopiedPagesType) && copied) {
        QList<qint64> all;
        for (qint64 index = 0; index < copied->pageCount(); ++index)
            all.append(index);
        // Each paste inserts copies of its own.
        report(PageListCommands::copyPagesInto(*copied, all, *document, gap, viewHook()));
    } else if (dropMimeData(*data, gap, Qt::CopyAction)) {
        // The insertion has named its own undo step by now; the name is replaced only when pages
        // went in. Passing the copy action above keeps a paste out of the move branch of
        // dropMimeData().
        document->undoManager().setActionName(PageListCommands::pasteActionName);
    }
}

void ThumbView::rotateSelected(qint64 degrees)
{
    // Rotating leaves the number and order of the pages alone, so no selection hook is passed.
    if (const auto document = m_document.lock(); document && hasPageSelected())
        report(PageListCommands::rotatePages(*document, selectedIndexes(), degrees));
}

void ThumbView::insertFromFiles()
{
    insertFromFiles(InsertImagePanel::chooseFiles(this, tr("Insert Pages")));
}

void ThumbView::insertFromFiles(const QStringList &paths)
{
    if (!paths.isEmpty())
        insertFiles(paths, PageListCommands::insertionGap(m_selection, m_layout.pageCount()));
}

void ThumbView::insertBlankPage()
{
    const auto document = m_document.lock();
    if (!document || !m_pageView)
        return;
    if (!document->permissions().canAssembleDocument()) {
        QMessageBox::warning(this, tr("Insert Blank Page"), PageListCommands::assemblyRefusal());
        return;
    }
    const qint64 first = m_selection.firstPageSelected();
    // A selected gap, no selection or an index beyond the last page all count as no page and pass
    // -1. With five pages and the third one first in the selection, 2 is passed.
    const bool onPage = !m_selection.hasGapSelection() && first >= 0 && first < document->pageCount();
    NewDocumentCommands::newPageFromStationery(*m_pageView, onPage ? first : -1);
}

qint64 ThumbView::insertFiles(const QStringList &paths, qint64 gap)
{
    const auto document = m_document.lock();
    if (!document)
        return 0;
    // Called with the file and the number of the attempt: the first prompt names the file, later
    // ones say the password was wrong. Cancel gives nullopt, whereas OK on an empty field gives an
    // empty password, which is still an answer.
    const auto passwords = [this](const QString &path, int attempt) -> std::optional<QString> {
        bool ok = false;
        const QString prompt = attempt == 1 ? tr("“%1” is protected by a password.").arg(QFileInfo(path).fileName())
                                            : tr("Password Incorrect. Try Again.");
        const QString password = QInputDialog::getText(this, tr("Password"), prompt, QLineEdit::Password, QString(), &ok);
        return ok ? std::optional(password) : std::nullopt;
    };
    // Taken from the selection before the insertion, which changes the page list the selection
    // refers to.
    const QSizeF pageSize = PageListCommands::imagePageSize(
        *document, PageListCommands::lastSelectedPage(m_selection, m_layout.pageCount()));
    const auto outcome = PageListCommands::insertFiles(*document, paths, gap, pageSize, passwords, viewHook());
    // Reported on success as well, since the outcome can carry refused files to list.
    report(outcome);
    return outcome ? outcome.count : 0;
}

// --- Dragging ---

std::unique_ptr<QMimeData> ThumbView::dragData(QString *failure)
{
    const auto document = m_document.lock();
    const QList<qint64> indexes = selectedIndexes();
    if (!document || indexes.isEmpty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    // dropActionFor() finds the source grid by the token and then checks the document id and
    // indexes, so a drag goes stale if that grid closes or shows another document meanwhile.
    data->setData(PageDragCodec::mimeType,
                  PageDragCodec::encode({m_token, QCoreApplication::applicationPid(), documentId(*document), indexes}));
    // Out of the program the pages go as a PDF file, written whole before it is offered.
    // Without the copy permission no file is offered; a file that could not be written whole is
    // not offered either, and the user is told once the drag is over.
    QString refusal;
    // Replacing the pointer lets go of the previous drag's folder, and QTemporaryDir removes its
    // folder when destroyed. The new one must outlive this call because the receiver may read the
    // file after the drop.
    m_dragFolder = std::make_shared<QTemporaryDir>();
    const auto copied = PageListCommands::copyOfPages(*document, indexes, &refusal);
    if (copied && m_dragFolder->isValid()) {
        // "report.v2.pdf" becomes "report.v2 (dragged).pdf", and a document without a file name
        // becomes "Untitled (dragged).pdf".
        const QString base = QFileInfo(document->fileURL()).completeBaseName();
        const QString path = m_dragFolder->filePath(tr("%1 (dragged)").arg(base.isEmpty() ? tr("Untitled") : base)
                                                    + u".pdf"_s);
        DocumentAlert alert;
        QFile written(path);
        // The order matters: the file is opened for reading only once it has been written whole.
        // It is then offered twice, as a file URL and as PDF bytes, for receivers that take one or
        // the other.
        if (copied->writeSafelyToURL(path, SaveOperation::saveTo, SavePlan(), &alert) && written.open(QIODevice::ReadOnly)) {
            data->setUrls({QUrl::fromLocalFile(path)});
            data->setData(u"application/pdf"_s, written.readAll());
        } else if (failure) {
            *failure = alert.oneLine();
        }
    }
    return data;
}

void ThumbView::startDrag()
{
    QString failure;
    auto data = dragData(&failure);
    if (!data)
        return;
    const auto document = m_document.lock();
    const QList<qint64> indexes = selectedIndexes();
    QDrag drag(this);
    drag.setMimeData(data.release());
    // Uses a thumbnail already in the cache and renders nothing, so the drag starts at once;
    // without one it goes without a picture. The document and first index exist, because
    // dragData() gave data.
    if (const auto thumbnail = m_renderer ? m_renderer->cache().find(PageDrawing::thumbnailKey(*document->pageAtIndex(indexes.first())))
                                          : std::nullopt) {
        QPixmap image = QPixmap::fromImage(thumbnail->scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor::fromRgbF(1, 0, 0, 0.75f));
        painter.setPen(Qt::NoPen);
        // The painter works in device-independent units, hence the division. For a picture 120
        // wide at ratio 1 the badge runs from 88 to 118, leaving 2 at the right and at the top.
        const QRectF badge(image.width() / image.devicePixelRatio() - 32, 2, 30, 30);
        painter.drawEllipse(badge);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
        painter.drawText(badge, Qt::AlignCenter, QString::number(indexes.size()));
        // Painting must have ended before the pixmap is handed to the drag.
        painter.end();
        drag.setPixmap(image);
    }
    m_dragging = true;
    // Blocks until the drop, which a grid of this program handles inside this call. The result is
    // not used: a move within the grid is done by dropMimeData(), so no pages may be deleted here
    // afterwards.
    drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_dragging = false;
    // Shown after the drag, since a message box earlier would interrupt it.
    if (!failure.isEmpty()) {
        QBLogging::write(u"Error creating drop file: %1"_s.arg(failure));
        QMessageBox::warning(this, tr("Drag Pages"), tr("The dragged pages could not be written as a PDF file: %1").arg(failure));
    }
}

Qt::DropAction ThumbView::dropActionFor(const QMimeData &data) const
{
    if (!document())
        return Qt::IgnoreAction;
    // Tested before the files, because a page drag usually carries a file URL as well and would
    // otherwise be inserted from that file.
    if (data.hasFormat(PageDragCodec::mimeType)) {
        // A payload of another process, or of a grid that is gone, is no page drop.
        const auto payload = PageDragCodec::decode(data.data(PageDragCodec::mimeType));
        ThumbView *source = payload ? viewForToken(payload->token) : nullptr;
        const auto sourceDocument = source ? source->document() : nullptr;
        if (!sourceDocument || documentId(*sourceDocument) != payload->documentId
            || !PageListCommands::checkedIndexes(payload->indexes, sourceDocument->pageCount()))
            return Qt::IgnoreAction;
        // Pages move only within the same grid; another grid gets copies, even if it shows the
        // same document.
        return source == this ? Qt::MoveAction : Qt::CopyAction;
    }
    if (hasLocalFiles(data))
        return Qt::CopyAction;
    for (const auto &[type, name] : kDataTypes) {
        if (data.hasFormat(type))
            return Qt::CopyAction;
    }
    return Qt::IgnoreAction;
}

qint64 ThumbView::dropGap(const QPointF &viewportPoint) const
{
    // Gap -1 lies before the first page and gap n after the page with index n, so five pages allow
    // -1 to 4. An empty document leaves just -1.
    return std::clamp<qint64>(m_layout.hit(toGrid(viewportPoint)).location, -1, m_layout.pageCount() - 1);
}

bool ThumbView::dropMimeData(const QMimeData &data, qint64 gap, Qt::DropAction action)
{
    const auto document = m_document.lock();
    if (!document || dropActionFor(data) == Qt::IgnoreAction)
        return false;
    if (data.hasFormat(PageDragCodec::mimeType)) {
        // Payload and source are used without a null check because dropActionFor() above has just
        // validated both. Keep that call first.
        const auto payload = PageDragCodec::decode(data.data(PageDragCodec::mimeType));
        ThumbView *source = viewForToken(payload->token);
        if (source == this && action == Qt::MoveAction)
            return report(PageListCommands::movePages(*document, payload->indexes, gap, viewHook()));
        return report(PageListCommands::copyPagesInto(*source->document(), payload->indexes, *document, gap, viewHook()));
    }
    // Files win over raw data; the data types below are tried when no usable path was found, PDF
    // before the images.
    if (const QStringList paths = localFiles(data); !paths.isEmpty())
        return insertFiles(paths, gap) > 0;
    for (const auto &[type, name] : kDataTypes) {
        if (!data.hasFormat(type))
            continue;
        // insertFiles() works on paths, so the data goes through a temporary file. The folder is
        // removed on return, after the insertion has finished.
        QTemporaryDir folder;
        QFile file(folder.filePath(name));
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(data.data(type)) < 0)
            return false;
        // Closing flushes the buffered bytes, so the insertion reads the complete file.
        file.close();
        return insertFiles({file.fileName()}, gap) > 0;
    }
    return false;
}

void ThumbView::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends move events only after the enter event was accepted, so entering applies the same
    // test.
    dragMoveEvent(event);
}

void ThumbView::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction action = event->mimeData() ? dropActionFor(*event->mimeData()) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    const qint64 gap = dropGap(event->position());
    // Move events come in a stream, so the grid is repainted only when the pointer reaches another
    // gap.
    if (!m_selection.hasDragHighlightLocation() || m_selection.dragHighlightLocation() != gap) {
        m_selection.setDragHighlightLocation(gap);
        viewport()->update();
    }
    // Sets the action chosen here rather than the one proposed, so the cursor shows move within
    // the grid and copy elsewhere.
    event->setDropAction(action);
    event->accept();
}

void ThumbView::dragLeaveEvent(QDragLeaveEvent *)
{
    m_selection.clearDragHighlightLocation();
    viewport()->update();
}

void ThumbView::dropEvent(QDropEvent *event)
{
    // Cleared before the drop changes the pages, as the highlighted gap refers to the old page
    // list.
    m_selection.clearDragHighlightLocation();
    const Qt::DropAction action = dropActionFor(*event->mimeData());
    // An insertion that brought in nothing counts as not taken, and the event is ignored.
    if (action != Qt::IgnoreAction && dropMimeData(*event->mimeData(), dropGap(event->position()), action)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
    viewport()->update();
}
