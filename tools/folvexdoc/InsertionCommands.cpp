// paste, drop, insert-pages and finder-sort: the page view's paste, drop and page insertion run
// headless, through the same insertion code as the window.
#include "DocCommand.h"
#include "HeadlessLibrary.h"
#include "HeadlessPageView.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/commands/ClipboardPayload.h"
#include "model/commands/InsertionRouter.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageInsertion.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/library/LibraryDragCodec.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"
#include "model/view/editing/CopyBuffer.h"
#include "model/view/editing/MouseDispatch.h"
#include "render/CopiedObjectsDrawing.h"
#include "services/settings/QBPreferencesManager.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QFile>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The page view over a document, showing page `index` (from 0) first, with the edit tool.
struct Insertion
{
    // The view is built with the editing settings and turned to page `index` at the end, so
    // commands and router find that page as the one to work on.
    Insertion(const std::shared_ptr<RZPDFDocument> &document, qsizetype index, bool facing = false)
        : view(document, 1, EditingSettings()), dispatch(view),
          commands(view, dispatch.selection(), dispatch.toolState()), router(view, commands, facing)
    {
        dispatch.setPaletteItem(ToolState::edit);
        view.setFirstPageInView(index);
    }

    // The order of these members matters: they are initialised as declared, and each later one is
    // built from earlier ones. The commands need the selection and tool state of the dispatch, and
    // the router needs the view and the commands.
    HeadlessPageView view;
    MouseDispatch dispatch;
    ObjectEditCommands commands;
    InsertionRouter router;
};

// Turns a comma list into numbers counted from 0, where `from` is the lowest number the user may
// write. "2,5" with 1 gives 1 and 4, and a 0 is then refused. Empty parts are skipped, so an empty
// text gives an empty list and no error.
QList<qint64> numbers(const QString &list, qint64 from)
{
    QList<qint64> values;
    for (const QString &word : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 value = word.toLongLong(&ok);
        if (!ok || value < from)
            throw DocUsageError{u"not a list of numbers from %1: %2"_s.arg(from).arg(list)};
        values.append(value - from);
    }
    return values;
}

// Removes "--name A B …" (up to the next option) and returns A, B, …; `count` values exactly
// when it is not 0.
QStringList takeList(QStringList &arguments, const QString &name, qsizetype count = 0)
{
    // With a count the words are taken whatever they look like; without one the list runs to the
    // next word that starts with two dashes. A single dash does not end it, so -o has to be taken
    // out before, and a file name written right after the list would be taken as one of its
    // values.
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return {};
    qsizetype end = at + 1;
    while (end < arguments.size() && (count ? end - at - 1 < count : !arguments.at(end).startsWith(u"--"_s)))
        ++end;
    const QStringList values = arguments.mid(at + 1, end - at - 1);
    arguments.remove(at, end - at);
    // The loop also stops at the end of the arguments, so --at 1 20 with a count of 3 comes here
    // with two values and is refused.
    if (values.isEmpty() || (count && values.size() != count))
        throw DocUsageError{u"%1 needs %2 values"_s.arg(name).arg(count ? count : 1)};
    return values;
}

// An empty file gives empty bytes; a file that cannot be opened ends the command, so the caller
// needs no check.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocFailure{u"%1 cannot be read."_s.arg(path)};
    return file.readAll();
}

// The data given by --pdf, --image, --text or --files, as the clipboard or a drag carries it.
std::unique_ptr<QMimeData> takeData(QStringList &arguments)
{
    // The kinds are tried in the order PDF, image, text, files, and the first one found ends the
    // search. The options of a second kind stay in the list, where the caller's check of the
    // positional arguments meets them.
    auto data = std::make_unique<QMimeData>();
    if (const QString pdf = DocArgs::takeOption(arguments, u"--pdf"_s); !pdf.isEmpty())
        data->setData(u"application/pdf"_s, fileBytes(pdf));
    else if (const QString image = DocArgs::takeOption(arguments, u"--image"_s); !image.isEmpty())
        data->setData(image.endsWith(u".tif"_s) || image.endsWith(u".tiff"_s) ? u"image/tiff"_s : u"image/png"_s,
                      fileBytes(image));
    else if (const QString text = DocArgs::takeOption(arguments, u"--text"_s); !text.isEmpty())
        data->setText(text);
    else if (const QStringList files = takeList(arguments, u"--files"_s); !files.isEmpty()) {
        QList<QUrl> urls;
        for (const QString &file : files)
            urls.append(QUrl::fromLocalFile(file));
        // Files travel as a list of URLs, without being opened or checked here.
        data->setUrls(urls);
    } else {
        // Null tells the caller that no data option was given, which it has to report itself.
        return nullptr;
    }
    return data;
}

