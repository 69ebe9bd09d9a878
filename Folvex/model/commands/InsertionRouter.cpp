/*
 * Turns pasted, dropped or opened data into objects on the editing page or into new pages of the
 * document. Data goes through insert, which picks one handler by format; a handler adds objects
 * through ObjectEditCommands or the cell placer, or adds pages through insertPages, which also
 * moves the view. A failure returns false and leaves its message in m_refusal, which paste, drop,
 * insert and addFiles clear as they start. pasteStep puts paste in an undo group, and drop runs
 * pasteStep before it moves the selected objects to the drop point.
 */
#include "model/commands/InsertionRouter.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageInsertion.h"
#include "model/commands/TextBoxPayload.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/import/DocumentImport.h"
#include "model/import/FileContentType.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"
#include "model/richtext/RZRichTextCodec.h"
#include "model/view/editing/CopyBuffer.h"
#include "model/view/editing/PageViewContext.h"
#include "platform/FinderOrder.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("InsertionRouter", text);
}

// URLs that do not name local files are left out, so data with web links alone gives an empty list
// and insert goes on to the other formats.
QStringList localFiles(const QMimeData &data)
{
    QStringList paths;
    for (const QUrl &url : data.urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

} // namespace

InsertionRouter::InsertionRouter(PageViewContext &context, ObjectEditCommands &commands, bool facing)
    : m_context(context), m_commands(commands), m_facing(facing)
{
}

// Returns false whatever the message, so that a caller can record the reason and fail in one
// statement.
bool InsertionRouter::refuse(const QString &message)
{
    m_refusal = message;
    return false;
}

QString InsertionRouter::securePDFMessage()
{
    return tr("Folvex does not open secure PDFs");
}

// Width and height are compared in that order: 612 by 792 is in the table, 792 by 612 is not.
// addPDF uses the answer to tell a page from a picture.
bool InsertionRouter::isStandardPageSize(QSizeF size)
{
    static const QSizeF sizes[] = {{612, 792}, {595, 842}, {612, 1008}, {792, 1224}, {842, 1191},
                                   {420, 595}, {499, 709}, {516, 729}, {864, 1296}};
    return std::any_of(std::begin(sizes), std::end(sizes), [&](QSizeF standard) { return standard == size; });
}

// The sort is stable: paths that compare as equal keep the order they came in.
void InsertionRouter::sortLikeTheFinder(QStringList &paths)
{
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString &a, const QString &b) { return compareLikeTheFinder(a, b) < 0; });
}

bool InsertionRouter::paste(const QMimeData &data)
{
    m_refusal.clear();
    const auto document = m_context.document();
    if (!document)
        return refuse(tr("There is no document."));
    if (!document->permissions().canModify())
        return refuse(PageListCommands::modifyRefusal());
    const CopyBuffer &buffer = CopyBuffer::shared();
    // The buffer is used only when the data names its type, it holds items and there is a page to
    // edit. If one of these fails, the data is read like any other, by its formats.
    if (!data.hasFormat(imprintsType) || buffer.items().isEmpty() || !m_commands.editingPage())
        return insert(data);
    // The buffer keeps its objects: every paste adds copies of its own.
    ObjectEditCommands::Items copies;
    for (const auto &item : buffer.items()) {
        auto copy = item->copy();
        copy->geometry().fixTransform();
        copies.append(copy);
    }
    m_commands.addItems(copies);
    return true;
}

bool InsertionRouter::pasteStep(const QMimeData &data)
{
    const auto document = m_context.document();
    if (!document)
        return refuse(tr("There is no document."));
    qbpdf::UndoManager &undo = document->undoManager();
    // The group opens before paste runs, so a page made on the way and the object put on it are
    // undone together.
    undo.beginUndoGrouping();
    const bool pasted = paste(data);
    // A paste that failed halfway (a blank page made for what could then not be placed)
    // leaves nothing behind.
    if (pasted) {
        undo.endUndoGrouping();
        undo.setActionName(PageListCommands::pasteActionName);
    } else {
        undo.rollBackOpenGroup();
    }
    m_context.setNeedsDisplay();
    return pasted;
}

