/*
 * Holds the table of named edits and file operations that test scripts are made of, finds a row by
 * its name and builds random scripts from a seed. A step carries a name and a few plain numbers;
 * the row's function maps these onto the pages, objects, fields or characters the session's
 * document has at that moment, then calls the same model commands the window uses. Because the
 * numbers are resolved so late, a step stays usable whatever the steps before it did, but its
 * effect depends on their order. A function returns false when it finds nothing to act on or the
 * model reports a refusal.
 */
#include "SequenceCommands.h"
#include "SequenceSession.h"

#include "model/editing/FakePageView.h"

#include "model/commands/HeaderFooterSettings.h"
#include "model/commands/LinksFromText.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageArtifactCommands.h"
#include "model/commands/PageCommands.h"
#include "model/commands/PageListCommands.h"
#include "model/commands/Redaction.h"
#include "model/commands/StyleProperty.h"
#include "model/commands/TextCorrection.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/ImprintStoredForm.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/sidebar/OutlineModel.h"
#include "model/view/editing/InPlaceEditing.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/TextMarkup.h"
#include "model/view/editing/TextSelection.h"
#include "model/view/editing/ToolState.h"
#include "services/pageview/FormScriptBridge.h"

#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

using Numbers = QList<int>;

// Looked up anew in each command and not kept beyond it; the reference is good only while the
// session holds that document.
RZPDFDocument &documentOf(const SequenceSession &session)
{
    return *session.document();
}

// The page a number picks; none in a document without pages.
std::optional<qsizetype> pageOf(const SequenceSession &session, int number)
{
    // The remainder keeps any number from 0 up valid however many pages are left: 57 in a document
    // of 5 pages picks index 2. The test for 0 pages also avoids a division by zero.
    const qsizetype count = documentOf(session).pageCount();
    return count > 0 ? std::optional(number % count) : std::nullopt;
}

// A gap between pages, -1 before the first.
qint64 gapOf(const SequenceSession &session, int number)
{
    // With 3 pages the result runs from -1 to 2, where 2 is the gap after the last page: 7 gives 7
    // % 4 - 1 = 2. A document without pages always gives -1, so an insertion still has a place.
    return number % (documentOf(session).pageCount() + 1) - 1;
}

// White space stays in, unlike in the states the checks compare, because the ranges charactersOf
// picks are positions in this very string.
QString textOf(const SequenceSession &session, qsizetype page)
{
    const auto pdfPage = documentOf(session).pageAtIndex(page)->pdfPage();
    pdfPage->prepareForSelection();
    return pdfPage->pageString();
}

// The page's object a number picks among those the user can select, and selects it with the
// page in view, as a click with the edit tool does. Locked ones only when asked for: the window
// offers no delete or move for them.
std::shared_ptr<RZPDFImprint> selectObject(SequenceSession &session, const Numbers &numbers, bool lockedToo)
{
    // The first number picks the page, the second the object on it. When nothing can be picked the
    // function leaves before it touches the view, and the old selection stays; callers must
    // therefore test the result, or their command would act on that selection.
    const auto page = pageOf(session, numbers.at(0));
    if (!page)
        return nullptr;
    QList<std::shared_ptr<RZPDFImprint>> selectable;
    for (const auto &item : *documentOf(session).pageAtIndex(*page)->imprints())
        if (item->layer() == 0 && (lockedToo || !item->storedForm().locked()))
            selectable.append(item);
    if (selectable.isEmpty())
        return nullptr;
    // The remainder is taken over the filtered list, so the same number can mean another object
    // once one has been locked, added or deleted.
    const auto item = selectable.at(numbers.at(1) % selectable.size());
    session.view().setFirstPageInView(*page);
    session.dispatch().setPaletteItem(ToolState::edit);
    session.dispatch().selection().select({item});
    return item;
}