// Prints the selected objects as the added ones, so it has to run right after an insertion, while
// the selection still holds them. The page number is that of the view's first page, counted from
// 1. With no page being edited just the page count is printed.
void reportInserted(Insertion &insertion)
{
    const auto page = insertion.commands.editingPage();
    if (page) {
        const auto list = page->imprints();
        for (const auto &item : insertion.dispatch.selection().items()) {
            const qsizetype index = list->indexOf(item);
            const QRectF box = item->geometry().drawnBounds();
            writeLine(u"added %1 %2 %3 %4 %5 %6 %7"_s.arg(insertion.view.firstPageInView() + 1)
                          .arg(index + 1)
                          .arg(item->className())
                          .arg(box.left(), 0, 'f', 2)
                          .arg(box.top(), 0, 'f', 2)
                          .arg(box.right(), 0, 'f', 2)
                          .arg(box.bottom(), 0, 'f', 2));
        }
    }
    writeLine(u"pages %1"_s.arg(insertion.view.pageCount()));
}

// Copies objects of page 1 of `source` into the copy buffer and answers what the clipboard then
// holds: the buffer's marker, or only the data of `only` as another program gets it.
std::unique_ptr<QMimeData> copiedObjects(const QString &source, const QString &select, const QString &only,
                                         const OpenAnswers &answers)
{
    // The source document is held here and by what the copy keeps of it.
    const auto document = openDocument(source, answers).document;
    Insertion from(document, 0);
    // Prepares the content images as objects, so that the numbers in `select` mean the same as
    // those the imprints command prints.
    const auto page = ImprintArgs::page(*document, 1);
    QList<std::shared_ptr<RZPDFImprint>> chosen;
    // numbers has already taken 1 off, and the lookup counts from 1, so it is added back: "3"
    // becomes 2 and then 3 again. Going through numbers still makes a 0 a usage error.
    for (const qint64 index : numbers(select, 1))
        chosen.append(ImprintArgs::imprint(*page, index + 1));
    from.dispatch.selection().select(chosen);
    // The buffer is shared by the whole process. The marker set below carries no bytes, so the
    // objects themselves have to wait here until the paste, which must run in the same process.
    CopyBuffer &buffer = CopyBuffer::shared();
    if (!buffer.copyObjects(*page, from.dispatch.selection(), document))
        throw DocFailure{u"None of the objects can be copied."_s};
    auto data = std::make_unique<QMimeData>();
    if (only.isEmpty()) {
        data->setData(InsertionRouter::imprintsType, {});
        return data;
    }
    // For a single type the copy is written out in that format and the marker is left out, so the
    // paste sees the same data another program would get and not the objects.
    const ClipboardPayload payload(buffer.items(), CopiedObjectsDrawing::renderer());
    if (!payload.hasFormat(only))
        throw DocFailure{u"The copy offers no %1."_s.arg(only)};
    data->setData(only, payload.data(only));
    return data;
}

// A library panel cell, "CATEGORY,ROW[,COLUMN[,FAMILY]]", as a drag from the panel carries it;
// the router places it with the user's library, made into `library`, which only takes its own cells.
std::unique_ptr<QMimeData> libraryCell(const QString &cell, std::optional<HeadlessLibrary> &library,
                                       InsertionRouter &router)
{
    // Category and row are required. "3,1" means row 1 of category 3 with column 0 and the
    // standard business family.
    const QList<qint64> values = numbers(cell, 0);
    if (values.size() < 2 || values.size() > 4)
        throw DocUsageError{u"--cell takes CATEGORY,ROW[,COLUMN[,FAMILY]]"_s};
    // Filled in the caller's optional because the placer below keeps a reference to it and runs
    // later, during the paste. The caller must therefore keep the library in place for as long as
    // the router may place cells.
    library.emplace(values.at(0) == LibraryPanelModel::stamps);
    // The same token goes into the drag data and into the placer, which refuses a cell whose token
    // differs or whose data cannot be decoded.
    const QByteArray token = "folvexdoc";
    router.setCellPlacer([&library = *library, token](const QMimeData &data, ObjectEditCommands &commands) -> std::optional<QString> {
        const auto payload = LibraryDragCodec::decode(data);
        if (!payload || payload->token != token)
            return u"The library item is not ours."_s;
        return library.model.insert(commands, payload->category, payload->row, payload->column, payload->family,
                                    QBPreferencesManager::sharedManager().nameToAddToAnnotation());
    });
    return LibraryDragCodec::mimeData({token, int(values.at(0)), values.at(1), values.size() > 2 ? int(values.at(2)) : 0,
                                       values.size() > 3 ? int(values.at(3)) : LibraryPanelModel::kStandardBusinessFamily});
}

