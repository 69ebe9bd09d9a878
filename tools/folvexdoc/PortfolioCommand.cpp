/*
 * Edits a portfolio by running a sequence of steps from the command line, and separately prints a
 * byte count as readable text. The steps share a Session, which holds the current folder and
 * whether an extraction failed. Each step takes the arguments up to the next step name, acts
 * through PortfolioCommands, and then has its current folder checked again, since an undo or
 * removal may have taken it away. The tree is printed and the document saved only after the last
 * step.
 */
#include "DocCommand.h"
#include "OneLineText.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/portfolio/PortfolioCommands.h"
#include "model/portfolio/PortfolioModel.h"
#include "platform/ByteCountText.h"

#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// These words also separate the steps, so a file or folder called "add" cannot be given as an
// argument. Session::run treats whatever it does not name as undo or redo, so a new word here
// needs a branch there.
const QStringList kSteps{u"add"_s, u"mkdir"_s, u"cd"_s, u"rm"_s, u"rename"_s, u"extract"_s, u"undo"_s, u"redo"_s};

// The folder's path from the root: "/" for the root, "/A/B" below it.
QString folderPath(const QBPDFFolder &folder)
{
    QStringList names;
    const QBPDFFSNode *node = &folder;
    // A name is added only when its node has a parent, which keeps the root's own name out. For B
    // inside A it prepends "B", then "A", and stops at the root: "/A/B".
    for (auto parent = folder.parentFolder(); parent; parent = parent->parentFolder()) {
        names.prepend(node->name());
        node = parent.get();
    }
    return u"/"_s + names.join(u'/');
}

QString childPath(const QBPDFFolder &folder, const QString &name)
{
    const QString path = folderPath(folder);
    // The root's path already ends in a slash, so its child becomes "/x", while a child of "/A"
    // becomes "/A/x".
    return (path.endsWith(u'/') ? path : path + u'/') + name;
}

// The whole tree below `folder`, depth first: "PATH/" for a folder, "PATH<tab>SIZE" for a file.
void writeTree(const QBPDFFolder &folder)
{
    for (const auto &node : folder.childItems()) {
        if (const auto subfolder = node->asFolder()) {
            writeLine(oneLineText(childPath(folder, node->name())) + u'/');
            writeTree(*subfolder);
        } else {
            writeLine(oneLineText(childPath(folder, node->name())) + u'\t'
                      + ByteCountText::humanReadableBase10(node->size()));
        }
    }
}

// The child of `folder` of that name: exactly, else ignoring case.
std::shared_ptr<QBPDFFSNode> childNamed(const QBPDFFolder &folder, const QString &name)
{
    // The exact pass covers all children before case is ignored, so "A.txt" is found even when
    // "a.txt" comes first. The result is never null: no match throws.
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const auto &node : folder.childItems())
            if (node->name().compare(name, sensitivity) == 0)
                return node;
    throw DocFailure{u"The folder \u201c%1\u201d holds nothing named \u201c%2\u201d."_s.arg(folderPath(folder), name)};
}

// The arguments of one step: those up to the next step's name.
QStringList takeStepArguments(QStringList &arguments)
{
    QStringList taken;
    // Takes from the caller's list: "add a.pdf b.pdf cd X" with add already removed returns the
    // two files and leaves "cd X".
    while (!arguments.isEmpty() && !kSteps.contains(arguments.first()))
        taken.append(arguments.takeFirst());
    return taken;
}

void expectCount(const QString &step, const QStringList &arguments, qsizetype count)
{
    if (arguments.size() != count)
        throw DocUsageError{u"%1 takes %2 argument(s)"_s.arg(step).arg(count)};
}

struct Session
{
    PortfolioCommands &commands;
    // Never null while steps run: runPortfolio checks it at the start, and each step ends by
    // looking it up again.
    std::shared_ptr<QBPDFFolder> cwd;
    bool failed = false;

    void run(const QString &step, QStringList arguments);
    void changeDirectory(const QString &name);
    void extract(QStringList arguments);
};

void Session::run(const QString &step, QStringList arguments)
{
    qbpdf::UndoManager &undo = commands.document()->undoManager();
    if (step == u"add"_s) {
        // Any number of paths is accepted, and names that come back are reported without failing
        // the step.
        for (const QString &name : commands.addFilesAtPaths(arguments, cwd))
            writeLine(u"skipped "_s + oneLineText(name));
    } else if (step == u"mkdir"_s) {
        expectCount(step, arguments, 1);
        // The folder and its name come in one command here: one step.
        undo.beginUndoGrouping();
        const auto folder = commands.addNewFolder(cwd);
        if (folder)
            commands.renameFolder(folder, arguments.first());
        // Closed before the null check below, so the group does not stay open when that check
        // throws.
        undo.endUndoGrouping();
        if (!folder)
            throw DocFailure{u"No folder could be made in \u201c%1\u201d."_s.arg(folderPath(*cwd))};
    } else if (step == u"cd"_s) {
        expectCount(step, arguments, 1);
        changeDirectory(arguments.first());
    } else if (step == u"rm"_s) {
        expectCount(step, arguments, 1);
        commands.removeFiles({childNamed(*cwd, arguments.first())});
    } else if (step == u"rename"_s) {
        expectCount(step, arguments, 2);
        // Gives null for a file, which is how files are told apart from folders here.
        const auto folder = childNamed(*cwd, arguments.first())->asFolder();
        if (!folder)
            throw DocFailure{u"Only folders are renamed."_s};
        commands.renameFolder(folder, arguments.last());
    } else if (step == u"extract"_s) {
        extract(arguments);
    } else {
        expectCount(step, arguments, 0);
        step == u"undo"_s ? undo.undo() : undo.redo();
    }
    // The folder shown may have gone with an undo: the nearest folder still there.
    while (cwd != commands.rootFolder() && !commands.folderWithId(cwd->folderId()))
        cwd = cwd->parentFolder() ? cwd->parentFolder() : commands.rootFolder();
    // The loop above stops at the root or at a folder whose id is still known. If an undo removes
    // A while the session is in "/A/B", it climbs past both and ends at "/". Looking the id up
    // again swaps the held object for the one the portfolio now has.
    cwd = commands.folderWithId(cwd->folderId());
    writeLine(u"cwd "_s + oneLineText(folderPath(*cwd)));
}

