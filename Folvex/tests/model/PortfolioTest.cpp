/*
 * Exercises PDF portfolios from their folder tree up to the item model that shows it. Edits go
 * through a commands object bound to one document and land on that document's undo manager, so the
 * tests check a change, its undo and its redo against the same tree. Extraction works the other
 * way, writing embedded files to a folder and calling back when a name is already there. The
 * folder popup's history and the byte size text are tested on their own, without a document. Files
 * to add are first written to the test's own folder.
 */
#include "ModelFixtures.h"
#include "core/LogCapture.h"

#include "model/document/RZPDFDocument.h"
#include "platform/ByteCountText.h"
#include "model/portfolio/FolderTrail.h"
#include "model/portfolio/PortfolioCommands.h"
#include "model/portfolio/PortfolioModel.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of childItems(), so comparing with a list checks the order as well as the names.
QStringList childNames(const QBPDFFolder &folder)
{
    QStringList names;
    for (const auto &node : folder.childItems())
        names.append(node->name());
    return names;
}

// Matches the name exactly, case included, and looks at direct children only; null when none has
// it.
std::shared_ptr<QBPDFFolder> subfolder(const QBPDFFolder &folder, const QString &name)
{
    for (const auto &node : folder.childItems())
        if (node->name() == name)
            return node->asFolder();
    return nullptr;
}

// Gives each test a new, empty portfolio with commands bound to it. The undo manager reached
// through undo() is the document's, so it sees the steps that the commands register.
class Portfolio : public FolderTest
{
protected:
    Portfolio() : document(PortfolioCommands::newPortfolio()), commands(document) {}

    std::shared_ptr<QBPDFFolder> root() const { return commands.rootFolder(); }
    qbpdf::UndoManager &undo() { return document->undoManager(); }
    QString pdf(const QString &name) const { return file(name, ModelFixtures::pages(1)); }
    // The default text is 10 bytes long, which the test of adding files relies on when it checks a
    // size.
    QString text(const QString &name, const QByteArray &bytes = "some text\n") const { return file(name, bytes); }

    // Must stay declared before commands: members are initialized in this order, and commands is
    // constructed from document.
    std::shared_ptr<RZPDFDocument> document;
    PortfolioCommands commands;
};

} // namespace

TEST(PortfolioByteSize, CountsInPowersOfAThousandWithUpToThreeDecimals)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end;
    // otherwise later tests would format numbers the German way.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The unit changes at a full thousand: 999 stays in bytes and 1000 is 1 KB. 1234567 is
    // 1.234567 MB and rounds to 1.235. The last value wraps around to just below 2^64, so it reads
    // like the largest number instead of as a negative size.
    const std::pair<quint64, QString> cases[] = {
        {0, u"Zero KB"_s},           {999, u"999 B"_s},          {1000, u"1 KB"_s},
        {1234567, u"1.235 MB"_s},    {1500000000, u"1.5 GB"_s},  {1000000000000000000ULL, u"1 EB"_s},
        {std::numeric_limits<quint64>::max(), u"18.447 EB"_s},   {quint64(-1234), u"18.447 EB"_s},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(ByteCountText::humanReadableBase10(bytes), text) << bytes;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ByteCountText::humanReadableBase10(1234567), u"1,235 MB"_s) << "the user's decimal separator";
    QLocale::setDefault(previous);
}