bool InsertionRouter::drop(const QMimeData &data, qsizetype pageIndex, QPointF pagePoint)
{
    m_refusal.clear();
    const auto document = m_context.document();
    if (!document)
        return refuse(tr("There is no document."));
    // A drop needs both permissions: this one here, and the one to modify that paste asks for
    // within pasteStep.
    if (!document->permissions().canAssembleDocument())
        return refuse(PageListCommands::assemblyRefusal());
    // The view moves to the drop page before the paste, because insertPages places new pages by
    // the first page in view. An index out of range leaves the view where it is.
    if (pageIndex >= 0 && pageIndex < m_context.pageCount())
        m_context.setFirstPageInView(pageIndex);
    if (!pasteStep(data))
        return false;
    const auto page = m_commands.editingPage();
    const ObjectEditCommands::Items selected = m_commands.selectedNonFormImprints();
    // Pages added by the paste may have moved the view through insertPages. The drop point then no
    // longer belongs to the page in view, so nothing is moved and the drop still counts as done.
    if (!page || selected.isEmpty() || m_context.firstPageInView() != pageIndex)
        return true;
    // The whole union is taken before the first object moves, since each one is placed against the
    // same group rectangle.
    QRectF group;
    for (const auto &item : selected)
        group = group.united(item->geometry().drawnBounds());
    for (const auto &item : selected)
        item->geometry().fixCenterOfRect(group, pagePoint, page->bounds());
    m_context.setNeedsDisplay();
    return true;
}

bool InsertionRouter::dropPages(RZPDFDocument &source, const QList<qint64> &indexes, qsizetype pageIndex)
{
    const auto document = m_context.document();
    if (!document)
        return refuse(tr("There is no document."));
    // The position passed is one less than the drop index: 3 gives 2, while 0 and negative indexes
    // give -1.
    const auto outcome = PageListCommands::copyPagesInto(source, indexes, *document, std::max<qsizetype>(pageIndex, 0) - 1);
    if (!outcome)
        return refuse(*outcome.refusal);
    m_context.setNeedsDisplay();
    return true;
}

bool InsertionRouter::pastePages(RZPDFDocument &source)
{
    const auto document = m_context.document();
    if (!document)
        return refuse(tr("There is no document."));
    QList<qint64> all;
    for (qint64 index = 0; index < source.pageCount(); ++index)
        all.append(index);
    QString refusal;
    // The pages inserted are those of a copy, not the source's own. The document is given the copy
    // only once the insertion has succeeded.
    const auto copy = PageListCommands::copyOfPages(source, all, &refusal);
    if (!copy)
        return refuse(refusal);
    if (!insertPages(copy->pages()))
        return false;
    document->addExtraDocument(copy);
    return true;
}

// The first format that matches decides, even when its handler fails: a TIFF that cannot be read
// is refused without trying a PNG beside it. The order therefore matters, as data often carries
// several forms of one thing. Local files, for instance, win over picture data or text that comes
// with them.
bool InsertionRouter::insert(const QMimeData &data)
{
    m_refusal.clear();
    const QStringList formats = data.formats();
    // The library panel's items and stamps come before anything else the data carries.
    if (formats.contains(libraryType) || formats.contains(stampType))
        return placeCell(data);
    if (const QStringList paths = localFiles(data); !paths.isEmpty())
        return addFiles(paths);
    if (formats.contains(u"application/pdf"_s))
        return addPDF(data.data(u"application/pdf"_s), {}, false);
    for (const QString &type : {u"image/tiff"_s, u"image/png"_s}) {
        if (!formats.contains(type))
            continue;
        QString error;
        const auto rep = RZImageRep::fromData(data.data(type), &error);
        return rep ? addImage(rep, false) : refuse(error);
    }
    if (formats.contains(epsType))
        return refuse(tr("EPS and PostScript cannot be inserted."));
    // Rich text is the exception to that rule: if it cannot be read, the plain text below gets its
    // turn.
    if (formats.contains(u"text/rtf"_s))
        if (auto text = RZRichTextCodec::read(data.data(u"text/rtf"_s)))
            return addText(std::move(text));
    if (data.hasText() && !data.text().isEmpty())
        return addPlainText(data.text());
    if (formats.contains(textImprintType))
        return addTextBox(data.data(textImprintType));
    if (formats.contains(bezierType))
        return placeCell(data);
    return refuse(tr("There is nothing here that can be inserted."));
}

