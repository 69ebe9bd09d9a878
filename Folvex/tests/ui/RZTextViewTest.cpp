/*
 * Puts a text box into a live edit view and checks two things: that the view draws the box as the
 * renderer draws it after the commit, and that mouse, key and input-method events change the text
 * through the session. The helpers build a box turned by a given angle, map it to view pixels,
 * flatten pictures onto white and count clearly different pixels. Both pictures use the same zoom
 * and inset, so they can be compared pixel by pixel.
 */
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "render/RZPDFImager.h"
#include "ui/text/RZTextView.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QPainter>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Margin in view pixels left of and above the box. The view transform and the painting of the
// rendered picture both use it, so the two pictures line up.
constexpr int kInset = 10;
// Pixels a point: large enough that glyph edges, which two rasterisers smooth differently, are
// a small share of the box.
constexpr double kZoom = 4;

// Builds the word "Turned" in two formats, plain "Tu" and red underlined "rned", so that a
// comparison covers colour, underline and a change of format inside a word.
std::shared_ptr<RZPDFTextImprint> turnedBox(float degrees)
{
    auto text = RZPDFTextImprint::newTextStorage();
    QTextCursor cursor(text.get());
    cursor.insertText(u"Tu"_s);
    QTextCharFormat marked;
    marked.setForeground(QColor(Qt::red));
    marked.setFontUnderline(true);
    cursor.insertText(u"rned"_s, marked);
    auto box = RZPDFTextImprint::imprintWithTextStorage(std::move(text), nullptr);
    box->setBeingInitialized(true);
    const QTransform turn = QTransform().rotate(degrees);
    const QPointF topLeft(100, 300);
    // The box's sides are turned as vectors from the fixed corner (100, 300). At 0 degrees across
    // is (100, 0) and down is (0, -50); at 90 degrees they become (0, 100) and (50, 0), so the
    // line runs up the page.
    const QPointF across = turn.map(QPointF(100, 0));
    const QPointF down = turn.map(QPointF(0, -50));
    box->geometry().setControlPoints(RZControlPoints({topLeft + down, topLeft, topLeft + across, topLeft + down + across}));
    box->setBeingInitialized(false);
    box->fitSizeBox();
    return box;
}

// The box's drawn bounds land at (kInset, kInset), zoomed.
QTransform imprintToView(const RZPDFTextImprint &box, double zoom = 1)
{
    const QRectF b = box.geometry().drawnBounds();
    // Page y grows upward and view y downward, hence the negative scale. With zoom 4 and bounds
    // from y 250 to 300, the top edge maps to -1200 + 10 + 1200 = 10 and the bottom edge to 210.
    return QTransform(zoom, 0, 0, -zoom, kInset - b.x() * zoom, kInset + (b.y() + b.height()) * zoom);
}

// Blends a picture that may be transparent onto opaque white. Without a size the result is as
// large as the picture; a null picture with a size gives a blank white sheet.
QImage onWhite(const QImage &image, QSize size = {})
{
    QImage white(size.isValid() ? size : image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    // The painter is a temporary, so it has finished with the image before the image is returned.
    QPainter(&white).drawImage(0, 0, image);
    return white;
}

// Share of pixels whose grey levels differ by more than a third of the range.
double differingShare(const QImage &a, const QImage &b)
{
    const int w = std::min(a.width(), b.width());
    const int h = std::min(a.height(), b.height());
    int differing = 0;
    // Grey levels run from 0 to 255, so a difference of exactly 85 does not count yet. Pure red
    // has grey 87 against 255 for white, so red glyphs count as ink too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 85;
    return double(differing) / (w * h);
}

TEST(RZTextViewTest, TurnedBoxLooksTheSameWhileEditingAndAfterCommit)
{
    // Text running up or down the screen too (coloured and underlined in part): the live box
    // puts its glyphs on the pixel grid the way the saved file's renderer does.
    for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f}) {
        auto box = turnedBox(degrees);
        TextEditSession session(box);
        QWidget host;
        host.resize(240, 240);
        RZTextView view(&session, &host);
        view.setGeometry(host.rect());
        host.show();
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_End);
        QTest::keyClicks(&view, u" ok"_s);
        EXPECT_EQ(box->textStorage().toPlainText(), u"Turned ok"_s);
        view.setImprintToView(imprintToView(*box, kZoom));
        // The caret is not part of the committed box and would count as differing pixels.
        view.setCaretShown(false);
        const QImage editing = onWhite(view.grab().toImage());

        // The live picture has to be grabbed before this point; from here on the box is drawn into
        // its own document, which the renderer then reads.
        session.commit();
        box->finishDrawing();
        const auto content = box->pdfImprint()->document();
        ASSERT_TRUE(content);
        const QImage rendered = RZPDFImager::imagerForDocument(content)->uprightImage(*content->pageAtIndex(0), kZoom);
        QImage committed(editing.size(), QImage::Format_RGB32);
        committed.fill(Qt::white);
        QPainter(&committed).drawImage(kInset, kInset, rendered);
        const QRect area(QPoint(kInset, kInset), rendered.size());
        // At most 5 pixels in 1000 may differ clearly. Two blank pictures would pass this as well,
        // so the next check sets the committed one against plain white.
        EXPECT_LE(differingShare(editing.copy(area), committed.copy(area)), 0.005) << degrees;
        // The ink is really there.
        EXPECT_GT(differingShare(committed, onWhite(QImage(), committed.size())), 0.01) << degrees;
    }
}

TEST(RZTextViewTest, ClicksAndKeysReachTheSession)
{
    auto box = turnedBox(0);
    TextEditSession session(box);
    RZTextView view(&session);
    view.resize(200, 100);
    view.setImprintToView(imprintToView(*box));
    view.show();
    view.setFocus();
    // A point inside the word, taken from page to view coordinates with the view's own transform.
    // The double click there must select the whole word, across the change of format.
    const QPointF middle = view.imprintToView().map(session.glyphQuad(2).boundingRect().center());
    QTest::mouseDClick(&view, Qt::LeftButton, {}, middle.toPoint());
    EXPECT_EQ(session.selectedText(), u"Turned"_s);
    // Typing replaces the selected word. Backspace leaves "Ne" and the undo brings back "New", so
    // it takes back the deletion alone and not the typing before it.
    QTest::keyClicks(&view, u"New"_s);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->textStorage().toPlainText(), u"New"_s);
    // Text composed by an input method arrives as a commit string instead of key presses, so it is
    // sent as an event of its own.
    QInputMethodEvent composed;
    composed.setCommitString(u"é"_s);
    QCoreApplication::sendEvent(&view, &composed);
    EXPECT_EQ(box->textStorage().toPlainText(), u"Newé"_s);
}

} // namespace