TEST(PortfolioFolderTrail, SwitchesBackAndForwardKeepWholePopupStates)
{
    // The trail starts with the root, whose id is 0. The newest item comes first, so the current
    // folder is at the front.
    FolderTrail trail(u"Report.pdf"_s);
    EXPECT_EQ(trail.items(), (FolderTrail::Items{{0, u"Report.pdf"_s}}));
    EXPECT_FALSE(trail.canGoBack());
    trail.navigateBack(); // an empty history changes nothing
    EXPECT_EQ(trail.items().size(), 1);

    // Into a subfolder and back up: a trail of three, not the folder's ancestry.
    trail.switchToFolder(3, u"Sub"_s);
    trail.switchToFolder(0, u"Report.pdf"_s);
    EXPECT_EQ(trail.items(), (FolderTrail::Items{{0, u"Report.pdf"_s}, {3, u"Sub"_s}, {0, u"Report.pdf"_s}}));
    EXPECT_EQ(trail.historyBack().size(), 2);

    // Back restores the whole list from before the last switch, here the two items that stood
    // there when Sub was entered, rather than just removing a folder.
    trail.navigateBack();
    EXPECT_EQ(trail.items(), (FolderTrail::Items{{3, u"Sub"_s}, {0, u"Report.pdf"_s}}));
    EXPECT_EQ(trail.currentFolderId(), 3u);
    EXPECT_TRUE(trail.canGoForward());
    trail.navigateForward();
    EXPECT_EQ(trail.items().size(), 3);
    trail.navigateBack();
    trail.switchToFolder(5, u"Other"_s);
    EXPECT_FALSE(trail.canGoForward()) << "a new switch after Back clears Forward";

    // Choosing the last item drops those above it; the Back state still holds them all.
    const FolderTrail::Items before = trail.items();
    // The list is Other, Sub, Report.pdf, so index 2 drops the two items before it and leaves the
    // root.
    trail.changeFolder(before.size() - 1);
    EXPECT_EQ(trail.items(), (FolderTrail::Items{{0, u"Report.pdf"_s}}));
    EXPECT_EQ(trail.historyBack().last(), before);
    const qsizetype states = trail.historyBack().size();
    trail.changeFolder(0);
    trail.changeFolder(7);
    EXPECT_EQ(trail.historyBack().size(), states) << "item 0 and an index past the end do nothing";
}

TEST(PortfolioFolderTrail, RefreshRetitlesAndDropsFoldersThatWent)
{
    FolderTrail trail(u"Untitled"_s);
    trail.switchToFolder(1, u"A"_s);
    trail.switchToFolder(2, u"B"_s);
    // The lookup knows folder 1 alone. Folder 2 gets no title and is dropped, while the root stays
    // although the lookup has none for id 0 either: its title comes from the second argument.
    trail.refresh([](quint64 id) { return id == 1 ? std::optional(u"A renamed"_s) : std::nullopt; }, u"P.pdf"_s);
    EXPECT_EQ(trail.items(), (FolderTrail::Items{{1, u"A renamed"_s}, {0, u"P.pdf"_s}}));
    EXPECT_EQ(trail.historyBack().size(), 2) << "history is left as it was";
    trail.refresh([](quint64) { return std::nullopt; }, u"P.pdf"_s);
    EXPECT_EQ(trail.items(), (FolderTrail::Items{{0, u"P.pdf"_s}}));
}

TEST(PortfolioFolderTrail, OpenableNamesAndSelectionFlags)
{
    // The extension decides, whatever its case. A bare "pdf" has no dot and so no extension, and
    // is refused like README.
    const std::pair<const char *, bool> names[] = {
        {"photo.JPG", true}, {"notes.txt", false}, {"a.PDF", true},  {"letter.docx", true}, {"old.doc", true},
        {"data.xml", true},  {"figure.eps", false}, {"README", false}, {"scan.tiff", true},  {"pdf", false},
    };
    for (const auto &[name, openable] : names)
        EXPECT_EQ(FolderTrail::isOpenable(QString::fromLatin1(name)), openable) << name;

    const auto portfolio = PortfolioCommands::newPortfolio();
    PortfolioCommands commands(portfolio);
    const auto root = commands.rootFolder();
    const auto one = commands.addNewFolder(root);
    const auto two = commands.addNewFolder(root);
    auto text = QBPDFFile::fileWithData("x", u"notes.txt"_s, portfolio->pdfDocument());
    auto photo = QBPDFFile::fileWithData("x", u"photo.JPG"_s, portfolio->pdfDocument());
    // Two folders and one file make a multiple selection but not a multiple file selection. The
    // text file on its own is of no openable kind, unlike the photo below.
    const FolderTrail::SelectionFlags flags = FolderTrail::selectionFlags({one.get(), two.get(), text.get()});
    EXPECT_TRUE(flags.hasMultipleSelections);
    EXPECT_TRUE(flags.hasAtLeastOneFileSelection);
    EXPECT_FALSE(flags.hasMultipleFileSelections);
    EXPECT_FALSE(flags.selectionCanBeOpenedAsNew);
    EXPECT_TRUE(FolderTrail::selectionFlags({photo.get()}).selectionCanBeOpenedAsNew);
    EXPECT_EQ(FolderTrail::selectionFlags({}), FolderTrail::SelectionFlags{});
}