bool InsertionRouter::placeCell(const QMimeData &data)
{
    if (!m_cellPlacer)
        return refuse(tr("This item cannot be placed here."));
    // When ensurePage failed in insertPages, the reason is already in m_refusal and is kept; the
    // general message stands in only when there is none.
    if (!ensurePage())
        return refuse(m_refusal.isEmpty() ? tr("There is no page to place the item on.") : m_refusal);
    // The placer returns a message when it fails and an empty optional when the item was placed.
    if (const auto problem = m_cellPlacer(data, m_commands))
        return refuse(*problem);
    return true;
}

bool InsertionRouter::addFiles(const QStringList &paths)
{
    m_refusal.clear();
    QStringList sorted = paths;
    sortLikeTheFinder(sorted);
    // With pages present, the first file may join the current page; after one success each later
    // file gets pages of its own. Three pictures dropped on a page being edited thus give one
    // object there and two new pages. In an empty document every file makes pages.
    bool append = m_context.pageCount() == 0;
    bool handled = false;
    for (const QString &path : std::as_const(sorted)) {
        const QString type = FileContentType::of(path);
        bool added = false;
        if (DocumentImport::isPDFType(type)) {
            QFile file(path);
            added = file.open(QIODevice::ReadOnly) && addPDF(file.readAll(), path, append);
        } else if (!type.contains(u"postscript"_s)) {
            QString error;
            const auto rep = RZImageRep::fromFile(path, &error);
            added = rep && addImage(rep, append, path);
        }
        // A file that fails does not stop the rest. One success is enough to return true, and
        // m_refusal may then still hold the reason of a file that failed.
        if (!added) {
            QBLogging::write(u"Not inserted: %1"_s.arg(path));
            continue;
        }
        handled = true;
        append = true;
    }
    if (!handled && m_refusal.isEmpty())
        m_refusal = tr("None of the files could be inserted.");
    return handled;
}

bool InsertionRouter::insertPages(const QList<std::shared_ptr<RZPDFPage>> &pages)
{
    const auto document = m_context.document();
    if (!document)
        return refuse(tr("There is no document."));
    const auto outcome = PageInsertion::insertPages(*document, pages, m_context.firstPageInView(), m_facing);
    if (!outcome)
        return refuse(*outcome.refusal);
    // Moving the view to the last new page makes it the reference for the next insertion, so the
    // files of one addFiles call follow on from each other.
    m_context.setFirstPageInView(outcome.selection->lastPageSelected());
    m_context.setNeedsDisplay();
    return true;
}

bool InsertionRouter::addPDF(const QByteArray &data, const QString &fileName, bool append)
{
    const auto document = m_context.document();
    if (data.isEmpty() || !document)
        return refuse(tr("The PDF data is empty."));
    QString error;
    const auto pdf = QBPDFDocument::initWithData(data, {}, &error);
    // A locked document comes back without pages: it is told apart first.
    if (pdf && pdf->isLocked())
        return refuse(securePDFMessage());
    if (!pdf || pdf->pageCount() == 0)
        return refuse(error.isEmpty() ? tr("The PDF data cannot be read.") : error);
    // A single page of an unlisted size is taken for a picture: 300 by 200 goes in through
    // addImage, 612 by 792 as a page. This applies only when the document has pages and the caller
    // did not ask to append.
    if (!append && m_context.pageCount() > 0 && pdf->pageCount() == 1
        && !isStandardPageSize(RZPDFPage::pageWith(pdf->pageAtIndex(0), nullptr)->boundsWithoutRotation().size()))
        return addImage(RZImageRep::fromPDFDocument(pdf), false, fileName);
    QList<std::shared_ptr<RZPDFPage>> pages;
    for (const auto &pdfPage : pdf->pages())
        pages.append(RZPDFPage::pageWith(pdfPage, nullptr));
    if (!insertPages(pages))
        return false;
    document->addExtraDocument(pdf);
    return true;
}

