/*
 * Checks the commands that move, delete, copy and insert whole pages, first directly on documents
 * and then through the folvexdoc tool. Test pages carry their original index as text, so reading
 * it back gives the order after a command. Pages are indexes from 0, and a target is a gap named
 * after the page before it, with -1 for the start. A successful command returns an outcome with
 * the new selection, and a refusal converts to false. Other tests cover the page drag payload, the
 * thumbnail grid and the drawn thumbnails.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include "model/commands/PageDragCodec.h"
#include "model/commands/PageListCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>
#include <QBPDFKit/navigation/QBPDFOutline.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/security/QBPDFPermissions.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// `count` Letter pages, page i showing "Pi"; the outline items "Two" and "Three" lead to pages 2
// and 3.
QByteArray numberedPages(int count)
{
    std::vector<PdfBuilder::Page> pages;
    for (int index = 0; index < count; ++index)
        pages.push_back({612, 792, "BT /F1 24 Tf 72 700 Td (P" + QByteArray::number(index) + ") Tj ET"});
    PdfBuilder pdf = PdfBuilder::withPages(pages);
    // Replaces the catalog to add the outline. 50 to 52 must be numbers that no page object uses,
    // or they would overwrite it.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 50 0 R >>");
    pdf.set(50, "<< /Type /Outlines /First 51 0 R /Last 52 0 R /Count 2 >>");
    // Objects 8 and 10 are pages 2 and 3. The destinations name the page objects and not
    // positions, so a bookmark follows its page when that moves.
    pdf.set(51, "<< /Title (Two) /Parent 50 0 R /Next 52 0 R /Dest [8 0 R /Fit] >>");
    pdf.set(52, "<< /Title (Three) /Parent 50 0 R /Prev 51 0 R /Dest [10 0 R /Fit] >>");
    return pdf.build();
}

// The original index of each page, read from the page's own text.
QList<int> order(const RZPDFDocument &document)
{
    // "P7" gives 7: the letter is cut off before the conversion.
    QList<int> numbers;
    for (const auto &page : document.pages()) {
        const QString text = page->pdfPage()->pageString().trimmed();
        numbers.append(text.mid(1).toInt());
    }
    return numbers;
}

// Dereferences the selection, so it may only be called for an outcome that succeeded.
QList<qint64> selected(const PageListCommands::Outcome &outcome, qint64 count)
{
    return PageListCommands::selectedIndexes(*outcome.selection, count);
}

// Writes each top-level item as its title and page index, for example Two>6, with -1 where an item
// leads to no page.
QStringList outline(const QBPDFDocument &document)
{
    QStringList items;
    for (const auto &item : document.outlineRoot()->children()) {
        const auto page = item->destination() ? item->destination()->page() : nullptr;
        items.append(item->title() + u'>' + QString::number(page ? qint64(document.indexForPage(page)) : -1));
    }
    return items;
}

} // namespace

TEST(PageListCommands, MovingPagesKeepsTheirBookmarksAndUndoesInOneStep)
{
    const auto document = ModelFixtures::opened(numberedPages(10));
    // The indexes come unsorted, but the pages keep their document order. Gap 7 is counted before
    // the move: pages 4 to 7 close up, then 2 and 3 land at indexes 6 and 7.
    const auto outcome = PageListCommands::movePages(*document, {3, 2}, 7);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(order(*document), (QList<int>{0, 1, 4, 5, 6, 7, 2, 3, 8, 9}));
    EXPECT_EQ(selected(outcome, 10), (QList<qint64>{6, 7}));
    EXPECT_EQ(outline(*document->pdfDocument()), (QStringList{u"Two>6"_s, u"Three>7"_s}));
    EXPECT_EQ(document->undoManager().undoActionName(), PageListCommands::moveActionName);

    document->undoManager().undo();
    EXPECT_EQ(order(*document), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(outline(*document->pdfDocument()), (QStringList{u"Two>2"_s, u"Three>3"_s}));
    document->undoManager().redo();
    EXPECT_EQ(order(*document), (QList<int>{0, 1, 4, 5, 6, 7, 2, 3, 8, 9}));

    // Before the first page, and onto a page (after it).
    ASSERT_TRUE(PageListCommands::movePages(*document, {9}, -1));
    EXPECT_EQ(order(*document).first(), 9);
}

TEST(PageListCommands, DeletingSelectsThePageAfterElseBefore)
{
    struct Case
    {
        int count;
        QList<qint64> deleted;
        QList<qint64> selectedAfter;
    } cases[] = {
        {10, {3, 4}, {3}}, {10, {9}, {8}}, {10, {7, 8, 9}, {6}}, {1, {0}, {}},
    };
    // The selection goes to the page that moved up into the first deleted place: without 3 and 4,
    // old page 5 is at 3. When the tail is deleted it is the page before, so deleting 9 gives 8.
    // An emptied document has nothing selected.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " pages, first deleted " << c.deleted.first());
        const auto document = ModelFixtures::opened(numberedPages(c.count));
        const auto outcome = PageListCommands::deletePages(*document, c.deleted);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(document->pageCount(), c.count - c.deleted.size());
        EXPECT_EQ(selected(outcome, document->pageCount()), c.selectedAfter);
        // Undo has to work from an empty document as well, which the one-page case reaches.
        document->undoManager().undo();
        EXPECT_EQ(document->pageCount(), c.count);
    }
}

TEST(PageListCommands, RefusesWhatThePermissionsForbidAndIndexesOutsideTheDocument)
{
    const auto open = ModelFixtures::opened(numberedPages(4));
    // Of 4 pages, index 4 is one past the end, -1 can name a gap but no page, and an empty list is
    // refused rather than counted as done.
    for (const QList<qint64> &bad : {QList<qint64>{4}, QList<qint64>{-1}, QList<qint64>{}}) {
        EXPECT_FALSE(PageListCommands::deletePages(*open, bad));
        EXPECT_FALSE(PageListCommands::movePages(*open, bad, 0));
    }
    // The last gap is 3, after the last page, so 4 is refused.
    EXPECT_FALSE(PageListCommands::movePages(*open, {1}, 4));
    EXPECT_FALSE(open->undoManager().canUndo());

    // Modification would allow assembly too.
    const quint32 noAssembly
        = QBPDFPermissions::kAllPermissions & ~(QBPDFPermissions::kAssembleMask | QBPDFPermissions::kModifyMask);
    const auto locked = ModelFixtures::opened(ModelFixtures::encrypted(numberedPages(4), u""_s, u"owner"_s, noAssembly));
    const auto refused = PageListCommands::deletePages(*locked, {1});
    ASSERT_FALSE(refused);
    EXPECT_EQ(*refused.refusal, PageListCommands::assemblyRefusal());
    EXPECT_EQ(locked->pageCount(), 4);
    EXPECT_FALSE(PageListCommands::movePages(*locked, {1}, 3));
    // The target's permissions count too: an unrestricted source cannot be copied into a document
    // that forbids assembly.
    EXPECT_FALSE(PageListCommands::copyPagesInto(*open, {0}, *locked, 0));
    EXPECT_EQ(locked->pageCount(), 4);

    // Here the source is what refuses. No copy is returned and `why` gives the reason, and a
    // target without restrictions does not lift the ban.
    const quint32 noCopy = QBPDFPermissions::kAllPermissions & ~QBPDFPermissions::kCopyMask;
    const auto uncopyable = ModelFixtures::opened(ModelFixtures::encrypted(numberedPages(2), u""_s, u"owner"_s, noCopy));
    QString why;
    EXPECT_EQ(PageListCommands::copyOfPages(*uncopyable, {0}, &why), nullptr);
    EXPECT_EQ(why, PageListCommands::copyRefusal());
    EXPECT_FALSE(PageListCommands::copyPagesInto(*uncopyable, {0}, *open, 0));
}

TEST(PageListCommands, CopyingIntoAnotherDocumentLeavesTheSourceAndRenamesClashingFields)
{
    const QByteArray field = ModelFixtures::textField("name");
    // Both documents have a field called name. In a PDF, equal full names mean one and the same
    // field, so the copy must get another name to stay separate.
    const auto source = ModelFixtures::opened(ModelFixtures::pagesWithFields({{field}, {}}));
    const auto target = ModelFixtures::opened(ModelFixtures::pagesWithFields({{field}}));
    // Gap -1 puts the copies ahead of the target's own page, so they are selected at 0 and 1.
    const auto outcome = PageListCommands::copyPagesInto(*source, {0, 1}, *target, -1);
    ASSERT_TRUE(outcome) << outcome.refusal.value_or(QString()).toStdString();
    EXPECT_EQ(target->pageCount(), 3);
    EXPECT_EQ(selected(outcome, 3), (QList<qint64>{0, 1}));
    const QStringList names = target->widgetNames();
    ASSERT_EQ(names.size(), 2);
    EXPECT_NE(names.at(0), names.at(1));
    EXPECT_EQ(source->pageCount(), 2);
    EXPECT_FALSE(source->isDocumentEdited());
    EXPECT_EQ(source->widgetNames(), QStringList{u"name"_s});

    target->undoManager().undo();
    EXPECT_EQ(target->pageCount(), 1);
}

TEST(PageListCommands, FilesInsertInNameOrderAsOneStepAndRefusalsAreListed)
{
    QTemporaryDir folder;
    // The shapes differ so that the pictures can be told apart in the saved file: 40 by 20 for
    // img10 and 20 by 40 for img2.
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImage tall(20, 40, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    ASSERT_TRUE(wide.save(folder.filePath(u"img10.png"_s)));
    ASSERT_TRUE(tall.save(folder.filePath(u"img2.png"_s)));
    const QString junk = ModelFixtures::writeFile(folder, u"junk.png"_s, "not an image");
    const QString locked = ModelFixtures::writeFile(
        folder, u"locked.pdf"_s, ModelFixtures::encrypted(numberedPages(1), u"user"_s, u"owner"_s, QBPDFPermissions::kAllPermissions));

    const auto document = ModelFixtures::opened(numberedPages(2));
    QList<int> asked;
    // Gives a wrong password each time and notes the attempt number, so the list shows how often a
    // locked file is asked for before it is refused.
    const auto passwords = [&asked](const QString &, int attempt) -> std::optional<QString> {
        asked.append(attempt);
        return u"wrong"_s;
    };
    // Images go onto pages of the size asked for, here that of the selected page.
    RZPageSelection selection;
    // Start 0 and length 1, so just the first page.
    selection.select({0, 1});
    const qint64 sizePage = PageListCommands::lastSelectedPage(selection, document->pageCount());
    ASSERT_EQ(sizePage, 0);
    const QSizeF pageSize = PageListCommands::imagePageSize(*document, sizePage);
    // Two of the four files are usable. The junk and the locked file are listed as refused without
    // stopping the others, and the two pictures become pages 1 and 2, after page 0.
    const auto outcome = PageListCommands::insertFiles(
        *document, {folder.filePath(u"img10.png"_s), junk, folder.filePath(u"img2.png"_s), locked}, 0, pageSize,
        passwords);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(asked, (QList<int>{1, 2, 3})) << "three tries";
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(outcome.refusedFiles.size(), 2);
    ASSERT_EQ(document->pageCount(), 4);
    for (const qint64 index : {1, 2})
        EXPECT_EQ(document->pageAtIndex(index)->bounds().size(), pageSize) << index;
    EXPECT_EQ(selected(outcome, 4), (QList<qint64>{1, 2}));
    if (have(u"pdfimages"_s)) {
        const QString saved = folder.filePath(u"inserted.pdf"_s);
        ASSERT_TRUE(document->writeSafelyToURL(saved, SaveOperation::saveTo, {}));
        // Page, number, type, width, height: img2 (20 wide) sorts before img10 (40 wide).
        const QStringList lines = toolOutput(u"pdfimages"_s, {u"-list"_s, saved}).split(u'\n', Qt::SkipEmptyParts);
        // Two header lines, then one for each picture.
        ASSERT_GE(lines.size(), 4);
        // Fields 3 and 4, counted from 0, are the width and height. Compared as plain text, img10
        // would come before img2; by number it comes after.
        EXPECT_EQ(lines.at(2).simplified().section(u' ', 3, 4), u"20 40"_s) << qPrintable(lines.join(u'\n'));
        EXPECT_EQ(lines.at(3).simplified().section(u' ', 3, 4), u"40 20"_s);
    }
    document->undoManager().undo();
    EXPECT_EQ(document->pageCount(), 2);

    // When no file can be used the call itself fails, yet the list of refused files is still
    // filled in.
    const auto nothing = PageListCommands::insertFiles(*document, {junk}, 0, pageSize, {});
    EXPECT_FALSE(nothing);
    EXPECT_EQ(nothing.refusedFiles.size(), 1);
    EXPECT_EQ(document->pageCount(), 2);
}

TEST(PageDragCodec, ReadsOnlyWellFormedPayloadsOfThisProcess)
{
    const PageDragCodec::Payload payload{"token", QCoreApplication::applicationPid(), u"doc"_s, {2, 3, 9}};
    const auto read = PageDragCodec::decode(PageDragCodec::encode(payload));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->token, payload.token);
    EXPECT_EQ(read->documentId, payload.documentId);
    EXPECT_EQ(read->indexes, payload.indexes);

    auto other = payload;
    // Only the process number differs from the payload that was just accepted, so it alone causes
    // the refusal.
    other.processId += 1;
    EXPECT_FALSE(PageDragCodec::decode(PageDragCodec::encode(other)));
    // Indexes must be present, not negative and strictly ascending: {1, 1} fails as a duplicate,
    // just as {3, 2} fails on its order.
    for (const QList<qint64> &bad : {QList<qint64>{}, QList<qint64>{3, 2}, QList<qint64>{-1}, QList<qint64>{1, 1}}) {
        auto wrong = payload;
        wrong.indexes = bad;
        EXPECT_FALSE(PageDragCodec::decode(PageDragCodec::encode(wrong)));
    }
    EXPECT_FALSE(PageDragCodec::decode("garbage"));
    EXPECT_FALSE(PageDragCodec::decode({}));
}

TEST(FolvexDocPageList, MovesDeletesAndCopiesAsOtherReadersSee)
{
    if (!have(u"pdftotext"_s) || !have(u"qpdf"_s))
        GTEST_SKIP() << "pdftotext and qpdf check the written files";
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"ten.pdf"_s, numberedPages(10));
    // Reads page after page until pdftotext fails for one past the end, so the page count need not
    // be known. That failure is the loop's only way out.
    const auto pageTexts = [](const QString &pdf) {
        QStringList texts;
        for (int page = 1;; ++page) {
            const ToolRun run = runProgram(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
                                                             pdf, u"-"_s});
            if (run.status != 0)
                return texts;
            texts.append(run.out.trimmed());
        }
    };

    const QString moved = folder.filePath(u"moved.pdf"_s);
    // The same move as in the direct test, so --move and --gap count from 0 as well.
    const ToolRun move = folvexdoc({u"pages"_s, in, u"-o"_s, moved, u"--move"_s, u"2,3"_s, u"--gap"_s, u"7"_s});
    ASSERT_EQ(move.status, 0) << move.err.toStdString();
    EXPECT_EQ(move.out.trimmed(), u"selected 6,7"_s);
    EXPECT_EQ(pageTexts(moved), (QStringList{u"P0"_s, u"P1"_s, u"P4"_s, u"P5"_s, u"P6"_s, u"P7"_s, u"P2"_s, u"P3"_s,
                                             u"P8"_s, u"P9"_s}));
    EXPECT_TRUE(qpdfFindsNoErrors(moved));
    const QString json = toolOutput(u"qpdf"_s, {u"--json"_s, u"--json-key=outlines"_s, moved});
    // qpdf counts positions from 1, so the bookmarks' page indexes 6 and 7 appear as 7 and 8.
    EXPECT_TRUE(json.contains(u"\"destpageposfrom1\": 7"_s)) << json.toStdString();
    EXPECT_TRUE(json.contains(u"\"destpageposfrom1\": 8"_s));

    const QString deleted = folder.filePath(u"deleted.pdf"_s);
    const ToolRun remove = folvexdoc({u"pages"_s, in, u"-o"_s, deleted, u"--delete"_s, u"3,4"_s});
    ASSERT_EQ(remove.status, 0) << remove.err.toStdString();
    EXPECT_EQ(pageTexts(deleted).size(), 8);
    // P3 and P4 are gone, so P5 takes index 3.
    EXPECT_EQ(pageTexts(deleted).at(3), u"P5"_s);

    const QString other = ModelFixtures::writeFile(folder, u"other.pdf"_s, numberedPages(2));
    const auto sha = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    };
    // Compared again after the copy, to show that the source file was not rewritten.
    const QByteArray before = sha(in);
    const QString copied = folder.filePath(u"copied.pdf"_s);
    // `in` is the source here and --copy-into names the target, while the result is written to the
    // -o path. Pages 5 and 6 go in after the target's page 0.
    const ToolRun copy = folvexdoc({u"pages"_s, in, u"-o"_s, copied, u"--copy-into"_s, other, u"--pages"_s, u"5,6"_s,
                                    u"--gap"_s, u"0"_s});
    ASSERT_EQ(copy.status, 0) << copy.err.toStdString();
    EXPECT_EQ(copy.out.trimmed(), u"selected 1,2"_s);
    EXPECT_EQ(pageTexts(copied), (QStringList{u"P0"_s, u"P5"_s, u"P6"_s, u"P1"_s}));
    EXPECT_TRUE(qpdfFindsNoErrors(copied));
    EXPECT_EQ(sha(in), before);

    // Ten pages end at index 9, so 10 is refused.
    const ToolRun wrong = folvexdoc({u"pages"_s, in, u"-o"_s, copied, u"--delete"_s, u"10"_s});
    EXPECT_EQ(wrong.status, 1);
}

TEST(FolvexDocPageList, GridAndHitAnswerAsTheThumbnailsLayOut)
{
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"three.pdf"_s, numberedPages(3));
    // Letter pages at zoom 1 are 99.76 points wide: two a line at 300.
    const ToolRun grid = folvexdoc({u"grid"_s, in, u"--width"_s, u"300"_s});
    ASSERT_EQ(grid.status, 0) << grid.err.toStdString();
    const QStringList lines = grid.out.trimmed().split(u'\n');
    // One line for the size and one for each of the three cells.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).startsWith(u"size 300.00 "_s));
    // The third field is the same for cells that share a line.
    EXPECT_EQ(lines.at(1).section(u' ', 2, 2), lines.at(2).section(u' ', 2, 2)) << "pages 0 and 1 share a line";
    EXPECT_NE(lines.at(1).section(u' ', 2, 2), lines.at(3).section(u' ', 2, 2));
    // Two cells and three spaces of 16 take 247.52 of the 300, leaving 26.24 on each side. Page 0
    // ends at 26.24 + 16 + 99.76 = 142, so x = 150 falls in the space between it and page 1.
    const ToolRun hit = folvexdoc({u"hit"_s, in, u"--width"_s, u"300"_s, u"--at"_s, u"150"_s, u"60"_s});
    ASSERT_EQ(hit.status, 0) << hit.err.toStdString();
    EXPECT_EQ(hit.out.trimmed(), u"gap 0"_s);
    // Right to left, page 0 is paired with a blank, which is printed with the page number -1.
    const ToolRun rtl = folvexdoc({u"grid"_s, in, u"--width"_s, u"300"_s, u"--facing"_s, u"rtl"_s});
    EXPECT_TRUE(rtl.out.contains(u"\n-1 "_s)) << "a blank cell";
}

TEST(FolvexDocPageList, ThumbsHaveTheirLongerSideAndPdftoppmsPixels)
{
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "pdftoppm draws the pages to compare with";
    QTemporaryDir folder;
    // One upright and one lying page, so the longer side is once the height and once the width.
    const QString in = ModelFixtures::writeFile(
        folder, u"two.pdf"_s,
        PdfBuilder::withPages({{612, 792, "1 0 0 rg 72 72 300 400 re f BT /F1 48 Tf 72 700 Td (Tall) Tj ET"},
                               {792, 612, "0 0 1 rg 72 72 500 200 re f BT /F1 48 Tf 72 500 Td (Wide) Tj ET"}})
            .build());
    // The longer side becomes 150 and the other follows: 612 * 150 / 792 = 115.9, rounded to 116.
    // --pages counts from 1 here, unlike in the pages command.
    const ToolRun thumbs = folvexdoc({u"thumbs"_s, in, u"--pages"_s, u"1-2"_s, u"--scale-to"_s, u"150"_s, u"-o"_s,
                                      folder.filePath(u"thumbs"_s)});
    ASSERT_EQ(thumbs.status, 0) << thumbs.err.toStdString();
    EXPECT_EQ(thumbs.out.trimmed().split(u'\n'), (QStringList{u"1 116 150"_s, u"2 150 116"_s}));
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QString prefix = folder.filePath(u"peer%1"_s.arg(page));
        // With -singlefile the output is exactly the prefix plus .png; otherwise pdftoppm would
        // add the page number to the name.
        runProgram(u"pdftoppm"_s, {u"-scale-to"_s, u"150"_s, u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
                                   u"-png"_s, u"-singlefile"_s, in, prefix});
        const QImage peer = QImage(prefix + u".png"_s).convertToFormat(QImage::Format_RGB32);
        QImage ours = QImage(folder.filePath(u"thumbs/%1.png"_s.arg(page))).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(peer.isNull());
        ASSERT_FALSE(ours.isNull());
        // The loop reads both pictures at the same coordinates, so ours must have the peer's size
        // even if the two programs round differently.
        ours = ours.scaled(peer.size());
        double difference = 0;
        for (int y = 0; y < peer.height(); ++y) {
            for (int x = 0; x < peer.width(); ++x) {
                const QRgb a = ours.pixel(x, y);
                const QRgb b = peer.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        }
        // The mean difference per colour channel, on a scale to 255. Two renderers smooth edges
        // differently, so the pixels need not be equal, only below 8 on average.
        EXPECT_LT(difference / (3.0 * peer.width() * peer.height()), 8.0);
    }
}
