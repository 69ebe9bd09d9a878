/*
 * Turns mouse, pen, drop and paste input into changes of one InkModel and paints the result.
 * Pointer handlers pass their points through add(), which repaints just the area the model
 * reports, while drops and pastes meet in insertFrom(), which repaints the whole pad on success.
 * m_writing ties a press to the moves and the release that follow, for mouse and pen alike.
 * paintEvent() shows either the model's picture or its strokes, not both.
 */
#include "ui/signature/SignaturePad.h"

#include "model/commands/ClipboardPayload.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/library/LibraryDragCodec.h"
#include "model/view/editing/CopyBuffer.h"
#include "render/RZPDFImager.h"
#include "ui/library/LibraryPanel.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabletEvent>

#include <utility>

namespace {

constexpr QSize kPadSize(400, 150);

} // namespace

SignaturePad::SignaturePad(QWidget *parent)
    : QWidget(parent)
    , m_ink(QSizeF(kPadSize))
{
    setFixedSize(kPadSize);
    setAcceptDrops(true);
    // Paste arrives as a key press, so the pad must be able to take the keyboard focus by click or
    // Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background for an opaque widget, so paintEvent() has to cover every
    // pixel itself; its white fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // Clearing, a picture and the first ink change the whole pad.
    connect(&m_ink, &InkModel::hasSignatureChanged, this, [this] { update(); });
}

void SignaturePad::add(InkModel::Phase phase, QPointF point)
{
    // The model answers with the area its ink changed. toAlignedRect() rounds outwards so that no
    // edge is cut: x from 10.4 to 20.2 repaints 10 to 21.
    const QRectF dirty = m_ink.addPoint(phase, point);
    if (!dirty.isEmpty())
        update(dirty.toAlignedRect());
}

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_writing = true;
    add(InkModel::Phase::begin, event->position());
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    if (m_writing)
        add(InkModel::Phase::move, event->position());
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go of another button during a stroke leaves the stroke running.
    if (!m_writing || event->button() != Qt::LeftButton)
        return;
    m_writing = false;
    add(InkModel::Phase::end, event->position());
}

void SignaturePad::tabletEvent(QTabletEvent *event)
{
    // Taken here, so that no mouse event repeats the pen's points.
    event->accept();
    switch (event->type()) {
    case QEvent::TabletPress:
        if (event->button() == Qt::LeftButton) {
            m_writing = true;
            add(InkModel::Phase::begin, event->position());
        }
        break;
    case QEvent::TabletMove:
        // A pen hovering over the pad presses with nothing: it does not write.
        if (m_writing && event->pressure() > 0)
            add(InkModel::Phase::move, event->position());
        break;
    case QEvent::TabletRelease:
        // Clears the flag and tells whether a stroke was open, so a release with no stroke under
        // way adds no end point.
        if (std::exchange(m_writing, false))
            add(InkModel::Phase::end, event->position());
        break;
    default:
        break;
    }
}

void SignaturePad::dragEnterEvent(QDragEnterEvent *event)
{
    // Any URL is welcome while dragging; whether it leads to something the model takes is settled
    // at the drop, in insertFrom().
    if (event->mimeData()->hasUrls() || LibraryDragCodec::decode(*event->mimeData()))
        event->acceptProposedAction();
}

void SignaturePad::dropEvent(QDropEvent *event)
{
    if (insertFrom(*event->mimeData()))
        event->acceptProposedAction();
}

void SignaturePad::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Paste)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        insertFrom(*data);
}

bool SignaturePad::insertFrom(const QMimeData &data)
{
    bool added = false;
    // The first format that matches decides, even if it then adds nothing: a library cell whose
    // panel is gone returns false without a look at any URLs.
    if (const auto cell = LibraryDragCodec::decode(data)) {
        // Only cells of a panel alive in this process are taken.
        LibraryPanel *panel = LibraryPanel::panelForToken(cell->token);
        added = panel && m_ink.addItems(panel->cellObjects(cell->category, cell->row, cell->column, cell->family));
    } else if (data.hasFormat(ClipboardPayload::imprintsType)) {
        // The copy buffer keeps its objects: the pad draws copies.
        QList<std::shared_ptr<RZPDFImprint>> copies;
        for (const auto &item : CopyBuffer::shared().items())
            copies.append(item->copy());
        added = m_ink.addItems(copies);
    } else {
        QStringList paths;
        // URLs that are not local files are left out, so the list handed to the model can be
        // empty.
        for (const QUrl &url : data.urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        added = m_ink.addDataFromFiles(paths);
    }
    if (added)
        update();
    return added;
}

void SignaturePad::drawPicture(QPainter &painter)
{
    const QByteArray data = m_ink.signatureData();
    // Parsing is repeated only when the bytes differ from those last read. They are remembered
    // even if no document comes of them, so such data is not parsed again at each paint.
    if (data != m_shownData) {
        m_shownData = data;
        m_shown = QBPDFDocument::initWithData(data);
    }
    const auto imager = m_shown ? RZPDFImager::imagerForDocument(m_shown) : nullptr;
    const auto page = m_shown && m_shown->pageCount() > 0 ? m_shown->pageAtIndex(0) : nullptr;
    if (!imager || !page)
        return;
    const QSizeF size = m_ink.pictureSize();
    painter.save();
    // Moves the origin to the lower left corner of the centred picture; the negative scale then
    // makes y grow upwards, as in PDF. A 200 × 50 picture on the 400 × 150 pad gets its origin at
    // (100, 100) and covers y from 50 to 100.
    painter.translate((width() - size.width()) / 2, (height() + size.height()) / 2);
    painter.scale(1, -1);
    // paintEvent() has already laid down the white ground.
    imager->setSkipDrawingPageBackground(true);
    imager->drawPage(*page, painter);
    painter.restore();
}

void SignaturePad::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // QWidget repaints itself when the focus comes or goes, so the frame colour follows without a
    // handler here.
    painter.setPen(hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the -1:
    // at 400 wide it fills columns 0 to 399. The clip that follows keeps ink off this frame.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_ink.hasPicture())
        drawPicture(painter);
    else
        m_ink.drawStrokes(painter, event->rect());
}