// Checks the arguments, gets the clipboard data from one of three sources, and pastes it as often
// as asked, reporting after each step. The copied objects are fetched before the target is opened,
// but a library cell has to wait for the insertion, since it hooks into that one's router.
int runPaste(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const QString times = DocArgs::takeOption(arguments, u"--times"_s);
    const QString source = DocArgs::takeOption(arguments, u"--objects-from"_s);
    const QString select = DocArgs::takeOption(arguments, u"--select"_s);
    const QString only = DocArgs::takeOption(arguments, u"--only"_s);
    const QString cell = DocArgs::takeOption(arguments, u"--cell"_s);
    // The data options are looked for just when neither objects nor a cell is asked for. Combined
    // with one of those they stay in the list for the positional check.
    auto data = source.isEmpty() && cell.isEmpty() ? takeData(arguments) : nullptr;
    DocArgs::expectPositional(arguments, 1);
    // Text that is not a number becomes 0 and is refused below along with zero and negative
    // counts.
    const int count = times.isEmpty() ? 1 : times.toInt();
    // When there is no data, exactly one of --objects-from and --cell must be given: both empty or
    // both filled makes the two sides equal, which is refused. Objects also need a --select list.
    if (out.isEmpty() || count < 1 || (!source.isEmpty() && select.isEmpty())
        || (!data && source.isEmpty() == cell.isEmpty()))
        throw DocUsageError{u"paste needs -o OUT, --page N and one of --objects-from SRC --select I,… [--only TYPE], "
                            "--cell CATEGORY,ROW[,COLUMN[,FAMILY]], --pdf, --image, --text, --files"_s};
    if (!source.isEmpty())
        data = copiedObjects(source, select, only, answers);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // A missing --page arrives as 0 and is raised to 1, so the first page is used; --page 3 gives
    // index 2.
    Insertion insertion(opened.document, std::max<qsizetype>(pageNumber, 1) - 1);
    std::optional<HeadlessLibrary> library;
    if (!cell.isEmpty())
        data = libraryCell(cell, library, insertion.router);
    // The steps share one insertion, so each starts from the view and selection the one before
    // left behind. A refused step throws before the save, and OUT is then not written.
    for (int time = 0; time < count; ++time) {
        if (!insertion.router.pasteStep(*data))
            throw DocFailure{insertion.router.refusal()};
        reportInserted(insertion);
    }
    saveDocument(*opened.document, out);
    return 0;
}

// Drops either pages of another document or the data of one option. Both ways go through the same
// router and report the same lines, but just the data uses the point; dropped pages go by the page
// index alone.
int runDrop(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    // Taken with a fixed count, so that negative coordinates and the words after them are read
    // correctly.
    const QStringList at = takeList(arguments, u"--at"_s, 3);
    const QString pagesFrom = DocArgs::takeOption(arguments, u"--pages-from"_s);
    const QString pages = DocArgs::takeOption(arguments, u"--pages"_s);
    // A page that is not a number becomes 0, as does a missing --at, and both are refused by the
    // check below.
    const qsizetype pageNumber = at.isEmpty() ? 0 : at.at(0).toLongLong();
    const QPointF point = at.isEmpty() ? QPointF() : QPointF(at.at(1).toDouble(), at.at(2).toDouble());
    auto data = pagesFrom.isEmpty() ? takeData(arguments) : nullptr;
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty() || pageNumber < 1 || (pagesFrom.isEmpty() && !data) || (!pagesFrom.isEmpty() && pages.isEmpty()))
        throw DocUsageError{u"drop needs -o OUT, --at PAGE X Y and one of --files, --pdf, --image, --text, "
                            "--pages-from SRC --pages I,…"_s};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    // A page past the end means the last one: 9 in a document of 4 pages gives index 3. In an
    // empty document the inner maximum keeps the index at 0 instead of -1.
    const qsizetype index = std::min(pageNumber - 1, std::max<qsizetype>(opened.document->pageCount() - 1, 0));
    Insertion insertion(opened.document, index);
    bool dropped = false;
    if (!pagesFrom.isEmpty()) {
        // Kept in a variable so that the source document is still there while its pages are
        // dropped.
        const auto source = openDocument(pagesFrom, answers).document;
        dropped = insertion.router.dropPages(*source, numbers(pages, 1), index);
    } else {
        // An empty document has no page to drop on, which the router is told with -1 in place of
        // the index.
        dropped = insertion.router.drop(*data, opened.document->pageCount() > 0 ? index : -1, point);
    }
    if (!dropped)
        throw DocFailure{insertion.router.refusal()};
    reportInserted(insertion);
    saveDocument(*opened.document, out);
    return 0;
}