// A drag of a creation tool over page `page`, as the mouse makes it.
bool drawWithTool(SequenceSession &session, const Numbers &numbers, int tool)
{
    // Success is judged by the page holding more objects after the drag than before it.
    const auto page = pageOf(session, numbers.at(0));
    if (!page)
        return false;
    const auto objects = documentOf(session).pageAtIndex(*page)->imprints()->size();
    const QRectF bounds = documentOf(session).pageAtIndex(*page)->bounds();
    // The drag starts at 0 to 59 percent of the width and runs a fifth further, so it ends at 79
    // percent at most and stays on the page. On a page 612 wide, 75 gives 15 percent: from 91.8 to
    // 214.2 along the width.
    const QPointF from = bounds.topLeft() + QPointF(bounds.width() * (numbers.at(1) % 60) / 100.0, bounds.height() / 3);
    const QPointF to = from + QPointF(bounds.width() / 5, bounds.height() / 8);
    FakePageView &view = session.view();
    MouseDispatch &dispatch = session.dispatch();
    view.setFirstPageInView(*page);
    dispatch.setPaletteItem(tool);
    dispatch.mouseDown(view.at(*page, from));
    dispatch.mouseDragged(view.at(*page, (from + to) / 2));
    dispatch.mouseUp(view.at(*page, to));
    // The tool is put back only after the mouse is up, so the whole drag belongs to the creation
    // tool and the next step starts with the edit tool.
    dispatch.setPaletteItem(ToolState::edit);
    return documentOf(session).pageAtIndex(*page)->imprints()->size() > objects;
}

// A run of page content edits (headers, footers, watermarks) taken to its end.
bool runContent(PageArtifactCommands::Started started)
{
    // A string in place of a run means that the edit was refused before it began.
    if (std::holds_alternative<QString>(started))
        return false;
    // The variant was taken by value and owns the run, so the reference holds until the function
    // returns.
    PageContentRun &run = *std::get<std::unique_ptr<PageContentRun>>(started);
    run.runToEnd();
    return !run.error();
}

// The table passes position 0 for a header and 1 for a footer. The range starts at page 1 and ends
// at the page count, so it covers the whole document as it is now.
bool headerOrFooter(SequenceSession &session, quint32 position)
{
    HeaderFooterSettings settings;
    settings.position = position;
    settings.pageNumberEnabled = true;
    settings.templateString = u"&[Page] of &[Pages]"_s;
    settings.fromPage = 1;
    settings.toPage = quint32(documentOf(session).pageCount());
    return runContent(PageArtifactCommands::headerFooterRun(session.document(), settings));
}

// Works on all pages the document has at this step and goes through runContent, so a refusal and
// an error during the run both come back as false.
bool removeArtifacts(SequenceSession &session, const QString &subtype)
{
    return runContent(PageArtifactCommands::removalRun(session.document(),
                                                       PageArtifactCommands::allPages(documentOf(session)), subtype));
}

// Characters of a page's text a number picks: a start and at most `length` characters; none
// on a page without text.
std::optional<qbpdf::Range> charactersOf(const QString &text, int number, qsizetype length)
{
    // One character is too few as well: the remainder below is taken by size - 1, which would then
    // be 0.
    if (text.size() < 2)
        return std::nullopt;
    // The last character is never the start, so at least two remain from there. With 10
    // characters, number 98 and length 3 the start is 98 % 9 = 8, and the length is cut to 2.
    const qsizetype start = number % (text.size() - 1);
    return qbpdf::Range{start, std::min(length, text.size() - start)};
}

// The first number picks among the named text fields of the whole document, the second goes into
// the value, so 37 types "value 37". Fields of other kinds are passed over.
bool fillField(SequenceSession &session, const Numbers &numbers)
{
    QList<std::shared_ptr<RZPDFImprint>> fields;
    for (const auto &field : documentOf(session).allWidgets())
        if (field->kind() == ImprintKind::textField && field->fieldName())
            fields.append(field);
    if (fields.isEmpty())
        return false;
    // Typed into the field's editor and committed, as the page view does; scripts off.
    const auto field = fields.at(numbers.at(0) % fields.size());
    // Declared before the editor, which reaches it by reference through its callback; the editor
    // is thus destroyed first.
    FormScriptBridge bridge(session.document(), [] { return false; });
    InPlaceEditing editing([&bridge] { return &bridge; });
    const qsizetype page = documentOf(session).indexOfPage(field->page());
    if (!editing.open(field, page, field->geometry().bounds().center(), 1))
        return false;
    editing.setFieldText(u"value %1"_s.arg(numbers.at(1)));
    return editing.commitField();
}