bool InsertionRouter::addImage(const std::shared_ptr<const RZImageRep> &rep, bool append, const QString &fileName)
{
    const auto document = m_context.document();
    if (!rep || !document)
        return refuse(tr("The picture cannot be read."));
    const auto editing = m_commands.editingPage();
    // The picture joins the page being edited unless the caller wants a new page; with no such
    // page, a blank one is made for it.
    if (editing && !append) {
        const auto imprint = RZPDFImprint::imprintWithImageRep(rep, editing);
        imprint->setBeingInitialized(true);
        imprint->geometry().sizeToFit(editing->bounds());
        imprint->doneInitialization();
        m_commands.addItems({imprint});
        return true;
    }
    const auto page = PageInsertion::blankPage(*document, editing);
    if (!page)
        return refuse(tr("The page for the picture could not be made."));
    const auto imprint = RZPDFImprint::imprintWithImageRep(rep, page);
    // The picture goes on the blank page before that page joins the document, so insertPages
    // brings in both at once.
    page->insertImprint(imprint, page->imprints()->size());
    imprint->geometry().sizeToFit(page->boundsWithoutRotation());
    (void)fileName;
    return insertPages({page});
}

bool InsertionRouter::addPlainText(const QString &text)
{
    auto storage = RZPDFTextImprint::newTextStorage();
    storage->setPlainText(text);
    return addText(std::move(storage));
}

// A page is made only for a document that has none. If there are pages but none is being edited,
// the result is false with no message set, which is why callers bring their own.
bool InsertionRouter::ensurePage()
{
    if (!m_commands.editingPage() && m_context.pageCount() == 0) {
        const auto document = m_context.document();
        const auto page = document ? PageInsertion::blankPage(*document, nullptr) : nullptr;
        if (!page || !insertPages({page}))
            return false;
    }
    // Asked again, because the insertion above may have given the commands a page to edit.
    return m_commands.editingPage() != nullptr;
}

bool InsertionRouter::addTextBox(const QByteArray &data)
{
    // Decoding comes before ensurePage, so damaged data does not add a blank page.
    auto content = TextBoxPayload::decode(data);
    if (!content) {
        QBLogging::write(u"Text box data not read: %1 bytes of an unknown or damaged form"_s.arg(data.size()));
        return refuse(tr("The text box data cannot be read."));
    }
    if (!ensurePage())
        return refuse(m_refusal.isEmpty() ? tr("There is no page to put the text on.") : m_refusal);
    const auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(content->text), m_commands.editingPage());
    ImprintGeometry &geometry = box->geometry();
    const QSizeF size = content->size;
    geometry.setRectControlPointsOrigin({0, 0}, {size.width(), size.height()}, 0);
    geometry.setWidth(float(size.width()));
    geometry.setHeight(float(size.height()));
    geometry.normalizeRectangle();
    m_commands.addItemsOnGrid({box});
    return true;
}

bool InsertionRouter::addText(std::unique_ptr<QTextDocument> text)
{
    if (!ensurePage())
        return refuse(m_refusal.isEmpty() ? tr("There is no page to put the text on.") : m_refusal);
    const auto page = m_commands.editingPage();
    const auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(text), page);
    box->fitSizeBox();
    const QSizeF pageSize = page->bounds().size();
    ImprintGeometry &geometry = box->geometry();
    if (geometry.width() > pageSize.width()) {
        box->setWrap(true);
        geometry.setWidth(float(pageSize.width()));
        box->fitSizeBox();
    }
    // The height is capped last, since it is final only after the wrap.
    if (geometry.height() > pageSize.height())
        geometry.setHeight(float(pageSize.height()));
    const QSizeF size(geometry.width(), geometry.height());
    // Centres the box: 200 by 40 on a page of 612 by 792 gets its origin at 206, 376.
    const QPointF origin((pageSize.width() - size.width()) / 2, (pageSize.height() - size.height()) / 2);
    geometry.setRectControlPointsOrigin(origin, origin + QPointF(size.width(), size.height()), 0);
    m_commands.addItems({box});
    return true;
}