TEST_F(Portfolio, AddingIsOneStepAndRefusesTakenNamesFoldersAndUnreadableFiles)
{
    ASSERT_TRUE(root());
    EXPECT_TRUE(document->isPortfolio());
    LogCapture log;
    QDir(path({})).mkdir(u"folder"_s);
    // The five paths cover two files that go in, a name that differs from a.pdf in case alone, a
    // directory and a path with no file. The refused ones come back by name and do not stop the
    // others from being added.
    const QStringList refused = commands.addFilesAtPaths(
        {pdf(u"a.pdf"_s), text(u"b.txt"_s), path(u"A.PDF"_s), path(u"folder"_s), path(u"missing.txt"_s)}, root());
    EXPECT_EQ(childNames(*root()), (QStringList{u"a.pdf"_s, u"b.txt"_s}));
    EXPECT_EQ(refused, (QStringList{u"A.PDF"_s, u"folder"_s, u"missing.txt"_s}));
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"Could not add the following files:"_s));
    EXPECT_TRUE(document->isDocumentEdited());

    // Puts a real file at this path, so that the taken name is the one reason left for refusing
    // it.
    pdf(u"A.PDF"_s);
    EXPECT_EQ(commands.addFilesAtPaths({path(u"A.PDF"_s)}, root()), QStringList{u"A.PDF"_s}) << "case is ignored";

    // The refused add just before must not have left a step of its own, or this undo would take
    // that one and both files would stay.
    undo().undo();
    EXPECT_TRUE(childNames(*root()).isEmpty()) << "one undo removes every file of the add";
    undo().redo();
    EXPECT_EQ(childNames(*root()), (QStringList{u"a.pdf"_s, u"b.txt"_s}));
    EXPECT_EQ(root()->childItems().last()->size(), 10u);
}

TEST_F(Portfolio, RemovingAFolderAndUndoingBringsItBackWithItsIdThenItsContents)
{
    const auto folder = commands.addNewFolder(root());
    ASSERT_TRUE(folder);
    // Renamed so that subfolder() can tell it from the inner folder, which keeps the name New
    // Folder.
    commands.renameFolder(folder, u"X"_s);
    const auto inner = commands.addNewFolder(folder);
    commands.addFilesAtPaths({pdf(u"a.pdf"_s), text(u"b.txt"_s)}, folder);
    commands.addFilesAtPaths({text(u"c.txt"_s)}, inner);
    // The ids are noted before the removal, to be compared with those that undo brings back and
    // later with those read from the saved file.
    const quint64 folderId = folder->folderId();
    const quint64 innerId = inner->folderId();
    EXPECT_NE(folderId, innerId);

    commands.removeFiles({folder});
    EXPECT_TRUE(childNames(*root()).isEmpty());
    EXPECT_FALSE(commands.folderWithId(folderId));
    undo().undo();
    // Looked up afresh in the tree, so the check does not lean on the handle held from before the
    // removal.
    const auto back = subfolder(*root(), u"X"_s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->folderId(), folderId);
    EXPECT_EQ(childNames(*back), (QStringList{u"New Folder"_s, u"a.pdf"_s, u"b.txt"_s}));
    ASSERT_TRUE(commands.folderWithId(innerId));
    EXPECT_EQ(childNames(*commands.folderWithId(innerId)), QStringList{u"c.txt"_s});
    undo().redo();
    EXPECT_TRUE(childNames(*root()).isEmpty());
    // The redo has just removed the folder again; this undo puts it back so that there is
    // something to save.
    undo().undo();

    // What undo put back is written and read again.
    const QString saved = path(u"saved.pdf"_s);
    ASSERT_TRUE(document->writeSafelyToURL(saved, SaveOperation::saveAs, {}));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved bytes are opened as a separate document with commands of its own, so the ids and
    // names found below come from the file and not from memory.
    const auto reread = ModelFixtures::opened(file.readAll());
    PortfolioCommands again(reread);
    ASSERT_TRUE(again.folderWithId(folderId));
    EXPECT_EQ(childNames(*again.folderWithId(folderId)), (QStringList{u"New Folder"_s, u"a.pdf"_s, u"b.txt"_s}));
    EXPECT_EQ(childNames(*again.folderWithId(innerId)), QStringList{u"c.txt"_s});
}