// Replaces a single character by Q. correct hands back something only when it did not go through,
// hence the negation; without a page or enough text the call is not made at all.
bool correctText(SequenceSession &session, const Numbers &numbers)
{
    const auto page = pageOf(session, numbers.at(0));
    const auto chars = page ? charactersOf(textOf(session, *page), numbers.at(1), 1) : std::nullopt;
    return chars && !TextCorrection(session.document()).correct(*page, *chars, u"Q"_s, TextCorrection::Kind::replace);
}

// Takes out up to 3 characters in block mode. The outcome is a variant, and only its Result
// alternative counts as done.
bool redact(SequenceSession &session, const Numbers &numbers)
{
    const auto page = pageOf(session, numbers.at(0));
    const auto chars = page ? charactersOf(textOf(session, *page), numbers.at(1), 3) : std::nullopt;
    if (!chars)
        return false;
    const auto outcome = Redaction(session.document()).redact({{*page, std::nullopt, *chars}}, Redaction::Mode::block);
    return std::holds_alternative<Redaction::Result>(outcome);
}

// Marks up to 12 characters through a selection of its own, so what the session has selected plays
// no part. An empty list of marks counts as failure.
bool highlight(SequenceSession &session, const Numbers &numbers)
{
    const auto page = pageOf(session, numbers.at(0));
    const auto chars = page ? charactersOf(textOf(session, *page), numbers.at(1), 12) : std::nullopt;
    if (!chars)
        return false;
    TextSelection selection;
    selection.setDocument(session.document());
    // The stream ends on the last character itself, hence the 1 taken off: a start of 8 and a
    // length of 12 give 8 to 19.
    selection.setStream({int(*page), int(*page), int(chars->location), int(chars->location + chars->length - 1)});
    return !TextMarkup::markSelection(documentOf(session).undoManager(), selection, documentOf(session),
                                      TextMarkup::Kind::highlight, QBPDFColor::colorWithRed(1, 1, 0))
                .isEmpty();
}

// With nothing to undo or redo the step does nothing and says so by returning false, which happens
// easily in a random script, for instance when undo comes first.
bool undoOrRedo(SequenceSession &session, bool redo)
{
    qbpdf::UndoManager &undo = documentOf(session).undoManager();
    if (!(redo ? undo.canRedo() : undo.canUndo()))
        return false;
    redo ? undo.redo() : undo.undo();
    return true;
}

// An empty password makes a plan without encryption and without passwords, which save-plain uses
// to take the security off. Otherwise the owner password is the user password with a suffix;
// save-encrypted spells out the result to open the file again, so the two must be changed
// together.
SavePlan encryptedPlan(const QString &password)
{
    SavePlan plan;
    plan.encryptionType = password.isEmpty() ? QBPDFEncryptionTypeNone : QBPDFEncryptionTypeAES256Rev6;
    plan.userPassword = password;
    plan.ownerPassword = password.isEmpty() ? QString() : password + u"-owner"_s;
    return plan;
}

