#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "support/PdfBuilder.h"
#include "ui/editing/PageViewEditing.h"
#include "ui/pageview/RZPDFDocDisplay.h"

#include <QBPDFKit/content/Interactable.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two small pages; the first draws two images of its content, A and B.
const QRectF imageA{30, 30, 80, 40};
const QRectF imageB{180, 120, 60, 40};

QByteArray twoImagesOnTheFirstOfTwoPages()
{
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, ""}, {300, 200, ""}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /XObject << /Im1 8 0 R /Im2 9 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "q 80 0 0 40 30 30 cm /Im1 Do Q q 60 0 0 40 180 120 cm /Im2 Do Q");
    const QByteArray image = "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8";
    pdf.setStream(8, image, QByteArray("\x40\xc0", 2));
    pdf.setStream(9, image, QByteArray("\x10\xf0", 2));
    return pdf.build();
}

// On the first of two small pages a circle whose pop-up shows as a note indicator, and a sticky
// note whose pop-up does not, each pop-up listed after its annotation.
const QRectF circle{30, 30, 80, 40};
const QRectF sticky{200, 120, 20, 20};

QByteArray twoNotesOnTheFirstOfTwoPages()
{
    PdfBuilder pdf = PdfBuilder::withPages({{300, 200, ""}, {300, 200, ""}});
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Circle /Rect [30 30 110 70] /C [1 0 0] /Contents (round) /Popup 11 0 R >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Popup /Rect [120 30 250 90] /Parent 10 0 R >>");
    pdf.set(12, "<< /Type /Annot /Subtype /Text /Rect [200 120 220 140] /Contents (sticky) /Popup 13 0 R >>");
    pdf.set(13, "<< /Type /Annot /Subtype /Popup /Rect [150 100 290 190] /Parent 12 0 R >>");
    return pdf.build();
}

// The saved file's annotations of each page in "Annots" order: the subtype, and for a pop-up
// and its parent the other's subtype after an arrow when both name each other; a pop-up's
// rectangle after that.
QList<QStringList> savedAnnotationsByPage(const QString &pdf)
{
    const QJsonObject json = QJsonDocument::fromJson(
        runProgram(u"qpdf"_s, {u"--json=2"_s, u"--json-key=pages"_s, u"--json-key=qpdf"_s, pdf}).out.toUtf8()).object();
    const QJsonObject objects = json[u"qpdf"_s].toArray().at(1).toObject();
    const auto resolved = [&objects](const QJsonValue &value) {
        return value.isString() ? objects[u"obj:"_s + value.toString()][u"value"_s] : value;
    };
    QList<QStringList> pages;
    for (const QJsonValue page : json[u"pages"_s].toArray()) {
        QStringList annotations;
        for (const QJsonValue reference : resolved(resolved(page[u"object"_s])[u"/Annots"_s]).toArray()) {
            const QJsonValue annotation = resolved(reference);
            QString entry = annotation[u"/Subtype"_s].toString();
            const QString link = entry == u"/Popup"_s ? u"/Parent"_s : u"/Popup"_s;
            const QString back = entry == u"/Popup"_s ? u"/Popup"_s : u"/Parent"_s;
            const QJsonValue other = resolved(annotation[link]);
            if (other.isObject() && other[back] == reference)
                entry += u"->"_s + other[u"/Subtype"_s].toString();
            if (link == u"/Parent"_s) {
                for (const QJsonValue number : annotation[u"/Rect"_s].toArray())
                    entry += u' ' + QString::number(number.toDouble());
            }
            annotations.append(entry);
        }
        pages.append(annotations);
    }
    return pages;
}

// The window's page view over a document read from a file, driven by mouse and keys.
class PageViewUndoTest : public ::testing::Test
{
protected:
    void SetUp() override { open(twoImagesOnTheFirstOfTwoPages()); }
    void open(const QByteArray &pdf)
    {
        path = ModelFixtures::writeFile(folder, u"document.pdf"_s, pdf);
        document = RZPDFDocument::create();
        ASSERT_TRUE(OpenPipeline(document).readFromURL(path).opened);
        display.resize(700, 900);
        display.setDocument(document);
        display.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
        // The edit tool, from its key.
        QTest::keyClick(&display, Qt::Key_1, Qt::ControlModifier);
    }

