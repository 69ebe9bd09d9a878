/*
 * Checks the page-changing commands at two levels: in the process, on documents opened from
 * fixture bytes, and through the folvexdoc tool. The in-process tests run a command or a
 * PageContentRun and read sizes, objects, artifact counts and undo names back from the same
 * document. The tool tests write a fixture into a temporary folder, pass its path on the command
 * line, and compare printed lines, exit status and the written PDF, which qpdf and the poppler
 * programs help to inspect. rotatePages, cropPages and check give something true when they refuse,
 * so EXPECT_TRUE around them expects a refusal.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/commands/HeaderFooterSettings.h"
#include "model/commands/PageArtifactCommands.h"
#include "model/commands/PageCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "services/ocr/SkewDetection.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The index counts from zero, and bounds() is the size after rotation and cropping, which is why
// both the rotation and the crop test can measure with it.
QSizeF sizeOf(const RZPDFDocument &document, qsizetype index)
{
    return document.pageAtIndex(index)->bounds().size();
}

// The range is one-based and includes both ends, so 1 to 3 fits a document of three pages exactly,
// while texts() takes a zero-based index. Alignment 1 is the centre slot; number style, font and
// margins stay at their defaults.
HeaderFooterSettings footer(const QString &templateString, quint32 from, quint32 to)
{
    HeaderFooterSettings settings;
    settings.pageNumberEnabled = true;
    settings.alignment = 1;
    settings.templateString = templateString;
    settings.fromPage = from;
    settings.toPage = to;
    return settings;
}

} // namespace

TEST(HeaderFooterSettings, LineHeightSlotsAndNumberStyles)
{
    // The height is not one fixed multiple of the size: 12 gives 16 (a third more) but 48 gives 60
    // (a quarter more). 12.9 must give the same 16 as 12.
    EXPECT_EQ(HeaderFooterSettings::lineHeight(12), 16);
    EXPECT_EQ(HeaderFooterSettings::lineHeight(48), 60);
    EXPECT_EQ(HeaderFooterSettings::lineHeight(12.9), 16);
    using S = HeaderFooterSettings;
    // Each row holds an alignment, the slot for a second argument of 1 and the slot for 0. That
    // argument matches a zero-based page index: alignment 3 gives right for 0, and the next test
    // finds the number of the first page on the right. The unknown alignment 9 falls back to left.
    const std::tuple<quint32, S::Slot, S::Slot> table[] = {{0, S::left, S::left},   {1, S::centre, S::centre},
                                                           {2, S::right, S::right}, {3, S::left, S::right},
                                                           {4, S::right, S::left},  {9, S::left, S::left}};
    for (const auto &[alignment, odd, even] : table) {
        EXPECT_EQ(S::numberSlot(alignment, 1), odd) << alignment;
        EXPECT_EQ(S::numberSlot(alignment, 0), even) << alignment;
    }
    HeaderFooterSettings settings;
    // Set once for the whole table, so the rows with formats 0 to 4 also show that only format 5
    // prints the prefix.
    settings.batesPrefix = u"ABC"_s;
    // Format 5 pads to six digits but does not cut longer numbers: 42 becomes 000042 and 1234567
    // keeps its seven digits. 5000000000 does not fit in 32 bits and so guards the 64-bit
    // argument. Roman numerals of 10000 and letters for 0 have no form and give an empty text.
    const std::tuple<quint32, quint64, QString> numbers[] = {
        {0, 42, u"42"_s},          {1, 27, u"aa"_s},      {2, 26, u"Z"_s},          {3, 1994, u"mcmxciv"_s},
        {4, 9, u"IX"_s},           {3, 10000, QString()}, {5, 42, u"ABC000042"_s}, {5, 1234567, u"ABC1234567"_s},
        {5, 5000000000, u"ABC5000000000"_s}, {1, 0, QString()}};
    for (const auto &[format, n, text] : numbers) {
        settings.format = format;
        EXPECT_EQ(settings.numberText(n), text) << format << ' ' << n;
    }
}

// With alignment 3 the number changes sides from page to page, and leftOtherText must take the
// opposite side each time, or the two would land in one slot. The centre text stays where it is.
TEST(HeaderFooterSettings, TextsGoToTheirSlotsAndTheNumberLeavesTheOutsideFree)
{
    HeaderFooterSettings settings = footer(u"&[Page] of &[Pages]"_s, 1, 10);
    settings.alignment = 3;
    settings.leftOtherText = u"Report"_s;
    settings.centerText = u"Draft"_s;
    // The first argument is a zero-based page index and the second the page count, so 0 and 10
    // fill the template as "1 of 10".
    auto texts = settings.texts(0, 10);
    EXPECT_EQ(texts.parts[HeaderFooterSettings::right], u"1 of 10"_s);
    EXPECT_EQ(texts.parts[HeaderFooterSettings::left], u"Report"_s);
    EXPECT_EQ(texts.parts[HeaderFooterSettings::centre], u"Draft"_s);
    texts = settings.texts(1, 10);
    EXPECT_EQ(texts.parts[HeaderFooterSettings::left], u"2 of 10"_s);
    EXPECT_EQ(texts.parts[HeaderFooterSettings::right], u"Report"_s);
    // Turning the first page off empties the slot that held "1 of 10" a moment ago; the setting
    // acts on index 0.
    settings.showOnFirstPage = false;
    EXPECT_EQ(settings.texts(0, 10).parts[HeaderFooterSettings::right], QString());
}

TEST(HeaderFooterSettings, TheDictionaryKeepsItsKeysAndRefusesWrongValues)
{
    QString error;
    const auto read = HeaderFooterSettings::fromJson(
        R"({"RightText": "centre", "CenterText": "right", "PageNumberPosition": 0, "PageSetupHeaderMargin": 18,
            "Font": {"name": "Helvetica", "size": 12}, "Color": [1, 0, 0]})",
        &error);
    ASSERT_TRUE(read) << qPrintable(error);
    // The keys are crossed on purpose in this check: RightText fills centerText and CenterText
    // fills rightText. The two values name the member they must reach, so straightening the
    // mapping in fromJson fails here.
    EXPECT_EQ(read->centerText, u"centre"_s);
    EXPECT_EQ(read->rightText, u"right"_s);
    EXPECT_TRUE(read->isHeader());
    EXPECT_EQ(read->color, QColor(Qt::red));
    // For a header the line hangs below the top margin: 792 less the margin of 18 less the line
    // height of 16 for size 12 is 758.
    EXPECT_EQ(read->lineBottom(QRectF(0, 0, 612, 792)), 758);
    // One wrong kind of value for each case: text where a number belongs, a colour with a single
    // component, a number where text belongs, and an array in place of the outer object.
    for (const char *wrong : {R"({"FromPage": "one"})", R"({"Color": [1]})", R"({"RightText": 3})", "[1]"})
        EXPECT_FALSE(HeaderFooterSettings::fromJson(wrong, &error)) << wrong;

    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    // A range that runs backwards (3 to 2) and one that ends past the last of three pages (1 to 4)
    // are both refused. The last line of the test shows that 1 to 3 passes, so the range is what
    // check objects to.
    EXPECT_TRUE(footer(u"&[Page]"_s, 3, 2).check(*document));
    EXPECT_TRUE(footer(u"&[Page]"_s, 1, 4).check(*document));
    // The range is good here, so the refusal can only come from the margin, which puts the line
    // off the page.
    HeaderFooterSettings offPage = footer(u"&[Page]"_s, 1, 3);
    offPage.footerMargin = 2000;
    EXPECT_TRUE(offPage.check(*document));
    EXPECT_FALSE(footer(u"&[Page]"_s, 1, 3).check(*document));
}

TEST(PageCommands, RotationIsOneStepUndoneByTurningBack)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesOfSizes({{300, 500}, {300, 500}}));
    // Both pages go into one call and must make one undo step. A quarter turn either way swaps 300
    // by 500 into 500 by 300, so the sizes show that a page turned but not in which direction.
    ASSERT_FALSE(PageCommands::rotatePages(*document, {0, 1}, PageCommands::left));
    EXPECT_EQ(sizeOf(*document, 0), QSizeF(500, 300));
    EXPECT_EQ(sizeOf(*document, 1), QSizeF(500, 300));
    EXPECT_EQ(document->undoManager().undoActionName(), u"Rotate"_s);
    // A single undo is enough to bring the page back, and the step keeps its name when it moves to
    // the redo side.
    document->undoManager().undo();
    EXPECT_EQ(sizeOf(*document, 0), QSizeF(300, 500));
    EXPECT_EQ(document->undoManager().redoActionName(), u"Rotate"_s);
    document->undoManager().redo();
    EXPECT_EQ(sizeOf(*document, 1), QSizeF(500, 300));
    // Index 2 is past the end of a two-page document, and 45 is not a quarter turn.
    EXPECT_TRUE(PageCommands::rotatePages(*document, {2}, 90));
    EXPECT_TRUE(PageCommands::rotatePages(*document, {0}, 45));
}

TEST(PageCommands, CroppingKeepsTheObjectsInsideWithTheirNamesAndUndoes)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("inside"), ModelFixtures::textField("outside")}, {}}));
    const QSizeF before = sizeOf(*document, 0);
    // The fields lie at x 10 to 90 and 100 to 180, y 10 to 30.
    ASSERT_FALSE(PageCommands::cropPages(*document, 0, 2, QRectF(5, 5, 60, 40)));
    for (qsizetype index : {0, 1})
        EXPECT_EQ(sizeOf(*document, index), QSizeF(60, 40));
    // The crop spans x 5 to 65 and y 5 to 45. The field at x 10 to 90 is cut by the right edge but
    // still kept, since it overlaps; the one starting at x 100 lies wholly outside and is dropped.
    const auto objects = document->pageAtIndex(0)->imprints();
    ASSERT_EQ(objects->size(), 1);
    EXPECT_EQ(objects->first()->fieldName(), std::optional(u"inside"_s));
    // Positions are measured from the corner of the crop, so an object at (10, 10) moves by (-5,
    // -5) when the crop starts at (5, 5).
    EXPECT_EQ(objects->first()->geometry().drawnBounds().topLeft(), QPointF(5, 5));
    EXPECT_EQ(document->undoManager().undoActionName(), u"Crop"_s);
    // Undo has three things to restore: the page size, the dropped field and the old position of
    // the kept one.
    document->undoManager().undo();
    EXPECT_EQ(sizeOf(*document, 0), before);
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 2);
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->first()->geometry().drawnBounds().topLeft(), QPointF(10, 10));
    document->undoManager().redo();
    EXPECT_EQ(sizeOf(*document, 1), QSizeF(60, 40));
    EXPECT_EQ(document->pageAtIndex(0)->imprints()->size(), 1);
    // A rectangle that misses the page is refused, and the size from the redone crop must still
    // stand afterwards.
    EXPECT_TRUE(PageCommands::cropPages(*document, 0, 2, QRectF(5000, 5000, 10, 10)));
    EXPECT_EQ(sizeOf(*document, 0), QSizeF(60, 40));
}

TEST(PageArtifactCommands, AFailingOrRefusedRunLeavesNothingStamped)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(3));
    // headerFooterRun returns either a message or a run. The backward range 3 to 1 yields the
    // message, so there is no run to step through.
    auto refused = PageArtifactCommands::headerFooterRun(document, footer(u"&[Page]"_s, 3, 1));
    EXPECT_TRUE(std::holds_alternative<QString>(refused));
    // The callback stamps pages 0 and 1 and then returns no value for page 2, which the run takes
    // as failure. Failing on the last page matters: by then there are stamps to roll back.
    PageContentRun run(document, {0, 1, 2}, u"Test"_s, [](RZPDFPage &page, qsizetype index) -> std::optional<bool> {
        if (index == 2)
            return std::nullopt;
        PageStamps::Watermark mark;
        mark.text = u"Draft"_s;
        return PageStamps::stampWatermark(page, mark);
    });
    run.runToEnd();
    ASSERT_TRUE(run.error());
    for (qsizetype index = 0; index < 3; ++index)
        EXPECT_EQ(PageStamps::artifactCount(*document->pageAtIndex(index), PageStamps::watermark), 0) << index;
    // The rolled-back run is neither undone nor redone again.
    EXPECT_FALSE(document->undoManager().canRedo());
    EXPECT_FALSE(document->undoManager().canUndo());
}

TEST(PageArtifactCommands, ARunKeepingNoUndoStampsLikeAnUndoableOne)
{
    const QByteArray source = ModelFixtures::pages(3);
    QByteArray written[2];
    // Both passes open the same source bytes, so a difference in the written files can come only
    // from the undo setting.
    for (const bool keepsUndo : {true, false}) {
        const auto document = ModelFixtures::opened(source);
        // Twice: the second run finds and replaces the first one's footer, q/Q pair and all,
        // also when it reads the page afresh.
        for (int round = 0; round < 2; ++round) {
            // The variant owns the run, and the reference below is valid only while it lives, that
            // is for this round. std::get throws if the settings were refused.
            auto started = PageArtifactCommands::headerFooterRun(document, footer(u"&[Page] of &[Pages]"_s, 1, 3));
            PageContentRun &run = *std::get<std::unique_ptr<PageContentRun>>(started);
            if (!keepsUndo)
                run.keepNoUndo();
            // A page done lets its edited parse go at once, unless the step keeps undo data in it.
            run.step();
            EXPECT_EQ(document->pageAtIndex(0)->pdfPage()->hasStreamStructure(), keepsUndo);
            run.runToEnd();
            ASSERT_FALSE(run.error());
            // The second round lists the three pages again: replacing an equal footer still counts
            // as a change.
            EXPECT_EQ(run.changed(), (QList<qsizetype>{0, 1, 2}));
        }
        // The action name is expected in both modes, also after keepNoUndo().
        EXPECT_EQ(document->undoManager().undoActionName(), u"Insert Header, Footer, Page Numbers"_s);
        for (qsizetype index = 0; index < 3; ++index)
            EXPECT_EQ(PageStamps::artifactCount(*document->pageAtIndex(index), PageStamps::footer), 1) << index;
        // The bool serves as index: the run with undo data goes to slot 1, the other to slot 0.
        // The two files must match byte for byte.
        written[keepsUndo] = *document->pdfDocument()->dataRepresentation();
    }
    EXPECT_EQ(written[0], written[1]);
}

TEST(FolvexDocPageCommands, FooterNumbersOnlyTheRangeAndASecondRunReplacesIt)
{
    // GTEST_SKIP returns from the test, so nothing below runs without the program that reads the
    // text back.
    if (!have(u"pdftotext"_s))
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"in.pdf"_s, ModelFixtures::pages(10));
    const QString out = folder.filePath(u"out.pdf"_s);
    // The keys must be spelled as they stand here, since these are the names the settings are read
    // by. Although two runs are asked for, each stamped page is expected once in the output.
    const ToolRun run = folvexdoc({u"header-footer"_s, in, u"-o"_s, out, u"--runs"_s, u"2"_s, u"--settings"_s,
                                   uR"({"PageNumberEnabled": true, "PageNumberAlignement": 1, "FromPage": 3, "ToPage": 5,
                                        "PageNumberTemplateString": "&[Page] of &[Pages]"})"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, u"stamped 3\nstamped 4\nstamped 5\nundo Insert Header, Footer, Page Numbers\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    // One footer on each page after two runs shows replacement; stamping on top would give 2.
    EXPECT_EQ(folvexdoc({u"artifacts"_s, out}).out, u"3 Footer 1\n4 Footer 1\n5 Footer 1\n"_s);
    // Every page is looked at, so a number outside 3 to 5 fails too. The total in the text is the
    // page count of the document, 10, and not the length of the range.
    for (int page = 1; page <= 10; ++page) {
        const QString text = toolOutput(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
                                                        out, u"-"_s});
        EXPECT_EQ(text.contains(u"%1 of 10"_s.arg(page)), page >= 3 && page <= 5) << page;
    }
    // The number sits in the bottom band (pdftotext measures from the top of the 792-point page).
    const QString boxes = toolOutput(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"4"_s, u"-l"_s, u"4"_s, out, u"-"_s});
    // The template has spaces around "of", so pdftotext reports the 4 as a word of its own, and
    // the pattern captures the top edge of that word.
    const QRegularExpression number(uR"re(yMin="([0-9.]+)"[^>]*>4</word>)re"_s);
    const QRegularExpressionMatch found = number.match(boxes);
    ASSERT_TRUE(found.hasMatch()) << qPrintable(boxes);
    EXPECT_GT(found.captured(1).toDouble(), 740);
    const QString undone = folder.filePath(u"undone.pdf"_s);
    // The input already carries footers on pages 3 to 5. Stamping page 1 and undoing it must
    // remove only the new footer, so the list is the same as before.
    ASSERT_EQ(folvexdoc({u"header-footer"_s, out, u"-o"_s, undone, u"--undo"_s, u"--settings"_s,
                         uR"({"PageNumberEnabled": true, "FromPage": 1, "ToPage": 1})"_s}).status, 0);
    EXPECT_EQ(folvexdoc({u"artifacts"_s, undone}).out, u"3 Footer 1\n4 Footer 1\n5 Footer 1\n"_s);
}

TEST(FolvexDocPageCommands, AHalfOpaqueWatermarkIsRemovedAgainExactly)
{
    if (!have(u"pdftoppm"_s) || !have(u"qpdf"_s))
        GTEST_SKIP() << "pdftoppm or qpdf is not installed";
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"in.pdf"_s, ModelFixtures::pagesOfSizes({{612, 792}, {612, 792}}));
    const QString marked = folder.filePath(u"marked.pdf"_s);
    const ToolRun run = folvexdoc({u"watermark"_s, in, u"-o"_s, marked, u"--text"_s, u"DRAFT"_s, u"--opacity"_s, u"50"_s,
                                   u"--rotation"_s, u"45"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, u"stamped 1\nstamped 2\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(marked));
    // The QDF form without object streams writes the dictionaries as plain text, which makes the
    // string searches below possible. One watermark per page gives 2, and 50 percent opacity
    // appears as a fill alpha of 0.5.
    const QString qdf = toolOutput(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, marked, u"-"_s});
    EXPECT_EQ(qdf.count(u"/Subtype /Watermark"_s), 2);
    EXPECT_TRUE(qdf.contains(u"/ca 0.5"_s));
    const QString cleaned = folder.filePath(u"cleaned.pdf"_s);
    const ToolRun removal = folvexdoc({u"remove-artifacts"_s, marked, u"-o"_s, cleaned, u"--subtype"_s, u"Watermark"_s});
    EXPECT_EQ(removal.out, u"removed 1\nremoved 2\n"_s);
    const QImage original = firstPageRender(in, folder.filePath(u"a"_s));
    // The marked page must differ first; otherwise the equality after removal would prove nothing.
    EXPECT_NE(firstPageRender(marked, folder.filePath(u"b"_s)), original);
    EXPECT_EQ(firstPageRender(cleaned, folder.filePath(u"c"_s)), original);
}

TEST(FolvexDocPageCommands, RotatingAndCroppingWriteValidFilesAndUndo)
{
    if (!have(u"pdfinfo"_s))
        GTEST_SKIP() << "pdfinfo is not installed";
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"in.pdf"_s, ModelFixtures::pagesOfSizes({{300, 500}, {300, 500}}));
    const QString turned = folder.filePath(u"turned.pdf"_s);
    // The range 2-2 is one-based and covers just the second page, so pdfinfo is asked about that
    // page.
    ToolRun run = folvexdoc({u"rotate-pages"_s, in, u"-o"_s, turned, u"--pages"_s, u"2-2"_s, u"--by"_s, u"90"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(qpdfFindsNoErrors(turned));
    EXPECT_TRUE(toolOutput(u"pdfinfo"_s, {u"-f"_s, u"2"_s, u"-l"_s, u"2"_s, turned}).contains(u"500 x 300"_s));
    const QString back = folder.filePath(u"back.pdf"_s);
    // The comparison renders page 1, which the range 2-2 above leaves alone, so this run is given
    // no range.
    ASSERT_EQ(folvexdoc({u"rotate-pages"_s, in, u"-o"_s, back, u"--by"_s, u"90"_s, u"--undo"_s}).status, 0);
    EXPECT_EQ(firstPageRender(back, folder.filePath(u"x"_s)), firstPageRender(in, folder.filePath(u"y"_s)));

    const QString cropped = folder.filePath(u"cropped.pdf"_s);
    // The four numbers are two opposite corners and not a corner and a size: 110 - 10 by 60 - 10
    // gives 100 by 50. Page 2 keeps its size because only page 1 is named.
    run = folvexdoc({u"crop"_s, in, u"-o"_s, cropped, u"--page"_s, u"1"_s, u"--rect"_s, u"10"_s, u"10"_s, u"110"_s, u"60"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, u"page 1 100.00 50.00\npage 2 300.00 500.00\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(cropped));
    EXPECT_TRUE(toolOutput(u"pdftotext"_s, {u"-cropbox"_s, cropped, u"-"_s}).contains(u"page"_s));
    run = folvexdoc({u"crop"_s, in, u"-o"_s, cropped, u"--all"_s, u"--rect"_s, u"10"_s, u"10"_s, u"110"_s, u"60"_s, u"--undo"_s});
    EXPECT_EQ(run.out, u"page 1 300.00 500.00\npage 2 300.00 500.00\n"_s);
    // The pages are 300 by 500, so a rectangle starting at 900 misses them and the tool must end
    // with status 1.
    EXPECT_EQ(folvexdoc({u"crop"_s, in, u"-o"_s, cropped, u"--all"_s, u"--rect"_s, u"900"_s, u"900"_s, u"950"_s, u"950"_s})
                  .status, 1);
}

TEST(SkewDetection, RotationCodesGiveQuarterTurns)
{
    // Codes 2, 3 and 4 are the ones that turn; 0, 1 and the out-of-range 5 give no turn. The
    // deskew tests below rely on this: a reply with code 3 is printed as 180, and code 1 means
    // upright.
    const std::pair<quint32, qint64> cases[] = {{0, 0}, {1, 0}, {2, -90}, {3, 180}, {4, 90}, {5, 0}};
    for (const auto &[code, degrees] : cases)
        EXPECT_EQ(SkewDetection::rotationAngleFromRotation(code), degrees) << code;
}

TEST(FolvexDocPageCommands, DeskewTurnsAndStraightensAsOneUndoStepAndASilentServiceTimesOut)
{
    if (!have(u"pdftoppm"_s))
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"in.pdf"_s, ModelFixtures::pagesOfSizes({{300, 500}}));
    const QString reply = ModelFixtures::writeFile(folder, u"reply.json"_s, R"({"rotation": 3, "skew": 1.5})");
    // The service is a whole command line, the program followed by the reply file. The
    // two-argument arg() fills both places in one pass, so a percent sign in the first path is not
    // taken for a placeholder.
    const QString service = u"%1 %2"_s.arg(QStringLiteral(FAKE_OCR_SERVICE_PATH), reply);
    const QString out = folder.filePath(u"out.pdf"_s);
    ToolRun run = folvexdoc({u"deskew"_s, in, u"-o"_s, out, u"--service"_s, service});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, u"page 1 180 1.5 done\nundo Deskew\n"_s);
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    const QImage original = firstPageRender(in, folder.filePath(u"a"_s));
    // A share below 1.0 asks only that some pixels differ from the original, which is enough to
    // show that the page was really changed.
    EXPECT_LT(shareOfPixelsWithin10Percent(firstPageRender(out, folder.filePath(u"b"_s)), original), 1.0);

    const QString undone = folder.filePath(u"undone.pdf"_s);
    run = folvexdoc({u"deskew"_s, in, u"-o"_s, undone, u"--service"_s, service, u"--undo"_s});
    // The page is still reported as done, since the service answered; "undo none" shows that one
    // undo emptied the stack, so turn and skew were a single step.
    EXPECT_EQ(run.out, u"page 1 180 1.5 done\nundo none\n"_s);
    EXPECT_EQ(firstPageRender(undone, folder.filePath(u"c"_s)), original);

    // The added option keeps the service from answering, and the short timeout ends the wait. A
    // page without an answer prints 0 for the turn and a dash for the skew, and leaves no undo
    // step.
    run = folvexdoc({u"deskew"_s, in, u"-o"_s, undone, u"--service"_s, service + u" --silent"_s, u"--timeout"_s, u"1"_s});
    EXPECT_EQ(run.out, u"page 1 0 - timeout\nundo none\n"_s);

    // Cancelled after the first of two pages: nothing changes and the second is never asked.
    const QString two = ModelFixtures::writeFile(folder, u"two.pdf"_s, ModelFixtures::pagesOfSizes({{300, 500}, {300, 500}}));
    run = folvexdoc({u"deskew"_s, two, u"-o"_s, undone, u"--service"_s, service, u"--cancel-after"_s, u"1"_s});
    EXPECT_EQ(run.out, u"page 1 180 1.5 done\npage 2 0 - skipped\nundo none\n"_s);
}

// With the OCR helper as the service, a page whose content is turned a quarter or risen by two
// degrees comes out upright and level: the helper then finds no turn and no skew.
TEST(FolvexDocPageCommands, DeskewWithTheHelperTurnsAScanUprightAndLevelsIt)
{
    if (!ModelFixtures::hasTesseractData(u"eng"_s) || !ModelFixtures::hasTesseractData(u"osd"_s))
        GTEST_SKIP() << "Tesseract's English and orientation traineddata are not installed";
    const QString service = QStringLiteral(FOLVEX_OCR_PATH) + u" --service"_s;
    const double sin2 = std::sin(2 * M_PI / 180), cos2 = std::cos(2 * M_PI / 180);
    // Read as PDF matrices, the first sends (x, y) to (y, 792 - x), so text runs down the page,
    // and the second to (612 - y, x), so it runs up. The offsets bring the turned content back
    // onto a page of 612 by 792.
    const std::pair<const char *, QByteArray> cases[] = {
        {"turned clockwise", "0 -1 1 0 0 792"},
        {"turned counter-clockwise", "0 1 -1 0 612 0"},
        {"risen by 2 degrees", QByteArray::number(cos2) + ' ' + QByteArray::number(sin2) + ' ' + QByteArray::number(-sin2)
                                   + ' ' + QByteArray::number(cos2) + " 0 0"},
    };
    QTemporaryDir folder;
    for (const auto &[name, turn] : cases) {
        const QString in = ModelFixtures::writeFile(folder, u"in.pdf"_s, ModelFixtures::linesOfText(turn));
        const QString out = folder.filePath(u"out.pdf"_s);
        const ToolRun run = folvexdoc({u"deskew"_s, in, u"-o"_s, out, u"--service"_s, service});
        ASSERT_EQ(run.status, 0) << name << qPrintable(run.err);
        // The helper is asked again about the corrected file. Its answer is split at spaces into
        // four words, of which the second is the rotation code and the fourth the skew; the size
        // check must come before the indexing.
        const QStringList answer = folvexdoc({u"ocr-service"_s, out, u"--page"_s, u"1"_s, u"rotation"_s}).out.split(u' ');
        ASSERT_EQ(answer.size(), 4) << name;
        EXPECT_EQ(answer[1], u"1"_s) << name << ": turned by " << qPrintable(run.out);
        // The remaining skew may point either way, hence the absolute value. The page that rose by
        // 2 degrees must come down to under 0.3.
        EXPECT_LT(std::abs(answer[3].toDouble()), 0.3) << name << ": skewed after " << qPrintable(run.out);
    }
}

TEST(FolvexDocPageCommands, SaveOptimizedLeavesTheFileAsItWas)
{
    QTemporaryDir folder;
    const QString in = ModelFixtures::writeFile(folder, u"in.pdf"_s, ModelFixtures::pageDrawingOneImage());
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are read before the tool runs, so the comparison further down shows whether the
    // input was touched.
    const QByteArray bytes = file.readAll();
    const QString out = folder.filePath(u"out.pdf"_s);
    const ToolRun run = folvexdoc({u"save-optimized"_s, in, u"-o"_s, out});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.startsWith(u"result "_s));
    QFile again(in);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
    // Both outcomes are accepted, a written file or none, but the printed "saved " must agree with
    // what is on disk.
    EXPECT_EQ(QFile::exists(out), run.out.contains(u"saved "_s));
}