// Inserts a blank page or all pages of a file next to the page shown, prints where they went and
// can undo it before saving.
int runInsertPages(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const QString shown = DocArgs::takeOption(arguments, u"--shown"_s);
    const bool facing = DocArgs::takeFlag(arguments, u"--facing"_s);
    const bool blank = DocArgs::takeFlag(arguments, u"--blank"_s);
    const QString from = DocArgs::takeOption(arguments, u"--from"_s);
    const bool undo = DocArgs::takeFlag(arguments, u"--undo"_s);
    DocArgs::expectPositional(arguments, 1);
    // Exactly one of --blank and --from must be given: with both the two sides are true, with
    // neither both are false, and equal sides are refused.
    if (out.isEmpty() || shown.isEmpty() || blank == !from.isEmpty())
        throw DocUsageError{u"insert-pages needs -o OUT, --shown I and --blank or --from SRC"_s};
    const qint64 shownIndex = DocArgs::indexFromZero(shown);
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    RZPDFDocument &document = *opened.document;
    PageInsertion::Outcome outcome;
    if (blank) {
        outcome = PageInsertion::insertBlankPage(document, shownIndex, facing);
    } else {
        QString refusal;
        const auto source = PageListCommands::documentFromFile(from, nullptr, &refusal);
        if (!source)
            throw DocFailure{refusal};
        // The source's pages are wrapped as pages of the application's own type, in their order,
        // since insertPages takes those.
        PageInsertion::Pages pages;
        for (const auto &pdfPage : source->pages())
            pages.append(RZPDFPage::pageWith(pdfPage, nullptr));
        outcome = PageInsertion::insertPages(document, pages, shownIndex, facing);
        // The local pointer to the source ends with this block, so the document is handed the
        // source whose pages it has taken in. This is done just when the insertion went through.
        if (outcome)
            document.addExtraDocument(source);
    }
    // The refusal is read in this case alone; further down the outcome holds a selection instead.
    if (!outcome)
        throw DocFailure{*outcome.refusal};
    // The first inserted page is counted back from the last selected one: with 7 as the last and 3
    // pages the line says 5 and 3. This rests on the inserted pages lying side by side and ending
    // the selection.
    const qint64 last = outcome.selection->lastPageSelected();
    writeLine(u"inserted %1 %2"_s.arg(last - outcome.count + 1).arg(outcome.count));
    writeLine(u"selected %1"_s.arg(last));
    // Comes after the printing, so the lines describe the insertion even when the saved file no
    // longer has it.
    if (undo)
        document.undoManager().undo();
    saveDocument(document, out);
    return 0;
}

// Each argument is a name, so no options are taken out and a word with dashes is sorted like the
// rest. The list is the function's own copy and is sorted in place; no names give no output.
int runFinderSort(QStringList arguments, const OpenAnswers &)
{
    InsertionRouter::sortLikeTheFinder(arguments);
    for (const QString &name : std::as_const(arguments))
        writeLine(name);
    return 0;
}

const DocCommand pasteCommand(
    "paste",
    "paste FILE -o OUT --page N [--times K] (--objects-from SRC --select I,… [--only TYPE] | --cell "
    "CATEGORY,ROW[,COLUMN[,FAMILY]] | --pdf F | --image F | --text T | --files F…)",
    "pastes copied objects (or one type of their copy), a library cell, PDF, a picture, text or files onto a page", runPaste, DocCommand::Needs::Gui);
const DocCommand dropCommand(
    "drop", "drop FILE -o OUT --at PAGE X Y (--files F… | --pdf F | --image F | --text T | --pages-from SRC --pages I,…)",
    "drops files, PDF, a picture, text or pages on a page at a point", runDrop, DocCommand::Needs::Gui);
const DocCommand insertPagesCommand("insert-pages",
                                    "insert-pages FILE -o OUT --shown I [--facing] (--blank | --from SRC) [--undo]",
                                    "inserts a blank page or a file's pages after the page shown",
                                    runInsertPages, DocCommand::Needs::Gui);
// Unlike the three commands above it does not ask for the Gui, as it opens no document and works
// on text alone.
const DocCommand finderSortCommand("finder-sort", "finder-sort NAME…", "sorts names as a file manager shows them",
                                   runFinderSort);

} // namespace