// A row gives the name used in scripts, how many numbers its function reads, its weight in
// randomScript, a flag that is false for the saves, revert and reopen and true for the rest, and
// the function. The functions read their numbers by fixed index, so the count must cover the
// highest one: move-page reads 0 and 1 and asks for 2. Adding, moving or reweighting a row changes
// the script a given seed yields.
const std::vector<SequenceCommand> commands{
    // The page list, as the thumbnails and the page menu change it.
    {"insert-page", 1, 2, true,
     [](SequenceSession &s, const Numbers &n) {
         // The inserted pages come from the session's page file. The callback at the end gives no
         // answer, so nothing here waits for a user.
         return bool(PageListCommands::insertFiles(documentOf(s), {s.pageFile()}, gapOf(s, n.at(0)),
                                                   PageListCommands::imagePageSize(documentOf(s), 0),
                                                   [](const QString &, int) { return std::nullopt; }));
     }},
    {"delete-page", 1, 2, true,
     [](SequenceSession &s, const Numbers &n) {
         const auto page = pageOf(s, n.at(0));
         return page && bool(PageListCommands::deletePages(documentOf(s), {*page}));
     }},
    {"move-page", 2, 2, true,
     [](SequenceSession &s, const Numbers &n) {
         const auto page = pageOf(s, n.at(0));
         return page && bool(PageListCommands::movePages(documentOf(s), {*page}, gapOf(s, n.at(1))));
     }},
    {"turn-page", 1, 1, true,
     [](SequenceSession &s, const Numbers &n) {
         const auto page = pageOf(s, n.at(0));
         return page && bool(PageListCommands::rotatePages(documentOf(s), {*page}, 90));
     }},
    {"rotate-page", 1, 1, true,
     [](SequenceSession &s, const Numbers &n) {
         const auto page = pageOf(s, n.at(0));
         // The two ways of turning a page report in opposite senses: a PageListCommands result is
         // true on success, a PageCommands result is false, hence the negation here and in
         // crop-page.
         return page && !PageCommands::rotatePages(documentOf(s), {*page}, PageCommands::right);
     }},
    {"crop-page", 1, 1, true,
     [](SequenceSession &s, const Numbers &n) {
         const auto page = pageOf(s, n.at(0));
         if (!page)
             return false;
         // The right tenth goes: headers and footers stay inside, since the page's text in the
         // model counts what lies outside the crop box and the file's does not.
         const QRectF bounds = documentOf(s).pageAtIndex(*page)->bounds();
         // Only the right edge moves: a page 612 wide keeps 550.8.
         return !PageCommands::cropPages(documentOf(s), *page, 1, bounds.adjusted(0, 0, -bounds.width() / 10, 0));
     }},
    // Page objects and annotations, as the page view's tools and commands make and change them.
    {"add-shape", 1, 2, true,
     [](SequenceSession &s, const Numbers &n) {
         const auto page = pageOf(s, n.at(0));
         if (!page)
             return false;
         // placeShape is given no page, so the page has to be in view before the call.
         s.view().setFirstPageInView(*page);
         return !s.objects().placeShape(ObjectEditCommands::Shape::rectangle);
     }},
    {"draw-rectangle", 2, 1, true, [](SequenceSession &s, const Numbers &n) { return drawWithTool(s, n, ToolState::rectangleShape); }},
    {"add-note", 2, 2, true, [](SequenceSession &s, const Numbers &n) { return drawWithTool(s, n, ToolState::note); }},
    {"add-cloud", 2, 1, true, [](SequenceSession &s, const Numbers &n) { return drawWithTool(s, n, ToolState::cloud); }},
    {"move-object", 2, 2, true,
     [](SequenceSession &s, const Numbers &n) {
         // The nudge runs only when an object was selected, and any outcome but moved counts as
         // failure.
         return selectObject(s, n, false)
             && s.objects().nudgeSelection(4, -3, u"MenuMove"_s) == ObjectEditCommands::Nudge::moved;
     }},
    {"delete-object", 2, 2, true,
     [](SequenceSession &s, const Numbers &n) {
         if (!selectObject(s, n, false))
             return false;
         // Acts on the selection selectObject has just made; true says that an object was there to
         // delete, as the call's own outcome is not looked at.
         s.objects().deleteSelection();
         return true;
     }},
    {"lock-object", 2, 1, true,
     [](SequenceSession &s, const Numbers &n) {
         // The one command that lets locked objects be picked too, so the same object can come up
         // here again.
         if (!selectObject(s, n, true))
             return false;
         s.objects().lockSelection();
         return true;
     }},
    {"recolour-object", 2, 1, true,
     [](SequenceSession &s, const Numbers &n) {
         if (!selectObject(s, n, false))
             return false;
         s.objects().setStyleOfSelection(StyleProperties::color(), std::optional(QBPDFColor::colorWithRed(1, 0, 0)));
         return true;
     }},
    {"fill-field", 2, 2, true, fillField},
    // Text, as Correct Text, the redaction and the Edit menu's markup and links change it.
    {"correct-text", 2, 2, true, correctText},
    {"redact", 2, 1, true, redact},
    {"highlight", 2, 1, true, highlight},
    {"create-links", 0, 1, true,
     [](SequenceSession &s, const Numbers &) {
         QString refusal;
         // Whether a value comes back decides; the refusal text is only there because the call
         // takes it.
         return LinksFromText::createLinks(documentOf(s), &refusal).has_value();
     }},
    // Headers, footers, watermarks and bookmarks.
    {"add-header", 0, 1, true, [](SequenceSession &s, const Numbers &) { return headerOrFooter(s, 0); }},
    {"add-footer", 0, 1, true, [](SequenceSession &s, const Numbers &) { return headerOrFooter(s, 1); }},
    {"add-watermark", 0, 1, true,
     [](SequenceSession &s, const Numbers &) {
         PageStamps::Watermark watermark;
         watermark.text = u"DRAFT"_s;
         watermark.opacity = 0.3;
         return runContent(PageArtifactCommands::watermarkRun(s.document(), PageArtifactCommands::allPages(documentOf(s)),
                                                              watermark));
     }},
    {"remove-header", 0, 1, true, [](SequenceSession &s, const Numbers &) { return removeArtifacts(s, PageStamps::header); }},
    {"remove-footer", 0, 1, true, [](SequenceSession &s, const Numbers &) { return removeArtifacts(s, PageStamps::footer); }},
    {"remove-watermark", 0, 1, true,
     [](SequenceSession &s, const Numbers &) { return removeArtifacts(s, PageStamps::watermark); }},
    {"bookmark", 1, 1, true,
     [](SequenceSession &s, const Numbers &n) {
         const auto page = pageOf(s, n.at(0));
         // Each result other than refused counts as done.
         return page && OutlineModel(s.document()).addBookmarkToPage(*page).result != OutlineModel::AddResult::refused;
     }},
    // Undo, redo and the file.
    {"undo", 0, 4, true, [](SequenceSession &s, const Numbers &) { return undoOrRedo(s, false); }},
    {"redo", 0, 2, true, [](SequenceSession &s, const Numbers &) { return undoOrRedo(s, true); }},
    {"save", 0, 3, false, [](SequenceSession &s, const Numbers &) { return s.save(SaveOperation::save); }},
    {"autosave", 0, 1, false, [](SequenceSession &s, const Numbers &) { return s.save(SaveOperation::autosaveInPlace); }},
    {"save-encrypted", 0, 1, false,
     [](SequenceSession &s, const Numbers &) {
         // Opened again with the owner password, which keeps the right to change the security.
         return s.save(SaveOperation::saveAs, encryptedPlan(u"seq"_s), u"seq-owner"_s);
     }},
    {"save-plain", 0, 1, false,
     [](SequenceSession &s, const Numbers &) { return s.save(SaveOperation::saveAs, encryptedPlan({}), QString()); }},
    {"revert", 0, 1, false, [](SequenceSession &s, const Numbers &) { return s.revert(); }},
    {"reopen", 0, 1, false, [](SequenceSession &s, const Numbers &) { return s.reopen(); }},
};

} // namespace