    QPointF onViewport(qsizetype page, QPointF inPage)
    {
        return display.viewToViewport().map(display.layout().viewRectForPageNo(page).topLeft() + inPage);
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, at, display.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(display.viewport(), &event);
    }
    // Drags from a point of page 1 to a point of page `page`.
    void drag(QPointF from, qsizetype page, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF start = onViewport(0, from);
        const QPointF end = onViewport(page, to);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
        send(QEvent::MouseMove, (start + end) / 2, Qt::LeftButton, modifiers);
        send(QEvent::MouseMove, end, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, end, Qt::NoButton, modifiers);
    }
    void undoKey() { QTest::keyClick(&display, Qt::Key_Z, Qt::ControlModifier); }

    // The box of what the first page's content draws at the point; null for nothing.
    QRectF contentAt(QPointF point) const
    {
        const auto found = document->pageAtIndex(0)->pdfPage()->interactable(point);
        return found ? found->bounds() : QRectF();
    }
    // Saved, the file passes qpdf's check; the images pdfimages lists, by page ("1", "2").
    QStringList savedImagePages() { return imagePagesOf(saved()); }
    QString saved()
    {
        const QString saved = folder.filePath(u"saved.pdf"_s);
        EXPECT_TRUE(document->writeSafelyToURL(saved, SaveOperation::saveAs, {}));
        return saved;
    }
    static QStringList imagePagesOf(const QString &pdf)
    {
        EXPECT_TRUE(qpdfFindsNoErrors(pdf));
        QStringList pages;
        const QStringList lines = toolOutput(u"pdfimages"_s, {u"-list"_s, pdf}).trimmed().split(u'\n');
        for (const QString &line : lines.mid(2))
            pages.append(line.simplified().section(u' ', 0, 0));
        return pages;
    }

    QTemporaryDir folder;
    QString path;
    RZPDFBackgroundPageRenderer renderer;
    RZPDFDocDisplay display{renderer};
    PageViewEditing editing{display};
    std::shared_ptr<RZPDFDocument> document;
};

} // namespace

// One history for the content and the object list: undoing a duplicate and then a move to
// another page takes the copy away and draws the moved image where it was.
TEST_F(PageViewUndoTest, UndoingADuplicateAndAMoveToAnotherPageRestoresBoth)
{
    if (!have(u"qpdf"_s) || !have(u"pdfimages"_s))
        GTEST_SKIP() << "needs qpdf and pdfimages";
    drag(imageA.center(), 1, imageA.center());
    ASSERT_EQ(document->undoManager().undoActionName(), u"FolvexMenuMove"_s);
    EXPECT_TRUE(contentAt(imageA.center()).isNull());
    EXPECT_FALSE(document->pageAtIndex(1)->imprints()->isEmpty());

    drag(imageB.center(), 0, imageB.center() - QPointF(0, 80), Qt::AltModifier);
    ASSERT_EQ(document->undoManager().undoActionName(), u"FolvexMenuDuplicate"_s);
    EXPECT_EQ(document->pageAtIndex(0)->pdfPage()->imprints().size(), 1);

    undoKey();
    undoKey();
    EXPECT_EQ(contentAt(imageA.center()), imageA);
    EXPECT_EQ(contentAt(imageB.center()), imageB);
    EXPECT_TRUE(document->pageAtIndex(0)->pdfPage()->imprints().isEmpty());
    EXPECT_FALSE(document->undoManager().canUndo());
    EXPECT_EQ(savedImagePages(), (QStringList{u"1"_s, u"1"_s}));

    // folvexdoc runs the same steps through the same tools.
    const auto step = [](const QString &name, int page, QPointF point, const QStringList &modifiers = {}) {
        return QStringList{name, QString::number(page), QString::number(point.x()), QString::number(point.y())}
            + modifiers;
    };
    const QPointF copyAt = imageB.center() - QPointF(0, 80);
    const QStringList alt{u"alt"_s};
    const QString out = folder.filePath(u"tracked.pdf"_s);
    const ToolRun run = folvexdoc(QStringList{u"track"_s, path, u"-o"_s, out, u"--tool"_s, u"1"_s}
                                  + step(u"press"_s, 1, imageA.center()) + step(u"drag"_s, 2, imageA.center())
                                  + step(u"release"_s, 2, imageA.center()) + step(u"press"_s, 1, imageB.center(), alt)
                                  + step(u"drag"_s, 1, copyAt, alt) + step(u"release"_s, 1, copyAt, alt)
                                  + QStringList{u"undo"_s, u"undo"_s});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(u"undo none"_s)) << qPrintable(run.out);
    EXPECT_EQ(imagePagesOf(out), (QStringList{u"1"_s, u"1"_s}));
}