void Session::changeDirectory(const QString &name)
{
    // The words "/" and ".." are handled before any lookup. Everything else is the name of one
    // direct child, so "A/B" is not followed as a path. At the root, ".." changes nothing.
    if (name == u"/"_s) {
        cwd = commands.rootFolder();
    } else if (name == u".."_s) {
        if (cwd->parentFolder())
            cwd = cwd->parentFolder();
    } else {
        const auto folder = childNamed(*cwd, name)->asFolder();
        if (!folder)
            throw DocFailure{u"\u201c%1\u201d is no folder."_s.arg(name)};
        cwd = folder;
    }
}

void Session::extract(QStringList arguments)
{
    const QString target = DocArgs::takeOption(arguments, u"--to"_s);
    if (target.isEmpty() || arguments.isEmpty())
        throw DocUsageError{u"extract takes NAME… or * and --to DIR"_s};
    QList<std::shared_ptr<QBPDFFile>> files;
    // Only files directly in the current folder are considered. "*" means all of them only when it
    // is the sole name, and names must match exactly, without the case-insensitive second try of
    // childNamed.
    for (const auto &node : cwd->childItems())
        if (const auto file = node->asFile(); file && (arguments == QStringList{u"*"_s} || arguments.contains(node->name())))
            files.append(file);
    // The driver asks no one: a file that is there already stays.
    const auto extraction = PortfolioCommands::extractTo(files, target, [](const QString &name) {
        writeLine(u"kept "_s + oneLineText(name));
        return PortfolioCommands::Conflict{};
    });
    for (const QString &path : extraction.written)
        writeLine(u"wrote "_s + oneLineText(path));
    for (const QString &error : extraction.errors)
        std::fprintf(stderr, "%s\n", qPrintable(oneLineText(error)));
    // Keeps an earlier failure even if a later extraction succeeds. The remaining steps and the
    // save still run; only the exit code becomes 1.
    failed = failed || !extraction.errors.isEmpty();
}

int runPortfolio(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, u"-o"_s);
    const bool makeNew = DocArgs::takeFlag(arguments, u"--new"_s);
    if (!makeNew && arguments.isEmpty())
        throw DocUsageError{u"portfolio needs FILE or --new"_s};
    // With --new no FILE is taken, so the first remaining argument is already a step.
    const auto document = makeNew ? PortfolioCommands::newPortfolio() : openDocument(arguments.takeFirst(), answers).document;
    if (!document->isPortfolio())
        throw DocFailure{u"The document is not a portfolio."_s};
    PortfolioCommands commands(document);
    Session session{commands, commands.rootFolder()};
    if (!session.cwd)
        throw DocFailure{u"The portfolio has no folders."_s};
    // Each pass removes at least the step name, so the loop ends. A step that throws leaves before
    // the tree is printed and before the save.
    while (!arguments.isEmpty()) {
        const QString step = arguments.takeFirst();
        if (!kSteps.contains(step))
            throw DocUsageError{u"unknown step \u201c%1\u201d"_s.arg(step)};
        session.run(step, takeStepArguments(arguments));
    }
    writeTree(*commands.rootFolder());
    if (!out.isEmpty())
        saveDocument(*document, out);
    return session.failed ? 1 : 0;
}

int runByteSize(QStringList arguments, const OpenAnswers &)
{
    DocArgs::expectPositional(arguments, 1);
    bool ok = false;
    const quint64 bytes = arguments.first().toULongLong(&ok);
    if (!ok)
        throw DocUsageError{u"byte-size takes a whole number of bytes"_s};
    // The same conversion that writeTree uses for file sizes, so the two outputs agree.
    writeLine(ByteCountText::humanReadableBase10(bytes));
    return 0;
}

const DocCommand portfolioCommand(
    "portfolio", "portfolio FILE|--new [-o OUT] STEP…",
    "edits a portfolio: add PATH…, mkdir NAME, cd NAME|..|/, rm NAME, rename NAME NEW, extract NAME…|* --to DIR, "
    "undo, redo; prints cwd after each step, then the tree",
    runPortfolio);
const DocCommand byteSizeCommand("byte-size", "byte-size N", "a byte count as the portfolio window shows sizes",
                                 runByteSize);

} // namespace