TEST_F(Portfolio, RenamingMakesNamesValidAndUndoesOnlyInItsOwnPortfolio)
{
    const auto folder = commands.addNewFolder(root());
    const auto other = PortfolioCommands::newPortfolio();
    PortfolioCommands otherCommands(other);
    const auto otherFolder = otherCommands.addNewFolder(otherCommands.rootFolder());
    const auto sibling = commands.addNewFolder(root());
    // Gives the last of the names below something to clash with.
    commands.renameFolder(sibling, u"Taken"_s);

    // A slash, colon, star, quote, angle bracket or bar becomes a dash of its own, which is why
    // the three at the end of the second name give three dashes. A trailing dot goes, an empty
    // name falls back to New Folder, and "taken" gets a number because it clashes with Taken
    // regardless of case.
    const std::pair<QString, QString> names[] = {
        {u"a/b:c."_s, u"a-b-c"_s}, {u"x*y\"z<>|"_s, u"x-y-z---"_s}, {u""_s, u"New Folder"_s}, {u"taken"_s, u"taken 1"_s}};
    for (const auto &[typed, stored] : names) {
        commands.renameFolder(folder, typed);
        EXPECT_EQ(folder->name(), stored) << qPrintable(typed);
    }
    // The empty name above had already stored New Folder, so undoing the rename to "taken 1" is
    // enough to get there. The canUndo() check ends the loop should the name never come up.
    while (undo().canUndo() && folder->name() != u"New Folder"_s)
        undo().undo();

    // Its own name: no change and no step.
    other->undoManager().removeAllActions();
    // Adding folders left steps in both documents. With both undo managers emptied, canUndo()
    // tells about the renames that follow and nothing else.
    undo().removeAllActions();
    commands.renameFolder(folder, folder->name());
    EXPECT_FALSE(undo().canUndo());
    // A rename in the other portfolio registers nothing here.
    otherCommands.renameFolder(otherFolder, u"Elsewhere"_s);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_TRUE(other->undoManager().canUndo());

    commands.renameFolder(folder, u"Named"_s);
    undo().undo();
    EXPECT_EQ(folder->name(), u"New Folder"_s);
    undo().redo();
    EXPECT_EQ(folder->name(), u"Named"_s);
}

TEST_F(Portfolio, AStepWhoseFolderIsGoneChangesNothingAndLogsOnce)
{
    LogCapture log;
    EXPECT_FALSE(commands.renameFolderID(999, u"Any"_s));
    auto orphan = QBPDFFolder::folderWithName(u"Orphan"_s);
    // No folder has this id, so there is no parent to put the new folder under. The add fails,
    // registers no step and logs one line, the second after the failed rename's.
    orphan->setParentFolderId(998);
    EXPECT_FALSE(commands.addFolder(orphan));
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(log.lines().filter(u"Couldn't find folder with ID: "_s).size(), 2);
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"Couldn't find folder with ID: 999"_s));
}

