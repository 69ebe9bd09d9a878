#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/editing/FakePageView.h"
#include "support/PdfBuilder.h"

#include "model/commands/ObjectEditCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/RZPDFProxyImageImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/ToolState.h"

#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three content pictures told apart by their pixel widths (2, 3 and 4) and a text line.
QByteArray pageWithThreePictures()
{
    PdfBuilder pdf = ModelFixtures::onePage(
        "/MediaBox [0 0 612 792] /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R /Im3 7 0 R >> "
        "/Font << /F1 8 0 R >> >>",
        "q 100 0 0 50 100 100 cm /Im1 Do Q q 60 0 0 40 300 100 cm /Im2 Do Q "
        "BT /F1 24 Tf 72 600 Td (Folvex) Tj ET q 80 0 0 80 100 400 cm /Im3 Do Q");
    for (int width : {2, 3, 4})
        pdf.setStream(quint32(3 + width), "/Type /XObject /Subtype /Image /Width " + QByteArray::number(width)
                                              + " /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                      QByteArray(width, '\x80'));
    pdf.set(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

// The page with its object commands, in the edit tool.
struct Desk
{
    Desk()
    {
        page->processEmbeddedImages();
        tool.setPaletteState(ToolState::edit);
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
    qbpdf::UndoManager &undo() { return document->undoManager(); }

    const std::shared_ptr<RZPDFDocument> document = ModelFixtures::opened(pageWithThreePictures());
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


// Steps of nudges (A is the 2-pixel picture, C the 4-pixel one), undos and redos, with what the
// page draws after each: a nudged picture is a picture object 10 points to the right, drawn
// once, and undo puts its drawing back into the content.
struct Step
{
    char action; // 'A' or 'C' nudge that picture; 'u' undo; 'r' redo
    QStringList drawn;
};

const QString a = u"2 100 100 100 50"_s, aMoved = u"2 110 100 100 50"_s, b = u"3 300 100 60 40"_s,
              c = u"4 100 400 80 80"_s, cMoved = u"4 110 400 80 80"_s;

const QList<Step> steps{
    {'A', {aMoved, b, c}}, {'u', {a, b, c}}, {'r', {aMoved, b, c}}, {'u', {a, b, c}}, {'r', {aMoved, b, c}},
    {'C', {aMoved, b, cMoved}}, {'u', {aMoved, b, c}}, {'u', {a, b, c}}, {'r', {aMoved, b, c}},
    {'r', {aMoved, b, cMoved}}, {'u', {aMoved, b, c}}, {'r', {aMoved, b, cMoved}}, {'u', {aMoved, b, c}},
    {'u', {a, b, c}}, {'C', {a, b, cMoved}}, {'A', {aMoved, b, cMoved}}, {'u', {a, b, cMoved}}, {'u', {a, b, c}},
    {'r', {a, b, cMoved}}, {'r', {aMoved, b, cMoved}},
};

void runSteps(bool saveEachStep)
{
    Desk desk;
    QTemporaryDir dir;
    const auto check = [&](qsizetype index) {
        const QString path = dir.filePath(u"step%1.pdf"_s.arg(index));
        ASSERT_TRUE(desk.document->writeSafelyToURL(path, SaveOperation::saveTo, {}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(drawn(file.readAll()).join(u" | "_s).toStdString(), steps.at(index).drawn.join(u" | "_s).toStdString()) << "after step " << index;
        if (have(u"pdftotext"_s))
            EXPECT_EQ(toolOutput(u"pdftotext"_s, {path, u"-"_s}).simplified(), u"Folvex"_s) << "after step " << index;
        if (have(u"pdfimages"_s))
            EXPECT_EQ(toolOutput(u"pdfimages"_s, {u"-list"_s, path}).split(u'\n').filter(u" image "_s).size(), 3)
                << "after step " << index;
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        switch (steps.at(i).action) {
        case 'u': desk.undo().undo(); break;
        case 'r': desk.undo().redo(); break;
        default: desk.nudge(steps.at(i).action == 'A' ? 2 : 4);
        }
        if (saveEachStep || i + 1 == steps.size())
            check(i);
    }
}

} // namespace

TEST(ContentImageNudge, UndoAndRedoKeepEveryPictureDrawnOnce)
{
    runSteps(false);
}

// Fails: a save parses the page content again, and the content pictures' objects and undo
// steps keep the nodes of the tree before it. A nudge after a save leaves the picture in the
// content too (drawn twice), and undoing a nudge made before the save loses the picture.
TEST(ContentImageNudge, DISABLED_SavingBetweenStepsKeepsEveryPictureDrawnOnce)
{
    runSteps(true);
}
