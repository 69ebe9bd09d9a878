/*
 * Exercises how pasted, dropped or added content reaches a document: as new pages, as objects on a
 * page, or refused with a reason. A local fixture wires a fake page view, the object commands and
 * the router over one document, so a test feeds in mime data or file paths and then reads page
 * counts, the selection and the undo stack. Later tests run the folvexdoc tool and check its files
 * with qpdf and pdftotext, and the last one covers the clipboard payload whose formats the router
 * takes in.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/editing/FakePageView.h"

#include "model/commands/ClipboardPayload.h"
#include "model/commands/InsertionRouter.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageInsertion.h"
#include "model/commands/TextBoxPayload.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/pages/RZPageSelection.h"
#include "model/view/editing/CopyBuffer.h"
#include "model/view/editing/MouseDispatch.h"

#include <QBPDFKit/support/UndoManager.h>

#include <QDataStream>
#include <cmath>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A page view over a document with its object commands and the insertion router.
struct Desk
{
    // `shown` is the index, from 0, of the page in view, which decides where pasted content goes.
    explicit Desk(const QByteArray &pdf, qsizetype shown = 0) : document(ModelFixtures::opened(pdf))
    {
        dispatch.setPaletteItem(ToolState::edit);
        view.setFirstPageInView(shown);
    }

    QList<QSizeF> pageSizes() const
    {
        QList<QSizeF> sizes;
        for (const auto &page : document->pages())
            sizes.append(page->bounds().size());
        return sizes;
    }
    qsizetype objectCount(qsizetype index) const { return document->pageAtIndex(index)->imprints()->size(); }

    // The order matters: members are initialised as declared, and each one below is built from
    // members above it. Destruction runs the other way.
    std::shared_ptr<RZPDFDocument> document;
    FakePageView view{document};
    MouseDispatch dispatch{view};
    ObjectEditCommands commands{view, dispatch.selection(), dispatch.toolState()};
    InsertionRouter router{view, commands};
};

std::unique_ptr<QMimeData> pdfData(const QByteArray &pdf)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(u"application/pdf"_s, pdf);
    return data;
}

// Callers vary only the width, so it tells afterwards which file an inserted picture came from.
QString picture(const QTemporaryDir &folder, const QString &name, int width)
{
    QImage image(width, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = folder.filePath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace

TEST(PageInsertion, PagesGoAfterThePageOrPairShownAndTheLastIsSelected)
{
    struct Case
    {
        qint64 shown;
        bool facing;
        qint64 count;
        qint64 index;
    };
    // Page 0 stands alone and the pairs are 1|2, 3|4 and so on. A pair is not split: with page 3
    // of 7 shown the index is 4 + 1 = 5. Of 4 pages, page 3 has no partner, so the index stops at
    // 4. With no page shown, -1, it is 0.
    for (const Case &c : {Case{2, false, 5, 3}, Case{2, true, 5, 3}, Case{3, true, 7, 5}, Case{4, false, 5, 5},
                          Case{3, true, 4, 4}, Case{-1, false, 0, 0}})
        EXPECT_EQ(PageInsertion::insertionIndex(c.shown, c.facing, c.count), c.index)
            << c.shown << (c.facing ? " facing" : "");

    const auto document = ModelFixtures::opened(ModelFixtures::pages(4));
    const auto source = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{100, 100}, {200, 200}, {300, 300}}));
    // Page 1 is shown, so the three pages land at indexes 2 to 4 and the last of them ends up
    // selected. The differing widths show that their order is kept.
    const auto outcome = PageInsertion::insertPages(*document, source->pages(), 1, false);
    ASSERT_TRUE(outcome);
    QList<double> widths;
    for (const auto &page : document->pages())
        widths.append(page->bounds().width());
    EXPECT_EQ(widths, (QList<double>{612, 612, 100, 200, 300, 612, 612}));
    EXPECT_EQ(PageListCommands::selectedIndexes(*outcome.selection, 7), QList<qint64>{4});

    document->undoManager().undo();
    EXPECT_EQ(document->pageCount(), 4);
}

TEST(PageInsertion, ABlankPageTakesTheShownPagesSizeAndNeedsAssembly)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{612, 792}, {300, 400}}));
    // Page 1 is 300 by 400, so the new page at index 2 takes that size and not the first page's.
    const auto outcome = PageInsertion::insertBlankPage(*document, 1, false);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->pageAtIndex(2)->bounds().size(), QSizeF(300, 400));

    const auto locked = ModelFixtures::opened(ModelFixtures::encrypted(ModelFixtures::pages(1), u""_s, u"owner"_s, 0xFFFFF0C4));
    const auto refused = PageInsertion::insertBlankPage(*locked, 0, false);
    EXPECT_FALSE(refused);
    EXPECT_EQ(locked->pageCount(), 1);
}

TEST(InsertionRouter, APDFOfPaperSizeIsAPageAndAnyOtherSizeAPictureOnThePage)
{
    Desk desk(ModelFixtures::pages(3), 1);
    // 612 by 792 is a paper size, so the PDF becomes a page of its own after page 1, and the view
    // moves on to it at index 2.
    ASSERT_TRUE(desk.router.paste(*pdfData(ModelFixtures::pagesOfSizes({{612, 792}}))));
    EXPECT_EQ(desk.document->pageCount(), 4);
    EXPECT_EQ(desk.view.firstPageInView(), 2);

    Desk picture(ModelFixtures::pages(3), 1);
    const qsizetype before = picture.objectCount(1);
    // 200 by 100 is no paper size: the content is placed as one object at its own size, with its
    // centre on the drop point. The target page is an index from 0.
    ASSERT_TRUE(picture.router.drop(*pdfData(ModelFixtures::pagesOfSizes({{200, 100}})), 1, QPointF(300, 400)));
    EXPECT_EQ(picture.document->pageCount(), 3);
    ASSERT_EQ(picture.objectCount(1), before + 1);
    const QRectF box = picture.dispatch.selection().items().first()->geometry().drawnBounds();
    EXPECT_NEAR(box.center().x(), 300, 1);
    EXPECT_NEAR(box.center().y(), 400, 1);
    EXPECT_EQ(box.size(), QSizeF(200, 100));
    picture.document->undoManager().undo();
    EXPECT_EQ(picture.objectCount(1), before);
}

TEST(InsertionRouter, LockedUnreadableAndEPSDataInsertNothing)
{
    Desk desk(ModelFixtures::pages(2));
    // A PDF that needs a password is refused with a message of its own.
    const QByteArray locked = ModelFixtures::encrypted(ModelFixtures::pages(1), u"user"_s, u"owner"_s, 0xFFFFFFFC);
    EXPECT_FALSE(desk.router.paste(*pdfData(locked)));
    EXPECT_EQ(desk.router.refusal(), InsertionRouter::securePDFMessage());
    EXPECT_FALSE(desk.router.paste(*pdfData("%PDF-1.4 nothing here")));
    // EPS decides the outcome even when text comes with it: the router must not fall back to
    // inserting the text.
    QMimeData eps;
    eps.setData(InsertionRouter::epsType, "%!PS-Adobe-3.0 EPSF-3.0");
    eps.setText(u"also text"_s);
    EXPECT_FALSE(desk.router.paste(eps));
    EXPECT_EQ(desk.document->pageCount(), 2);
    EXPECT_EQ(desk.objectCount(0), 0);
    EXPECT_FALSE(desk.document->undoManager().canUndo());
}

TEST(InsertionRouter, FilesGoInNameOrderTheFirstOntoThePageTheRestAsPages)
{
    QTemporaryDir folder;
    // The widths 10, 20 and 30 follow the numbers in the names, while the list is out of order and
    // ends with a path that does not exist.
    const QStringList paths{picture(folder, u"Scan 2.png"_s, 20), picture(folder, u"scan 10.png"_s, 30),
                            picture(folder, u"Scan 1.png"_s, 10), folder.filePath(u"missing.png"_s)};
    Desk desk(ModelFixtures::pages(2));
    // The missing file does not fail the call. The picture of width 10 goes onto page 0 and the
    // other two become pages 1 and 2, so 2 pages grow to 4 and the old page 1 moves to index 3.
    ASSERT_TRUE(desk.router.addFiles(paths));
    ASSERT_EQ(desk.document->pageCount(), 4);
    const auto widthOnPage = [&](qsizetype index) {
        return desk.document->pageAtIndex(index)->imprints()->last()->geometry().drawnBounds().width();
    };
    EXPECT_EQ(widthOnPage(0), 10);
    EXPECT_EQ(widthOnPage(1), 20);
    EXPECT_EQ(widthOnPage(2), 30);

    QStringList names{u"b/Scan 2"_s, u"b/scan 10"_s, u"b/Scan 1"_s};
    // Sorts the list in place; the names come out by their numbers, 1, 2, 10.
    InsertionRouter::sortLikeTheFinder(names);
    EXPECT_EQ(names, (QStringList{u"b/Scan 1"_s, u"b/Scan 2"_s, u"b/scan 10"_s}));

    Desk none(ModelFixtures::pages(1));
    // When not one file can be used, the call fails, gives a reason and leaves the document
    // unedited.
    EXPECT_FALSE(none.router.addFiles({folder.filePath(u"missing.png"_s)}));
    EXPECT_FALSE(none.router.refusal().isEmpty());
    EXPECT_FALSE(none.document->isDocumentEdited());
}

TEST(InsertionRouter, PastingCopiesTwiceAddsTwoSetsMovedAside)
{
    QTemporaryDir folder;
    Desk desk(ModelFixtures::pages(1));
    ASSERT_TRUE(desk.router.addFiles({picture(folder, u"one.png"_s, 30)}));
    const auto page = desk.document->pageAtIndex(0);
    const qsizetype before = desk.objectCount(0);
    // The buffer is shared by the whole process, so the test clears it at the end; otherwise its
    // objects would still be there for later tests.
    ASSERT_TRUE(CopyBuffer::shared().copyObjects(*page, desk.dispatch.selection(), desk.document));
    const auto copied = CopyBuffer::shared().items();
    QMimeData marker;
    // The marker type carries no bytes. It only tells the router to take the objects from the
    // shared buffer.
    marker.setData(InsertionRouter::imprintsType, {});
    ASSERT_TRUE(desk.router.pasteStep(marker));
    const QRectF first = desk.dispatch.selection().items().first()->geometry().drawnBounds();
    ASSERT_TRUE(desk.router.pasteStep(marker));
    const QRectF second = desk.dispatch.selection().items().first()->geometry().drawnBounds();
    EXPECT_EQ(desk.objectCount(0), before + 2);
    // The second set lies 8 to the right of the first and 8 below it, y growing upwards, so it
    // does not hide the first.
    EXPECT_EQ(second.topLeft() - first.topLeft(), QPointF(8, -8));
    // The page must hold copies. With the buffer's own items on it, both pastes would share one
    // object.
    for (const auto &item : copied)
        EXPECT_FALSE(page->imprints()->contains(item));
    EXPECT_EQ(desk.document->undoManager().undoActionName(), PageListCommands::pasteActionName);
    // Each pasteStep is a step of its own, so one undo removes the second set and leaves the
    // first.
    desk.document->undoManager().undo();
    EXPECT_EQ(desk.objectCount(0), before + 1);
    CopyBuffer::shared().clear();
}

TEST(InsertionRouter, TextWiderThanThePageWrapsToItsWidthCentred)
{
    Desk desk(ModelFixtures::pagesOfSizes({{200, 300}}));
    // 80 words on one line are wider than the page of 200, so the box turns wrapping on and takes
    // the page's width, centred at (100, 150).
    ASSERT_TRUE(desk.router.addPlainText(QString(u"word "_s).repeated(80)));
    const auto box = std::dynamic_pointer_cast<RZPDFTextImprint>(desk.dispatch.selection().items().first());
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->wrap());
    const QRectF bounds = box->geometry().drawnBounds();
    EXPECT_NEAR(bounds.width(), 200, 1);
    EXPECT_NEAR(bounds.center().x(), 100, 1);
    EXPECT_NEAR(bounds.center().y(), 150, 1);
}

TEST(InsertionRouter, LibraryCellsComeFirstShapesAfterTextAndAFailedPlacingLeavesNothing)
{
    Desk desk(ModelFixtures::pages(1));
    QStringList placed;
    // A placer returns nothing on success and the reason for a refusal otherwise. This one records
    // the type it was handed, so `placed` shows when the router chose it over files or text.
    const auto placer = [&](const QMimeData &data, ObjectEditCommands &commands) -> std::optional<QString> {
        placed.append(data.formats().first());
        auto storage = RZPDFTextImprint::newTextStorage();
        storage->setPlainText(u"cell"_s);
        commands.addItems({RZPDFTextImprint::imprintWithTextStorage(std::move(storage), commands.editingPage())});
        return std::nullopt;
    };
    QMimeData item;
    item.setData(InsertionRouter::libraryType, "cell");
    EXPECT_FALSE(desk.router.insert(item)) << "no placer: the panel's types are refused";
    EXPECT_FALSE(desk.router.refusal().isEmpty());
    desk.router.setCellPlacer(placer);

    // An item or stamp wins over files; a shape only comes after text.
    QTemporaryDir folder;
    for (const QString &type : {InsertionRouter::libraryType, InsertionRouter::stampType}) {
        QMimeData data;
        data.setData(type, "cell");
        // The file is a real picture that could be inserted by itself, so only the order of
        // precedence sends the data to the placer.
        data.setUrls({QUrl::fromLocalFile(picture(folder, u"one.png"_s, 30))});
        ASSERT_TRUE(desk.router.pasteStep(data)) << type.toStdString();
    }
    EXPECT_EQ(placed, (QStringList{InsertionRouter::libraryType, InsertionRouter::stampType}));
    QMimeData shapeAndText;
    // With text present the shape type is passed over and `placed` stays at 2. The shape alone, in
    // the next data, does reach the placer.
    shapeAndText.setData(InsertionRouter::bezierType, "cell");
    shapeAndText.setText(u"words"_s);
    ASSERT_TRUE(desk.router.pasteStep(shapeAndText));
    EXPECT_EQ(placed.size(), 2);
    QMimeData shape;
    shape.setData(InsertionRouter::bezierType, "cell");
    ASSERT_TRUE(desk.router.pasteStep(shape));
    EXPECT_EQ(placed.size(), 3);
    EXPECT_EQ(desk.objectCount(0), 4);
    EXPECT_EQ(desk.document->undoManager().undoActionName(), PageListCommands::pasteActionName);

    // Into a document without pages a cell gets a blank page first; when the cell then cannot
    // be placed, the page goes again and no step is left.
    Desk empty(ModelFixtures::pages(1));
    ASSERT_TRUE(PageListCommands::deletePages(*empty.document, {0}));
    // Forgets the deletion, so that canUndo() below can only report a step left by the paste.
    empty.document->undoManager().removeAllActions();
    ASSERT_EQ(empty.document->pageCount(), 0);
    // This placer fails each time, and its text must come through as the router's own refusal.
    empty.router.setCellPlacer([](const QMimeData &, ObjectEditCommands &) { return std::optional(u"gone"_s); });
    EXPECT_FALSE(empty.router.pasteStep(item));
    EXPECT_EQ(empty.router.refusal(), u"gone"_s);
    EXPECT_EQ(empty.document->pageCount(), 0);
    EXPECT_FALSE(empty.document->undoManager().canUndo());
    empty.router.setCellPlacer(placer);
    ASSERT_TRUE(empty.router.pasteStep(item));
    ASSERT_EQ(empty.document->pageCount(), 1);
    EXPECT_EQ(empty.objectCount(0), 1);
    empty.document->undoManager().undo();
    EXPECT_EQ(empty.document->pageCount(), 0) << "page and item are one step";
}

TEST(InsertionRouter, ACopiedTextBoxTravelsAsTextAndSizeAndDamagedDataIsRefused)
{
    Desk source(ModelFixtures::pages(1));
    auto storage = RZPDFTextImprint::newTextStorage();
    storage->setPlainText(u"Boxed words"_s);
    const auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(storage), source.document->pageAtIndex(0));
    // Opposite corners: the box is 260 - 100 = 160 wide and 250 - 200 = 50 high, the size the
    // pasted box must have.
    box->geometry().setRectControlPointsOrigin({100, 200}, {260, 250}, 0);
    const ClipboardPayload payload({box}, {});
    ASSERT_TRUE(payload.formats().contains(ClipboardPayload::textImprintType));
    const QByteArray bytes = payload.data(ClipboardPayload::textImprintType);

    Desk desk(ModelFixtures::pages(1));
    QMimeData data;
    // Only the text box type is offered, so the paste cannot be satisfied from a PDF or from plain
    // text.
    data.setData(InsertionRouter::textImprintType, bytes);
    ASSERT_TRUE(desk.router.pasteStep(data)) << desk.router.refusal().toStdString();
    const auto pasted = std::dynamic_pointer_cast<RZPDFTextImprint>(desk.dispatch.selection().items().first());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->textStorage().toPlainText(), u"Boxed words"_s);
    EXPECT_NEAR(pasted->geometry().width(), 160, 0.01);
    EXPECT_NEAR(pasted->geometry().height(), 50, 0.01);

    // Writes the payload by hand: the magic in 4 bytes, the version in 2, the text with a 32-bit
    // length before it, then two doubles. The stream version is fixed so that the encoding does
    // not vary with the Qt release.
    const auto stream = [](quint32 magic, quint16 version, QByteArray rtf, double width, double height) {
        QByteArray out;
        QDataStream writer(&out, QIODevice::WriteOnly);
        writer.setVersion(QDataStream::Qt_6_0);
        writer << magic << version << rtf << width << height;
        return out;
    };
    const QByteArray rtf = "{\\rtf1 hello}";
    // The undamaged form has to decode first; otherwise the cases below could fail for some reason
    // other than the damage they name.
    ASSERT_TRUE(TextBoxPayload::decode(stream(TextBoxPayload::kMagic, 1, rtf, 50, 20)));
    QByteArray hugeCount = bytes;
    // Bytes 6 to 9, after the magic and the version, hold the length of the text. It now claims
    // 2147483647 bytes, far more than follow.
    hugeCount.replace(6, 4, QByteArray("\x7f\xff\xff\xff", 4));
    // Besides broken framing, sizes of 0, NaN and 1e9 are refused. Ordered comparisons with NaN
    // are false, so a range check has to be written in a way that rejects it.
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {{"wrong magic", stream(0x12345678, 1, rtf, 50, 20)},
                 {"later version", stream(TextBoxPayload::kMagic, 2, rtf, 50, 20)},
                 {"short", bytes.left(bytes.size() - 3)},
                 {"trailing bytes", bytes + "x"},
                 {"text longer than the data", hugeCount},
                 {"no size", stream(TextBoxPayload::kMagic, 1, rtf, 0, 20)},
                 {"not a number", stream(TextBoxPayload::kMagic, 1, rtf, 50, std::nan(""))},
                 {"larger than any page", stream(TextBoxPayload::kMagic, 1, rtf, 1e9, 20)},
                 {"empty", {}}};
    // Each case goes to the decoder and then through the router, which must pass the failure on
    // instead of adding a box.
    for (const auto &c : cases) {
        EXPECT_FALSE(TextBoxPayload::decode(c.data)) << c.name;
        QMimeData damaged;
        damaged.setData(InsertionRouter::textImprintType, c.data);
        EXPECT_FALSE(desk.router.pasteStep(damaged)) << c.name;
    }
    EXPECT_EQ(desk.objectCount(0), 1);
}

TEST(InsertionRouter, DroppedPagesGetTheLowestFreeFieldNumber)
{
    // Text and Text1 are taken, so the dropped page's Text becomes Text2, the lowest number free.
    Desk desk(ModelFixtures::pagesWithFields({{ModelFixtures::textField("Text")}, {ModelFixtures::textField("Text1")}}), 1);
    const auto source = ModelFixtures::opened(ModelFixtures::pagesWithFields({{ModelFixtures::textField("Text")}}));
    ASSERT_TRUE(desk.router.dropPages(*source, {0}, 1));
    ASSERT_EQ(desk.document->pageCount(), 3);
    EXPECT_TRUE(desk.document->widgetNames().contains(u"Text2"_s)) << desk.document->widgetNames().join(u',').toStdString();
    // Only the copy is renamed; the source keeps its field name.
    EXPECT_EQ(source->widgetNames(), QStringList{u"Text"_s});

    // Pasted pages go after the page shown instead, the last one selected and shown.
    ASSERT_TRUE(desk.router.pastePages(*source));
    ASSERT_EQ(desk.document->pageCount(), 4);
    // Page 1 was still in view, so the pasted page goes to index 2, ahead of the one dropped
    // before.
    EXPECT_EQ(desk.view.firstPageInView(), 2);
    EXPECT_TRUE(desk.document->widgetNames().contains(u"Text3"_s)) << desk.document->widgetNames().join(u',').toStdString();
}

// folvexdoc's insertion commands, their files checked by other readers.
class FolvexDocInsertion : public ::testing::Test
{
protected:
    // A skip in SetUp keeps the test body from running, so the fixture's tests need both programs
    // installed.
    void SetUp() override
    {
        if (!have(u"qpdf"_s) || !have(u"pdftotext"_s))
            GTEST_SKIP() << "qpdf and pdftotext check the written files";
    }

    // GoogleTest builds a new fixture for each test, so no files are shared between them, and the
    // folder is deleted with the fixture.
    QTemporaryDir folder;
};

TEST_F(FolvexDocInsertion, InsertPagesAndDropAsOtherReadersSee)
{
    const QString in = ModelFixtures::writeFile(folder, u"five.pdf"_s, ModelFixtures::pages(5));
    const QString out = folder.filePath(u"out.pdf"_s);
    // --shown counts from 0: page 3 faces page 4, so the blank page goes in at 4 + 1 = 5. The tool
    // prints that index and the number of pages added, then the selection.
    const ToolRun blank = folvexdoc({u"insert-pages"_s, in, u"-o"_s, out, u"--shown"_s, u"3"_s, u"--facing"_s, u"--blank"_s});
    ASSERT_EQ(blank.status, 0) << blank.err.toStdString();
    EXPECT_EQ(blank.out.trimmed(), u"inserted 5 1\nselected 5"_s);
    EXPECT_EQ(toolOutput(u"qpdf"_s, {u"--show-npages"_s, out}).trimmed(), u"6"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));

    const QString undone = folder.filePath(u"undone.pdf"_s);
    // --undo takes the insertion back before the file is written. pdftotext ends each page with a
    // form feed, so a blank page left behind would show in the comparison.
    ASSERT_EQ(folvexdoc({u"insert-pages"_s, in, u"-o"_s, undone, u"--shown"_s, u"2"_s, u"--blank"_s, u"--undo"_s}).status, 0);
    EXPECT_EQ(toolOutput(u"pdftotext"_s, {undone, u"-"_s}), toolOutput(u"pdftotext"_s, {in, u"-"_s}));

    const QString locked = ModelFixtures::writeFile(
        folder, u"locked.pdf"_s, ModelFixtures::encrypted(ModelFixtures::pages(1), u"user"_s, u"owner"_s, 0xFFFFFFFC));
    const QString dropped = folder.filePath(u"dropped.pdf"_s);
    // A refused drop exits with 1 and writes no file, so the same path can serve the drop that
    // works.
    const ToolRun refused = folvexdoc({u"drop"_s, in, u"-o"_s, dropped, u"--at"_s, u"1"_s, u"100"_s, u"100"_s, u"--pdf"_s, locked});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(InsertionRouter::securePDFMessage()));
    EXPECT_FALSE(QFile::exists(dropped));

    const QString picture = ModelFixtures::writeFile(folder, u"picture.pdf"_s, ModelFixtures::pagesOfSizes({{600, 800}}));
    // 600 by 800 is near Letter but no paper size, so it becomes an object on the page and the
    // count stays at 5.
    const ToolRun placed = folvexdoc({u"drop"_s, in, u"-o"_s, dropped, u"--at"_s, u"2"_s, u"306"_s, u"396"_s, u"--pdf"_s, picture});
    ASSERT_EQ(placed.status, 0) << placed.err.toStdString();
    EXPECT_TRUE(placed.out.startsWith(u"added 2 "_s)) << placed.out.toStdString();
    EXPECT_TRUE(placed.out.contains(u"pages 5"_s));
    EXPECT_TRUE(qpdfFindsNoErrors(dropped));
}

TEST_F(FolvexDocInsertion, PasteTakesALibraryShapeAndATextBoxCopiedAsTextAndSize)
{
    const QString in = ModelFixtures::writeFile(folder, u"two.pdf"_s, ModelFixtures::pages(2));
    const QString shape = folder.filePath(u"shape.pdf"_s);
    // --page counts from 1, unlike --shown: 2 is the last page here.
    const ToolRun placed = folvexdoc({u"paste"_s, in, u"-o"_s, shape, u"--page"_s, u"2"_s, u"--cell"_s, u"0,1"_s});
    ASSERT_EQ(placed.status, 0) << placed.err.toStdString();
    EXPECT_TRUE(placed.out.startsWith(u"added 2 1 RZPDFStrokeImprint"_s)) << placed.out.toStdString();
    EXPECT_TRUE(qpdfFindsNoErrors(shape));
    const ToolRun outOfRange = folvexdoc({u"paste"_s, in, u"-o"_s, shape, u"--page"_s, u"1"_s, u"--cell"_s, u"0,9999"_s});
    EXPECT_EQ(outOfRange.status, 1);

    const QString boxed = folder.filePath(u"boxed.pdf"_s);
    ASSERT_EQ(folvexdoc({u"add-text"_s, in, u"-o"_s, boxed, u"--page"_s, u"1"_s, u"--at"_s, u"100"_s, u"500"_s,
                         u"--text"_s, u"Boxed words"_s, u"--width"_s, u"150"_s})
                  .status,
              0);
    const QString pasted = folder.filePath(u"pasted.pdf"_s);
    // --only limits the clipboard to the text box type; without it the paste could take another
    // form of the same object and this one would go untested.
    const ToolRun text = folvexdoc({u"paste"_s, in, u"-o"_s, pasted, u"--page"_s, u"2"_s, u"--objects-from"_s, boxed,
                                    u"--select"_s, u"1"_s, u"--only"_s, ClipboardPayload::textImprintType});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.startsWith(u"added 2 1 RZPDFTextImprint 0.00 0.00 150.00"_s)) << text.out.toStdString();
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {u"-f"_s, u"2"_s, u"-l"_s, u"2"_s, pasted, u"-"_s}).contains(u"Boxed words"_s));
    EXPECT_TRUE(qpdfFindsNoErrors(pasted));
}

TEST(ClipboardPayload, DeclaresAtOnceAndDrawsOnlyWhenAskedOnce)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto page = document->pageAtIndex(0);
    auto storage = RZPDFTextImprint::newTextStorage();
    storage->setPlainText(u"Box"_s);
    const auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(storage), page);
    int pdfDrawings = 0;
    // The drawers are handed over up front but run on demand. The first counts its calls through
    // the captured counter, so a second drawing would be noticed.
    ClipboardPayload payload({box}, {[&](const ClipboardPayload::Items &) { return (++pdfDrawings, QByteArray("%PDF")); },
                                     [](const ClipboardPayload::Items &) {
                                         QImage image(4, 4, QImage::Format_RGB32);
                                         image.fill(Qt::blue);
                                         return image;
                                     }});
    const QStringList formats = payload.formats();
    for (const QString &type : {u"RZPDFImprints"_s, u"application/pdf"_s, u"image/png"_s, u"image/tiff"_s, u"text/plain"_s})
        EXPECT_TRUE(formats.contains(type)) << type.toStdString();
    // Listing the formats must not draw anything.
    EXPECT_EQ(payload.renderCount(), 0);
    // The marker type is declared without bytes; its presence alone is the message.
    EXPECT_EQ(payload.data(u"RZPDFImprints"_s), QByteArray());
    EXPECT_EQ(payload.data(u"application/pdf"_s), QByteArray("%PDF"));
    EXPECT_EQ(payload.data(u"application/pdf"_s), QByteArray("%PDF"));
    EXPECT_EQ(pdfDrawings, 1);
    EXPECT_TRUE(payload.data(u"image/png"_s).startsWith("\x89PNG"));
    EXPECT_FALSE(payload.data(u"image/tiff"_s).isEmpty());
    // One drawing is the PDF, the other the image that both picture types are encoded from.
    EXPECT_EQ(payload.renderCount(), 2) << "the PNG and the TIFF share one drawing";
    EXPECT_EQ(payload.text(), u"Box"_s);

    // Without items there is no text to offer, so the text type is not declared.
    ClipboardPayload picture({}, {});
    EXPECT_FALSE(picture.formats().contains(u"text/plain"_s));
}