TEST_F(Portfolio, ExtractToWritesUnderTheLastNameComponentOnlyAndAsksBeforeReplacing)
{
    const auto pdfDocument = document->pdfDocument();
    QTemporaryDir out;
    // A folder inside the temporary one, so that anything written beside it would show up in the
    // listing of the outer folder.
    const QString target = QDir(out.path()).filePath(u"target"_s);
    QDir().mkpath(target);
    // The last component of a name is what counts: "../../x.txt" is written as x.txt and
    // "/etc/y.txt" as y.txt. From ".." no file name is left, so that one becomes an error.
    const QList<std::shared_ptr<QBPDFFile>> unsafe{
        QBPDFFile::fileWithData("escape", u"../../x.txt"_s, pdfDocument),
        QBPDFFile::fileWithData("slash", u"/etc/y.txt"_s, pdfDocument),
        QBPDFFile::fileWithData("nothing", u".."_s, pdfDocument),
    };
    int asked = 0;
    // Counts its calls. The target is still empty and the two names differ, so no question is
    // expected.
    const auto never = [&asked](const QString &) {
        ++asked;
        return PortfolioCommands::Conflict{};
    };
    const PortfolioCommands::Extraction written = PortfolioCommands::extractTo(unsafe, target, never);
    EXPECT_EQ(written.written, (QStringList{QDir(target).filePath(u"x.txt"_s), QDir(target).filePath(u"y.txt"_s)}));
    EXPECT_EQ(written.errors.size(), 1) << "a name that leaves nothing is an error naming it";
    EXPECT_EQ(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"target"_s});
    EXPECT_EQ(asked, 0);

    // Three files, two of them there already.
    const QList<std::shared_ptr<QBPDFFile>> three{QBPDFFile::fileWithData("new x", u"x.txt"_s, pdfDocument),
                                                  QBPDFFile::fileWithData("new y", u"y.txt"_s, pdfDocument),
                                                  QBPDFFile::fileWithData("new z", u"z.txt"_s, pdfDocument)};
    // A file that cannot be opened reads as empty, which none of the expected contents is.
    const auto read = [&](const char *name) {
        QFile file(QDir(target).filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // x.txt is the first file and already there, so stopping at it leaves all three unwritten: the
    // old x.txt keeps its content and z.txt never appears.
    const auto stop = PortfolioCommands::extractTo(three, target, [&asked](const QString &) {
        ++asked;
        return PortfolioCommands::Conflict{PortfolioCommands::ConflictAnswer::stop, false};
    });
    EXPECT_TRUE(stop.stopped);
    EXPECT_TRUE(stop.written.isEmpty());
    EXPECT_EQ(read("x.txt"), "escape");
    EXPECT_FALSE(QFile::exists(QDir(target).filePath(u"z.txt"_s)));
    // The stopped run asked too, so the count starts over.
    asked = 0;
    // x.txt and y.txt are both in conflict, and the true in the first answer covers the second.
    // z.txt is new and needs no question.
    const auto all = PortfolioCommands::extractTo(three, target, [&asked](const QString &) {
        ++asked;
        return PortfolioCommands::Conflict{PortfolioCommands::ConflictAnswer::replace, true};
    });
    EXPECT_EQ(asked, 1) << "Apply to All answers the second conflict";
    EXPECT_EQ(all.written.size(), 3);
    EXPECT_EQ(read("x.txt"), "new x");
    EXPECT_EQ(read("y.txt"), "new y");
    // A default Conflict keeps the file that is there, and the skipped one is not listed as
    // written.
    const auto keep = PortfolioCommands::extractTo({QBPDFFile::fileWithData("newest", u"x.txt"_s, pdfDocument)}, target,
                                                   [](const QString &) { return PortfolioCommands::Conflict{}; });
    EXPECT_TRUE(keep.written.isEmpty());
    EXPECT_EQ(read("x.txt"), "new x");
}

TEST_F(Portfolio, ExtractAsAddsTheExtensionAndOpenAsNewMakesAnUntitledEditedDocument)
{
    commands.addFilesAtPaths({pdf(u"Scan.pdf"_s), text(u"notes.txt"_s)}, root());
    const auto scan = root()->childItems().first()->asFile();
    QTemporaryDir out;
    QString error;
    // The path has no extension, so the embedded file's own, .pdf, is added. The path returned is
    // the one really written, not the one passed in.
    const auto written = PortfolioCommands::extractAs(*scan, QDir(out.path()).filePath(u"Copy"_s), &error);
    EXPECT_EQ(written, QDir(out.path()).filePath(u"Copy.pdf"_s)) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(u"Copy.pdf"_s)));

    DocumentAlert alert;
    const auto opened = PortfolioCommands::openAsNew(*scan, &alert);
    ASSERT_TRUE(opened) << qPrintable(alert.oneLine());
    EXPECT_EQ(opened->pageCount(), 1);
    EXPECT_TRUE(opened->isDocumentEdited());
    EXPECT_TRUE(opened->fileURL().isEmpty());
    // The last child is notes.txt, which cannot be opened as a document: the result is null and
    // the alert names the file.
    EXPECT_FALSE(PortfolioCommands::openAsNew(*root()->childItems().last()->asFile(), &alert));
    EXPECT_TRUE(alert.message.contains(u"notes.txt"_s));
}

