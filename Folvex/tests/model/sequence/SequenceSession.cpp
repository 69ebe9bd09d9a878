/*
 * Runs a script against one document and stops at the first check that does not hold. The
 * constructor puts a working copy and a page to insert into the folder; run() then opens the copy,
 * takes each step and undoes everything. Checks fail by throwing SequenceBreak, which run() turns
 * into a SequenceFailure with the step it had reached. Two baselines carry the comparisons:
 * m_fileState, renewed whenever the file is read or written, and the file at m_originalPath,
 * renewed only when it is read.
 */
#include "SequenceSession.h"
#include "SequenceCommands.h"

#include "model/ModelFixtures.h"
#include "model/editing/FakePageView.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/AutosaveScheduler.h"
#include "model/document/RZPDFDocument.h"
#include "model/view/editing/MouseDispatch.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Leaves the sequence from any depth of calls; run() catches it and adds the step, while a throw
// from the constructor reaches whoever creates the session.
[[noreturn]] void fail(const QString &check, const QString &detail)
{
    throw SequenceBreak{check, detail};
}

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite, and keepOriginal() copies to the same path after every
    // reopen and revert.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(u"setup"_s, u"%1 could not be copied"_s.arg(from));
}

// More undo steps than any script makes: an undo that never runs out is a fault of its own.
constexpr int kMostUndoSteps = 1000;

} // namespace

QString SequenceFailure::text(const SequenceScript &script) const
{
    const QString where = step < script.size() ? u"step %1 (%2)"_s.arg(step + 1).arg(script.at(step).text())
                                               : u"after undoing everything"_s;
    return u"%1 failed at %2: %3\nscript: %4"_s.arg(check, where, detail, SequenceScripts::text(script));
}

SequenceSession::SequenceSession(const SequenceFile &file, const QString &folder)
    : m_folder(folder), m_hostile(file.hostile), m_path(folder + u"/document.pdf"_s), m_password(file.password),
      m_originalPath(folder + u"/as-read.pdf"_s), m_pageFile(folder + u"/page.pdf"_s)
{
    copyFile(file.path, m_path);
    QFile page(m_pageFile);
    if (!page.open(QIODevice::WriteOnly) || page.write(ModelFixtures::pages(1)) < 0)
        fail(u"setup"_s, u"the page to insert could not be written"_s);
}

SequenceSession::~SequenceSession() = default;

std::optional<SequenceFailure> SequenceSession::run(const SequenceScript &script)
{
    // Declared outside the try so that the handler still knows the step. A failure while opening
    // leaves it at 0; one in undoEverything() leaves it at script.size(), which text() words
    // differently.
    qsizetype index = 0;
    try {
        open();
        for (; index < script.size(); ++index)
            runStep(script.at(index));
        undoEverything();
    } catch (const SequenceBreak &broken) {
        return SequenceFailure{index, broken.check, broken.detail};
    }
    return std::nullopt;
}

void SequenceSession::open()
{
    // The helpers go in the reverse of the order they are built below, since each was built on the
    // view, the dispatch or the document.
    m_closing.reset();
    m_objects.reset();
    m_dispatch.reset();
    m_view.reset();
    m_document = SequenceChecks::openFile(m_path, m_password);
    m_view = std::make_unique<FakePageView>(m_document);
    m_dispatch = std::make_unique<MouseDispatch>(*m_view);
    m_objects = std::make_unique<ObjectEditCommands>(*m_view, m_dispatch->selection(), m_dispatch->toolState());
    // Closing asks when the scheduler finds unsaved changes; autosave stays off.
    m_closing = std::make_unique<AutosaveScheduler>(m_document, [] { return false; });
    keepOriginal();
    fileMatchesModel();
}

void SequenceSession::fileMatchesModel()
{
    m_fileState = SequenceChecks::stateOf(*m_document);
    m_untouched = true;
}

void SequenceSession::runStep(const SequenceStep &step)
{
    const SequenceCommand *command = SequenceCommands::find(step.command);
    if (!command)
        fail(u"script"_s, u"no command %1"_s.arg(step.command));
    QList<int> numbers = step.numbers;
    // Missing numbers become 0 and surplus ones stay: "highlight 3" for a command of two numbers
    // runs with {3, 0}.
    numbers.resize(std::max<qsizetype>(numbers.size(), command->numbers));
    const ModelState before = SequenceChecks::stateOf(*m_document);
    const bool editedBefore = m_document->isDocumentEdited();
    if (!command->run(*this, numbers)) {
        if (const ModelState after = SequenceChecks::stateOf(*m_document); after != before)
            fail(u"refusal"_s, u"a refused step changed the document: "_s + after.differenceFrom(before));
        if (m_document->isDocumentEdited() != editedBefore)
            fail(u"refusal"_s, u"a refused step changed the edited mark"_s);
    } else if (command->edits) {
        // Undoing the edit does not set this again; only fileMatchesModel() does, after a read or
        // a write.
        m_untouched = false;
    }
    SequenceChecks::editedMark(*m_document, m_closing->hasUnsavedChanges(),
                               SequenceChecks::stateOf(*m_document) != m_fileState, m_untouched);
}