// Dragged to another page, an annotation takes its pop-up along, linked both ways in the saved
// file; a pop-up listed after its annotation stays after it; undo brings both back, the pop-up
// with its note window's rectangle.
TEST_F(PageViewUndoTest, AnAnnotationDraggedToAnotherPageTakesItsPopupAlong)
{
    if (!have(u"qpdf"_s))
        GTEST_SKIP() << "qpdf reads the saved annotations";
    open(twoNotesOnTheFirstOfTwoPages());
    const QString circlePopup = u"/Popup->/Circle 120 30 250 90"_s, stickyPopup = u"/Popup->/Text 150 100 290 190"_s;
    const QList<QStringList> before{{u"/Circle->/Popup"_s, circlePopup, u"/Text->/Popup"_s, stickyPopup}, {}};
    ASSERT_EQ(savedAnnotationsByPage(saved()), before);

    drag(circle.center(), 1, circle.center());
    ASSERT_EQ(document->undoManager().undoActionName(), u"FolvexMenuMove"_s);
    drag(sticky.center(), 1, sticky.center());
    const auto kinds = [](RZPDFPage &page) {
        QList<ImprintKind> kinds;
        for (const auto &item : *page.imprints())
            kinds.append(item->kind());
        return kinds;
    };
    EXPECT_EQ(kinds(*document->pageAtIndex(1)), (QList{ImprintKind::shape, ImprintKind::popup, ImprintKind::note}))
        << "the circle's note indicator came along";
    // The sticky note's pop-up is new on its page, so it goes before its note. The pop-ups keep
    // their note windows' rectangles.
    const QString moved = saved();
    EXPECT_TRUE(qpdfFindsNoErrors(moved));
    EXPECT_EQ(savedAnnotationsByPage(moved),
              (QList<QStringList>{{}, {u"/Circle->/Popup"_s, circlePopup, stickyPopup, u"/Text->/Popup"_s}}));

    undoKey();
    undoKey();
    EXPECT_EQ(savedAnnotationsByPage(saved()), before);
}

// After the file is read again (Revert, or a reload after an outside change) nothing undoes
// into the document that was dropped.
TEST_F(PageViewUndoTest, AfterARevertTheUndoKeyDoesNothing)
{
    if (!have(u"qpdf"_s) || !have(u"pdfimages"_s))
        GTEST_SKIP() << "needs qpdf and pdfimages";
    drag(imageA.center(), 1, imageA.center());
    ASSERT_TRUE(document->undoManager().canUndo());
    ASSERT_TRUE(document->revertToSavedWithURL(path));
    // As the window does on the document's notice.
    display.reloadPages();
    EXPECT_FALSE(document->undoManager().canUndo());

    undoKey();
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_EQ(contentAt(imageA.center()), imageA);
    EXPECT_TRUE(document->pageAtIndex(1)->imprints()->isEmpty());
    EXPECT_EQ(savedImagePages(), (QStringList{u"1"_s, u"1"_s}));
}