TEST_F(Portfolio, TheModelShowsFoldersFirstAndEditsFolderNamesOnly)
{
    PortfolioModel model(document);
    // The file is added before the folder, so finding the folder in row 0 shows that the model
    // sorts folders first.
    commands.addFilesAtPaths({text(u"b.txt"_s, QByteArray(1234, 'x'))}, root());
    const auto folder = commands.addNewFolder(root());
    // The model was built while the portfolio was empty; reload() makes it take up what the
    // commands have added since.
    model.reload();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    const QModelIndex first = model.index(0, PortfolioModel::name);
    const QModelIndex file = model.index(1, PortfolioModel::name);
    EXPECT_EQ(model.data(first).toString(), u"New Folder"_s);
    // 1234 bytes are 1.234 KB, with the decimal point swapped for that of the current locale, as
    // the text is made for the user.
    EXPECT_EQ(model.data(model.index(1, PortfolioModel::size)).toString(), QString(u"1.234 KB"_s).replace(u'.', QLocale().decimalPoint()));
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(file) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.hasChildren(first)) << "an empty folder can still be entered";
    EXPECT_EQ(model.indexOfNode(folder.get()), first);
    EXPECT_EQ(model.parent(first), QModelIndex());

    std::shared_ptr<QBPDFFolder> renamed;
    QString typed;
    // The model hands a typed name to this handler together with the folder it belongs to. For a
    // file, setData() refuses.
    model.setRenameHandler([&](const std::shared_ptr<QBPDFFolder> &f, const QString &name) {
        renamed = f;
        typed = name;
    });
    EXPECT_TRUE(model.setData(first, u"Photos"_s));
    EXPECT_EQ(renamed, folder);
    EXPECT_EQ(typed, u"Photos"_s);
    EXPECT_FALSE(model.setData(file, u"Other"_s));

    commands.addFilesAtPaths({text(u"inner.txt"_s)}, folder);
    model.reload();
    // The folder's index is asked for again, as the ones taken before reload() are not to be
    // relied on after it.
    const QModelIndex inner = model.index(0, 0, model.indexOfNode(folder.get()));
    EXPECT_EQ(model.data(inner).toString(), u"inner.txt"_s);
    EXPECT_EQ(model.parent(inner), model.indexOfNode(folder.get()));
}

TEST(PortfolioFile, AnUndecodableFileIsAnErrorNamingItAndExtractionGoesOn)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // Replaces the catalog so that it names a collection, which makes the document a portfolio,
    // and lists two embedded files. The <0> before each name puts it in folder 0, the root.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Collection 10 0 R /Names << /EmbeddedFiles << /Names "
               "[(<0>bad.txt) 11 0 R (<0>good.txt) 13 0 R] >> >> >>");
    pdf.set(10, "<< /Type /Collection >>");
    pdf.set(11, "<< /Type /Filespec /F (bad.txt) /UF (bad.txt) /EF << /F 12 0 R >> >>");
    // Announced as deflate data but holding plain text, so decoding fails. Object 14 has no filter
    // and reads as it stands.
    pdf.setStream(12, "/Type /EmbeddedFile /Filter /FlateDecode", "this is no deflate stream");
    pdf.set(13, "<< /Type /Filespec /F (good.txt) /UF (good.txt) /EF << /F 14 0 R >> >>");
    pdf.setStream(14, "/Type /EmbeddedFile", "good\n");
    const auto document = ModelFixtures::opened(pdf.build());
    ASSERT_TRUE(document->isPortfolio());
    PortfolioCommands commands(document);
    ASSERT_TRUE(commands.rootFolder());
    QList<std::shared_ptr<QBPDFFile>> files;
    for (const auto &node : commands.rootFolder()->childItems())
        files.append(node->asFile());
    // Both files are listed: the broken stream does not keep its file out of the folder, and the
    // failure shows when the data is extracted.
    ASSERT_EQ(files.size(), 2);
    QTemporaryDir target;
    const auto extraction = PortfolioCommands::extractTo(files, target.path(), [](const QString &) {
        return PortfolioCommands::Conflict{};
    });
    EXPECT_EQ(extraction.written, QStringList{QDir(target.path()).filePath(u"good.txt"_s)});
    ASSERT_EQ(extraction.errors.size(), 1);
    EXPECT_TRUE(extraction.errors.first().contains(u"bad.txt"_s)) << qPrintable(extraction.errors.first());
}