bool SequenceSession::save(SaveOperation operation, const SavePlan &plan, const std::optional<QString> &password)
{
    const ModelState model = SequenceChecks::stateOf(*m_document);
    // A document without pages is refused a save; any other refusal is a fault.
    if (m_document->pageCount() == 0) {
        DocumentAlert refusal;
        if (m_document->writeSafelyToURL(m_path, operation, plan, &refusal) || refusal.message.isEmpty())
            fail(u"save"_s, u"a document without pages was saved without a word"_s);
        // Nothing was written, so m_fileState and m_password keep describing the older file.
        return false;
    }
    DocumentAlert error;
    if (operation == SaveOperation::autosaveInPlace)
        writeInBackground();
    else if (!m_document->writeSafelyToURL(m_path, operation, plan, &error))
        fail(u"save"_s, error.oneLine());
    // Changed only once the write has succeeded, and before savedFile() needs it to open the
    // result.
    if (password)
        m_password = *password;
    if (const ModelState after = SequenceChecks::stateOf(*m_document); after != model)
        fail(u"save"_s, u"saving changed what the model holds: "_s + after.differenceFrom(model));
    SequenceChecks::savedFile(m_path, m_password, model);
    fileMatchesModel();
    return true;
}

void SequenceSession::writeInBackground()
{
    // Empty while the write runs, so that a write reported as failed (false) is told apart from
    // one that has not ended within 60 seconds.
    std::optional<bool> written;
    DocumentAlert error;
    if (!m_document->writeSafelyInBackground(m_path, SaveOperation::autosaveInPlace,
                                             [&written](bool done) { written = done; }, &error))
        fail(u"autosave"_s, error.oneLine());
    if (!QTest::qWaitFor([&written] { return written.has_value(); }, 60000) || !*written)
        fail(u"autosave"_s, u"the write in the background did not end well"_s);
}

bool SequenceSession::revert()
{
    DocumentAlert error;
    if (!m_document->revertToContentsOfURL(m_path, &error))
        fail(u"revert"_s, error.oneLine());
    m_dispatch->selection().selectNone();
    // Compared before fileMatchesModel() below replaces m_fileState with the state just read.
    if (const ModelState reverted = SequenceChecks::stateOf(*m_document); reverted != m_fileState)
        fail(u"revert"_s, u"the file read again differs from the model as saved: "_s + reverted.differenceFrom(m_fileState));
    keepOriginal();
    fileMatchesModel();
    return true;
}

void SequenceSession::keepOriginal()
{
    // Kept beside the copy because a later save may change m_password while the copy still opens
    // with this one.
    m_originalPassword = m_password;
    if (!m_hostile)
        return copyFile(m_path, m_originalPath);
    DocumentAlert error;
    if (!m_document->writeSafelyToURL(m_originalPath, SaveOperation::saveTo, {}, &error))
        fail(u"save"_s, error.oneLine());
}

bool SequenceSession::reopen()
{
    if (m_closing->hasUnsavedChanges())
        save(SaveOperation::save);
    // Read after the save, which renews m_fileState, and before open() replaces it. If a document
    // without pages was refused the save, these are still the texts of the older file, which is
    // the one open() reads.
    const QStringList saved = m_fileState.texts;
    open();
    if (m_fileState.texts != saved)
        fail(u"reopen"_s, u"the file opened again has other texts than the model saved"_s);
    return true;
}

void SequenceSession::undoEverything()
{
    qbpdf::UndoManager &undo = m_document->undoManager();
    // Exactly 1000 undos pass; being able to undo once more after them fails.
    for (int steps = 0; undo.canUndo(); ++steps) {
        if (steps == kMostUndoSteps)
            fail(u"undo"_s, u"undo never runs out"_s);
        undo.undo();
    }
    if (m_document->pageCount() == 0)
        fail(u"undo"_s, u"undoing everything leaves no page"_s);
    // A path of its own leaves both the working file and the original as they are for the
    // comparison.
    const QString undone = m_folder + u"/undone.pdf"_s;
    DocumentAlert error;
    if (!m_document->writeSafelyToURL(undone, SaveOperation::saveTo, {}, &error))
        fail(u"save"_s, error.oneLine());
    // First the written file is held to the model, then to the original. The two passwords differ
    // when a save changed the password after the last read.
    SequenceChecks::savedFile(undone, m_password, SequenceChecks::stateOf(*m_document));
    SequenceChecks::sameAsOriginal(undone, m_password, m_originalPath, m_originalPassword, m_folder);
}