const std::vector<SequenceCommand> &SequenceCommands::all()
{
    return commands;
}

// The name must match exactly, case included. An unknown name gives a null pointer, which the
// caller has to test; otherwise the pointer goes into the constant table and stays valid while the
// program runs.
const SequenceCommand *SequenceCommands::find(const QString &name)
{
    const auto found = std::ranges::find_if(commands, [&name](const SequenceCommand &command) {
        return name == QLatin1String(command.name);
    });
    return found == commands.end() ? nullptr : &*found;
}

// The same seed and length give the same script as long as the table is unchanged. Steps are drawn
// without looking at any document, so some may find nothing to do when run. A length of 0 or less
// gives an empty script.
SequenceScript SequenceCommands::randomScript(quint32 seed, int length)
{
    QRandomGenerator random(seed);
    // The weights add up to 49 as the table stands, so undo, with 4, comes up about once in twelve
    // steps.
    int total = 0;
    for (const SequenceCommand &command : commands)
        total += command.weight;
    SequenceScript script;
    while (script.size() < length) {
        int pick = random.bounded(total);
        // Walks down the table taking off weights until the pick drops below 0. A pick of 3
        // becomes 1 after insert-page (2) and -1 after delete-page (2), which is chosen. As the
        // pick starts below the total, some row always takes it, so chosen is never the end.
        const auto chosen = std::ranges::find_if(commands, [&pick](const SequenceCommand &command) {
            return (pick -= command.weight) < 0;
        });
        SequenceStep step{QString::fromLatin1(chosen->name), {}};
        // Draws exactly as many numbers as the command reads, each from 0 to 99; the functions cut
        // them down to what the document has.
        for (int index = 0; index < chosen->numbers; ++index)
            step.numbers.append(random.bounded(100));
        script.append(step);
    }
    return script;
}
