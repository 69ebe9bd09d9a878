#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/editing/FakePageView.h"
#include "support/PdfBuilder.h"

#include "model/commands/HeaderFooterSettings.h"
#include "model/commands/ObjectEditCommands.h"
#include "model/commands/PageArtifactCommands.h"
#include "model/commands/PageCommands.h"
#include "model/commands/PageContentRun.h"
#include "model/commands/PageStamps.h"
#include "model/commands/Redaction.h"
#include "model/commands/TextCorrection.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/ocr/OcrTextLayer.h"
#include "model/page/RZPDFPage.h"
#include "model/search/DocumentSearch.h"
#include "model/view/editing/ToolState.h"
#include "services/ocr/SkewDetection.h"
#include "services/scripting/PageScripting.h"

#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Three content pictures told apart by their pixel widths (2, 3 and 4), a text line and a drawn
// square; a blank second page.
QByteArray pageWithThreePictures()
{
    PdfBuilder pdf = ModelFixtures::onePage(
        "/MediaBox [0 0 612 792] /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R /Im3 7 0 R >> "
        "/Font << /F1 8 0 R >> >>",
        "q 100 0 0 50 100 100 cm /Im1 Do Q q 60 0 0 40 300 100 cm /Im2 Do Q "
        "BT /F1 24 Tf 72 600 Td (Folvex) Tj ET q 80 0 0 80 100 400 cm /Im3 Do Q 0 0 1 rg 400 600 20 20 re f");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>");
    pdf.set(9, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 10 0 R >>");
    pdf.setStream(10, "", "0 0 1 rg 10 10 50 50 re f");
    for (int width : {2, 3, 4})
        pdf.setStream(quint32(3 + width), "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width)
                                              + " /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                      QByteArray(width, '\x80'));
    pdf.set(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

// The page, open from its file, with its object commands, in the edit tool.
struct Desk
{
    Desk()
    {
        page->processEmbeddedImages();
        tool.setPaletteState(ToolState::edit);
    }
    static std::shared_ptr<RZPDFDocument> openedFile(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(pageWithThreePictures()) > 0);
        file.close();
        auto document = RZPDFDocument::create();
        EXPECT_TRUE(OpenPipeline(document).readFromURL(path).opened);
        return document;
    }
    std::shared_ptr<RZPDFImprint> proxyOfWidth(int width) const
    {
        for (const auto &item : *page->imprints())
            if (const auto *proxy = dynamic_cast<RZPDFProxyImageImprint *>(item.get()))
                if (proxy->pdfImage()->pixelWidth() == width)
                    return item;
        return nullptr;
    }
    void nudge(int width)
    {
        selection.select({proxyOfWidth(width)});
        ASSERT_EQ(commands.nudgeSelection(10, 0, u"KeyNudgeRight"_s), ObjectEditCommands::Nudge::moved);
        selection.selectNone();
    }
    void remove(int width)
    {
        selection.select({proxyOfWidth(width)});
        commands.deleteSelection();
        selection.selectNone();
    }
    qbpdf::UndoManager &undo() { return document->undoManager(); }

    const QTemporaryDir folder;
    const QString path = folder.filePath(u"pictures.pdf"_s);
    const std::shared_ptr<RZPDFDocument> document = openedFile(path);
    const std::shared_ptr<RZPDFPage> page = document->pageAtIndex(0);
    FakePageView view{document};
    ObjectSelection selection;
    ToolState tool;
    ObjectEditCommands commands{view, selection, tool};
};

// Each picture the file draws, by its pixel width, with its box.
QStringList drawn(const QByteArray &pdf)
{
    const auto reread = ModelFixtures::opened(pdf);
    const auto page = reread->pageAtIndex(0);
    page->processEmbeddedImages();
    QStringList found;
    for (const auto &item : *page->imprints()) {
        const QRectF box = item->geometry().drawnBounds();
        const auto *proxy = dynamic_cast<RZPDFProxyImageImprint *>(item.get());
        const int width = proxy ? int(proxy->pdfImage()->pixelWidth()) : item->content().computeImageRep().size().width();
        found.append(u"%1 %2 %3 %4 %5"_s.arg(width).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()));
    }
    found.sort();
    return found;
}


// Steps of nudges and deletes (A is the 2-pixel picture, B the 3-pixel one, C the 4-pixel one),
// undos and redos, with what the page draws after each: a nudged picture is a picture object 10
// points to the right, drawn once, and undo puts its drawing back into the content.
struct Step
{
    char action; // 'A' or 'C' nudge that picture; 'b' delete B; 'u' undo; 'r' redo
    QStringList drawn;
};

const QString a = u"2 100 100 100 50"_s, aMoved = u"2 110 100 100 50"_s, b = u"3 300 100 60 40"_s,
              c = u"4 100 400 80 80"_s, cMoved = u"4 110 400 80 80"_s;

const QList<Step> nudges{
    {'A', {aMoved, b, c}}, {'u', {a, b, c}}, {'r', {aMoved, b, c}}, {'u', {a, b, c}}, {'r', {aMoved, b, c}},
    {'C', {aMoved, b, cMoved}}, {'u', {aMoved, b, c}}, {'u', {a, b, c}}, {'r', {aMoved, b, c}},
    {'r', {aMoved, b, cMoved}}, {'u', {aMoved, b, c}}, {'r', {aMoved, b, cMoved}}, {'u', {aMoved, b, c}},
    {'u', {a, b, c}}, {'C', {a, b, cMoved}}, {'A', {aMoved, b, cMoved}}, {'u', {a, b, cMoved}}, {'u', {a, b, c}},
    {'r', {a, b, cMoved}}, {'r', {aMoved, b, cMoved}},
};

const QList<Step> deletes{
    {'b', {a, c}}, {'u', {a, b, c}}, {'r', {a, c}}, {'u', {a, b, c}}, {'A', {aMoved, b, c}},
    {'b', {aMoved, c}}, {'u', {aMoved, b, c}}, {'u', {a, b, c}}, {'r', {aMoved, b, c}}, {'r', {aMoved, c}},
};

// When the document is written, and how: a copy after the last step only, or after every step
// a copy, a save of its own file, or an autosave of it.
enum class Saving { copyAtTheEnd, copy, save, autosave };

// The document's bytes as a save of the given kind wrote them.
QByteArray written(Desk &desk, Saving saving, const QString &copyPath)
{
    if (saving == Saving::autosave) {
        desk.document->setDocumentEdited(true);
        bool done = false;
        EXPECT_TRUE(desk.document->writeSafelyInBackground(desk.path, SaveOperation::autosaveInPlace,
                                                           [&done](bool ok) { done = ok; }));
        EXPECT_TRUE(QTest::qWaitFor([&done] { return done; }, 10000));
    } else {
        const bool copy = saving != Saving::save;
        EXPECT_TRUE(desk.document->writeSafelyToURL(copy ? copyPath : desk.path,
                                                    copy ? SaveOperation::saveTo : SaveOperation::save, {}));
    }
    // The window's pointer over the page reads its content for selection after the save.
    desk.page->pdfPage()->prepareForSelection();
    QFile file(saving == Saving::save || saving == Saving::autosave ? desk.path : copyPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void runSteps(const QList<Step> &steps, Saving saving)
{
    Desk desk;
    QTemporaryDir dir;
    const auto check = [&](qsizetype index) {
        const QString path = dir.filePath(u"step%1.pdf"_s.arg(index));
        const QByteArray bytes = written(desk, saving, path);
        EXPECT_EQ(drawn(bytes).join(u" | "_s).toStdString(), steps.at(index).drawn.join(u" | "_s).toStdString())
            << "after step " << index;
        QFile copy(path);
        if (!copy.exists() && copy.open(QIODevice::WriteOnly))
            copy.write(bytes);
        copy.close();
        if (have(u"pdftotext"_s))
            EXPECT_EQ(toolOutput(u"pdftotext"_s, {path, u"-"_s}).simplified(), u"Folvex"_s) << "after step " << index;
        if (have(u"pdfimages"_s))
            EXPECT_EQ(toolOutput(u"pdfimages"_s, {u"-list"_s, path}).split(u'\n').filter(u" image "_s).size(),
                      steps.at(index).drawn.size())
                << "after step " << index;
        if (have(u"qpdf"_s))
            EXPECT_TRUE(qpdfFindsNoErrors(path)) << "after step " << index;
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        switch (const char action = steps.at(i).action) {
        case 'u': desk.undo().undo(); break;
        case 'r': desk.undo().redo(); break;
        case 'b': desk.remove(3); break;
        default: desk.nudge(action == 'A' ? 2 : 4);
        }
        if (saving != Saving::copyAtTheEnd || i + 1 == steps.size())
            check(i);
    }
}

} // namespace

TEST(ContentImageNudge, UndoAndRedoKeepEveryPictureDrawnOnce)
{
    runSteps(nudges, Saving::copyAtTheEnd);
    runSteps(deletes, Saving::copyAtTheEnd);
}

// A save reads the written file back: the pictures' objects and the undo steps recorded before
// it still act on what the page draws.
TEST(ContentImageNudge, SavingBetweenStepsKeepsEveryPictureDrawnOnce)
{
    for (const Saving saving : {Saving::copy, Saving::save, Saving::autosave}) {
        SCOPED_TRACE(int(saving));
        runSteps(nudges, saving);
        runSteps(deletes, saving);
    }
}

// Turning another page, or changing its content in a run (a header, a watermark), reads the
// document's bytes again: this page's pictures and the undo of their nudges still act on what
// it draws.
TEST(ContentImageNudge, ChangingAnotherPageKeepsTheNudgeUndoable)
{
    const std::function<void(RZPDFDocument &)> changes[] = {
        [](RZPDFDocument &document) { ASSERT_FALSE(PageCommands::rotatePages(document, {1}, PageCommands::right)); },
        [](RZPDFDocument &document) {
            PageContentRun(document.shared_from_this(), {1}, u"Run"_s, [](RZPDFPage &, qsizetype) {
                return std::optional(true);
            }).runToEnd();
        },
    };
    for (const auto &change : changes) {
        Desk desk;
        QTemporaryDir dir;
        const QString copy = dir.filePath(u"copy.pdf"_s);
        desk.nudge(2);
        change(*desk.document);
        desk.page->pdfPage()->prepareForSelection();
        EXPECT_EQ(drawn(written(desk, Saving::copy, copy)), (QStringList{aMoved, b, c}));
        desk.undo().undo();
        desk.undo().undo();
        EXPECT_EQ(drawn(written(desk, Saving::copy, copy)), (QStringList{a, b, c}));
        desk.undo().redo();
        EXPECT_EQ(drawn(written(desk, Saving::copy, copy)), (QStringList{aMoved, b, c}));
        if (have(u"pdfimages"_s))
            EXPECT_EQ(toolOutput(u"pdfimages"_s, {u"-list"_s, copy}).split(u'\n').filter(u" image "_s).size(), 3);
    }
}

// A click in the page asks for its pictures again: an unchanged page keeps its picture objects,
// also after the cache let its parse go, and the click does not parse it again. A nudge then
// acts on what the page draws.
TEST(ContentImageNudge, ClicksOnAnUnchangedPageKeepThePictureObjects)
{
    Desk desk;
    const auto pictures = [&desk] {
        RZPDFPage::ImprintList list = *desk.page->imprints();
        list.removeIf([](const auto &item) { return !dynamic_cast<RZPDFProxyImageImprint *>(item.get()); });
        return list;
    };
    const RZPDFPage::ImprintList made = pictures();
    ASSERT_EQ(made.size(), 3);
    desk.page->processEmbeddedImages();
    EXPECT_TRUE(pictures() == made);
    const auto pdfPage = desk.page->pdfPage();
    ASSERT_EQ(pdfPage->releaseContentModel(), QBPDFPage::ContentRelease::Released);
    desk.page->processEmbeddedImages();
    desk.page->processEmbeddedImages();
    EXPECT_TRUE(pictures() == made);
    EXPECT_FALSE(pdfPage->hasStreamStructure());
    desk.nudge(2);
    QTemporaryDir dir;
    EXPECT_EQ(drawn(written(desk, Saving::copy, dir.filePath(u"copy.pdf"_s))), (QStringList{aMoved, b, c}));
}

namespace {

// A command that rewrites the content of the nudged picture's page, and what the written file
// shows while it is done.
struct PageCommand
{
    const char *name;
    std::function<void(RZPDFDocument &)> run;
    // The page's text; none where the command adds text of its own (a footer, a text box).
    std::optional<QString> text;
    // Whether the pictures keep their places (a turn moves them; a black box is an object more).
    bool keepsPlaces = true;
    // Whether the drawn square stays (a redaction over it takes it out).
    bool keepsSquare = true;
};

// How many times the file draws the page's square.
qsizetype squares(const QString &pdf)
{
    return toolOutput(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, pdf, u"-"_s}).count(u"400 600 20 20 re"_s);
}

// The order of the nudge of picture A and the command: the nudge first; the command first, A
// then clicked (which makes the page's picture objects again); the command first with A
// selected before it and nudged after.
enum class Order { nudgeFirst, commandFirst, selectedBeforeCommand };

// Does the nudge and the command in the order, undoes both, redoes both and undoes both again,
// checking a saved copy after each step: the undo steps recorded before the command still act
// on what the page draws, and a nudge after it acts on what the command left.
void nudgeCommandUndoRedo(const PageCommand &command, Order order)
{
    Desk desk;
    QTemporaryDir dir;
    if (order == Order::nudgeFirst) {
        desk.nudge(2);
        command.run(*desk.document);
    } else {
        if (order == Order::selectedBeforeCommand)
            desk.selection.select({desk.proxyOfWidth(2)});
        command.run(*desk.document);
        if (order == Order::commandFirst) {
            desk.page->processEmbeddedImages();
            desk.selection.select({desk.proxyOfWidth(2)});
        }
        ASSERT_EQ(desk.commands.nudgeSelection(10, 0, u"KeyNudgeRight"_s), ObjectEditCommands::Nudge::moved);
        desk.selection.selectNone();
    }
    // What is done after each step: 'c' the command and the nudge, 'n' the nudge alone, 'k' the
    // command alone, 'o' neither.
    const char single = order == Order::nudgeFirst ? 'n' : 'k';
    const std::pair<char, char> steps[] = {{'-', 'c'}, {'u', single}, {'u', 'o'}, {'r', single},
                                           {'r', 'c'}, {'u', single}, {'u', 'o'}};
    std::map<char, std::string> firstDrawn;
    for (qsizetype index = 0; index < qsizetype(std::size(steps)); ++index) {
        const auto [action, done] = steps[index];
        if (action == 'u')
            desk.undo().undo();
        else if (action == 'r')
            desk.undo().redo();
        const QString path = dir.filePath(u"step%1.pdf"_s.arg(index));
        const QByteArray bytes = written(desk, Saving::copy, path);
        const bool commandDone = done == 'c' || done == 'k';
        const std::string pictures = drawn(bytes).join(u" | "_s).toStdString();
        if (!commandDone || command.keepsPlaces)
            EXPECT_EQ(pictures, QStringList({done == 'o' || done == 'k' ? a : aMoved, b, c}).join(u" | "_s).toStdString())
                << "after step " << index;
        // A redo draws the pictures where the step did the first time (a command that moves
        // them moves them again).
        EXPECT_EQ(pictures, firstDrawn.try_emplace(done, pictures).first->second) << "after step " << index;
        if (have(u"pdfimages"_s))
            EXPECT_EQ(toolOutput(u"pdfimages"_s, {u"-list"_s, path}).split(u'\n').filter(u" image "_s).size(), 3)
                << "after step " << index;
        const std::optional<QString> text = commandDone ? command.text : u"Folvex"_s;
        if (text && have(u"pdftotext"_s))
            EXPECT_EQ(toolOutput(u"pdftotext"_s, {path, u"-"_s}).simplified(), *text) << "after step " << index;
        if (have(u"qpdf"_s)) {
            EXPECT_TRUE(qpdfFindsNoErrors(path)) << "after step " << index;
            EXPECT_EQ(squares(path), commandDone && !command.keepsSquare ? 0 : 1) << "after step " << index;
        }
    }
}

Redaction::Target redactionOf(QRectF rect)
{
    Redaction::Target target;
    target.page = 0;
    target.rect = rect;
    return target;
}

void runToEnd(PageArtifactCommands::Started started)
{
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<PageContentRun>>(started));
    std::get<std::unique_ptr<PageContentRun>>(started)->runToEnd();
}

const PageCommand deskew{"deskew",
                         [](RZPDFDocument &document) {
                             PageContentRun(document.shared_from_this(), {0}, u"Deskew"_s,
                                            [&document](RZPDFPage &, qsizetype index) {
                                                return SkewDetection::straighten(document, index, 0, 2);
                                            })
                                 .runToEnd();
                         },
                         u"Folvex"_s, false};

} // namespace

// Each command has the page read again (turns, runs of page content), or puts its old bytes back
// on undo (redaction, replace, text corrections). A nudge after the command acts on the new parse
// through picture objects made again for it.
TEST(ContentImageNudge, UndoingACommandOnThePageAndTheNudgeKeepsEveryPictureDrawnOnce)
{
    const auto recognised = [](RZPDFDocument &document) {
        const OcrTextLine line{u"Scan"_s, 12, QList<OcrCharacterStyle>(4), QRectF(300, 200, 40, 14)};
        PageContentRun(document.shared_from_this(), {0}, u"Recognize Text"_s, [&line](RZPDFPage &page, qsizetype) {
            return std::optional<bool>(OcrTextLayer::apply(
                page, OcrTextLayer::layer(OcrTextLayer::readFrameSize(page.bounds().size(), 0), {line})));
        }).runToEnd();
    };
    const PageCommand commands[] = {
        {"rotate right",
         [](RZPDFDocument &document) { ASSERT_FALSE(PageCommands::rotatePages(document, {0}, PageCommands::right)); },
         u"Folvex"_s, false},
        {"rotate left",
         [](RZPDFDocument &document) { ASSERT_FALSE(PageCommands::rotatePages(document, {0, 1}, PageCommands::left)); },
         u"Folvex"_s, false},
        {"turn from a script",
         [](RZPDFDocument &document) {
             ASSERT_FALSE(PageScripting::setRotationFromScript(*document.pageAtIndex(0), 90));
         },
         u"Folvex"_s, false},
        {"footer",
         [](RZPDFDocument &document) {
             HeaderFooterSettings settings;
             settings.pageNumberEnabled = true;
             settings.templateString = u"&[Page]"_s;
             settings.fromPage = 1;
             settings.toPage = 2;
             runToEnd(PageArtifactCommands::headerFooterRun(document.shared_from_this(), settings));
         },
         std::nullopt, false},
        {"watermark",
         [](RZPDFDocument &document) {
             PageStamps::Watermark mark;
             mark.text = u"Draft"_s;
             runToEnd(PageArtifactCommands::watermarkRun(document.shared_from_this(), {0}, mark));
         },
         std::nullopt, false},
        deskew,
        {"recognize text", recognised, std::nullopt, true},
        {"redact the text",
         [](RZPDFDocument &document) {
             ASSERT_TRUE(std::holds_alternative<Redaction::Result>(Redaction(document.weak_from_this())
                                                                        .redact({redactionOf(QRectF(60, 590, 200, 50))},
                                                                                Redaction::Mode::block)));
         },
         u""_s, false},
        {"redact picture B and a drawing",
         [](RZPDFDocument &document) {
             const auto result = Redaction(document.weak_from_this())
                                     .redact({redactionOf(QRectF(290, 90, 140, 540))}, Redaction::Mode::erase);
             ASSERT_TRUE(std::holds_alternative<Redaction::Result>(result));
             EXPECT_EQ(std::get<Redaction::Result>(result).images, 1);
             EXPECT_EQ(std::get<Redaction::Result>(result).paths, 1);
         },
         u"Folvex"_s, true, false},
        {"replace",
         [](RZPDFDocument &document) {
             const auto replaced = TextCorrection(document.weak_from_this()).replaceEach(0, {{0, 6}}, u"Hello"_s);
             ASSERT_TRUE(std::holds_alternative<QList<bool>>(replaced));
         },
         u"Hello"_s, true},
        {"correct recognized text",
         [](RZPDFDocument &document) {
             ASSERT_FALSE(TextCorrection(document.weak_from_this())
                              .correct(0, {1, 1}, u"a"_s, TextCorrection::Kind::ocrText));
         },
         u"Falvex"_s, true},
        {"correct text",
         [](RZPDFDocument &document) {
             ASSERT_FALSE(TextCorrection(document.weak_from_this()).correctLines(0, {0, 6}));
         },
         std::nullopt, false},
    };
    for (const PageCommand &command : commands) {
        for (const Order order : {Order::nudgeFirst, Order::commandFirst, Order::selectedBeforeCommand}) {
            // A picture the command moves has no stand-in for the selection made before it.
            if (order == Order::selectedBeforeCommand && !command.keepsPlaces)
                continue;
            SCOPED_TRACE(std::string(command.name) + " in order " + std::to_string(int(order)));
            nudgeCommandUndoRedo(command, order);
        }
    }
}

namespace {

// Nudges A and C, lets the page's text go first when `letGo` (as the cache of prepared pages does
// with a page it evicts), runs Find over the document, which reads the page's text, then undoes
// and redoes both nudges: they still act on what the page draws.
void findBetweenNudgesAndUndo(bool letGo)
{
    Desk desk;
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"copy.pdf"_s);
    const auto drawnNow = [&] { return drawn(written(desk, Saving::copy, copy)).join(u" | "_s).toStdString(); };
    desk.nudge(2);
    desk.nudge(4);
    if (letGo)
        desk.page->pdfPage()->doneWithSelection();
    DocumentSearch search(desk.document);
    search.start(u"Folvex"_s);
    search.waitForFinished();
    EXPECT_EQ(search.count(), 1);
    desk.undo().undo();
    EXPECT_EQ(drawnNow(), QStringList({aMoved, b, c}).join(u" | "_s).toStdString());
    desk.undo().undo();
    EXPECT_EQ(drawnNow(), QStringList({a, b, c}).join(u" | "_s).toStdString());
    desk.undo().redo();
    desk.undo().redo();
    EXPECT_EQ(drawnNow(), QStringList({aMoved, b, cMoved}).join(u" | "_s).toStdString());
    if (have(u"pdfimages"_s))
        EXPECT_EQ(toolOutput(u"pdfimages"_s, {u"-list"_s, copy}).split(u'\n').filter(u" image "_s).size(), 3);
}

} // namespace

// A page whose text was read for the pictures but never for selection.
TEST(ContentImageNudge, FindReadingThePageTextKeepsTheNudgesUndoable)
{
    findBetweenNudgesAndUndo(false);
}

// Let go by the cache of prepared pages, an edited page keeps its tree and the text read with it:
// read again, the page would get a tree of its own while the nudges' undo acts on this one.
TEST(ContentImageNudge, FindAfterThePageTextWasLetGoKeepsTheNudgesUndoable)
{
    findBetweenNudgesAndUndo(true);
}
