/*
 * Turns pointer locations over a page into an enlarged picture in a label. Each refresh asks the
 * model, which answers with its cached image, a render to start, or nothing to do. A render goes
 * out through a replaceable renderer function and comes back through renderArrived, which hands
 * the image to the model before showArea cuts the wanted area out of it. Zoom changes and settled
 * resizes repeat the last refresh, so the picture follows them without a pointer move.
 */
#include "ui/document/MagnifierWindow.h"

#include "model/page/RZPDFPage.h"
#include "platform/UserDefaults.h"
#include "render/PageDrawing.h"
#include "render/RZPDFBackgroundPageRenderer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr int resizeSettleMs = 150;
// A render not answered by then counts as dropped, so a lost job never freezes the magnifier.
constexpr int renderGiveUpMs = 3000;
const QSize initialImageSize(300, 200);

} // namespace

MagnifierWindow::MagnifierWindow(UserDefaults &defaults, RZPDFBackgroundPageRenderer &renderer, QWidget *parent)
    : QWidget(parent, Qt::Tool),
      m_defaults(defaults),
      m_backgroundRenderer(renderer),
      m_renderer(backgroundRenderer()),
      m_image(new QLabel(this)),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_zoomIn(new QToolButton(this)),
      m_zoomOut(new QToolButton(this))
{
    setWindowTitle(tr("Magnifier"));
    m_image->setMinimumSize(1, 1);
    m_image->resize(initialImageSize);
    // The label's size hints follow its pixmap; ignoring them keeps each new picture from pushing
    // on the window's size.
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_slider->setRange(0, MagnifierModel::maxZoomPosition);
    m_slider->setPageStep(1);
    m_zoomIn->setText(u"+"_s);
    m_zoomOut->setText(u"\u2212"_s);
    auto *controls = new QHBoxLayout;
    controls->addWidget(m_zoomOut);
    controls->addWidget(m_slider);
    controls->addWidget(m_zoomIn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_image, 1);
    layout->addLayout(controls);
    resize(initialImageSize + QSize(0, 40));
    connect(m_zoomIn, &QToolButton::clicked, this, &MagnifierWindow::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, this, &MagnifierWindow::zoomOut);
    connect(m_slider, &QSlider::valueChanged, this, &MagnifierWindow::setZoomPosition);
    m_resizeSettled.setSingleShot(true);
    m_resizeSettled.setInterval(resizeSettleMs);
    connect(&m_resizeSettled, &QTimer::timeout, this, &MagnifierWindow::refreshLast);
    m_renderGiveUp.setSingleShot(true);
    m_renderGiveUp.setInterval(renderGiveUpMs);
    // The number is read when the timer fires. Every render restarts the timer, so it is the
    // latest request that is given up.
    connect(&m_renderGiveUp, &QTimer::timeout, this, [this] { m_model.dropped(m_model.seqNumber()); });
    // A stored position that is no number reads as 0; one out of range is clamped.
    setZoomPosition(int(std::clamp<qint64>(m_defaults.integerForKey(zoomPositionKey), 0, MagnifierModel::maxZoomPosition)));
}

MagnifierWindow::Renderer MagnifierWindow::backgroundRenderer()
{
    return [this](const Render &render, std::function<void(const QImage &)> done) {
        // The objects are drawn over the page content here, on the main thread.
        m_backgroundRenderer.computeZoomedRender(
            render.page, render.pageRect, render.scale, *this,
            [window = QPointer(this), render, done = std::move(done)](const QImage &content) {
                // done leads back to this window through a bare pointer, so it must not run once
                // the window is gone.
                if (!window)
                    return;
                QImage image = content.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                painter.setTransform(PageDrawing::pageToView(render.pageRect, render.scale));
                PageDrawContext context;
                context.scale = render.scale;
                context.rect = render.pageRect;
                PageDrawing::drawImprints(painter, *render.page, context, &window->m_backgroundRenderer.cache());
                painter.end();
                done(image);
            });
    };
}

void MagnifierWindow::toggleWindow()
{
    if (isVisible())
        close();
    else
        show();
}

void MagnifierWindow::setZoomPosition(int position)
{
    const int taken = m_model.setZoomPosition(position);
    m_zoomIn->setEnabled(m_model.canZoomIn());
    m_zoomOut->setEnabled(m_model.canZoomOut());
    // setValue emits valueChanged and so calls this method again; the second pass finds the slider
    // equal and goes no deeper. From position 2, zoomIn takes 3, moves the slider from 2 to 3, and
    // the nested call with 3 leaves it there.
    if (m_slider->value() != taken)
        m_slider->setValue(taken);
    m_defaults.setObject(zoomPositionKey, taken);
    refreshLast();
}

void MagnifierWindow::refreshLast()
{
    if (const auto page = m_model.lastPage())
        refresh(page, m_model.lastLocation());
}

void MagnifierWindow::refresh(const std::shared_ptr<RZPDFPage> &page, const QPointF &location)
{
    const MagnifierModel::Refresh refresh = m_model.refresh(page, page->bounds(), location, m_image->size());
    switch (refresh.kind) {
    case MagnifierModel::Refresh::ShowCached:
        showArea(refresh.area);
        break;
    case MagnifierModel::Refresh::Render:
        render(refresh);
        break;
    case MagnifierModel::Refresh::Dropped:
        break;
    }
}

void MagnifierWindow::render(const MagnifierModel::Refresh &refresh)
{
    // The number is published before the request, since the background renderer is given this
    // window as its number provider and may read it from then on.
    m_seqNumber.set(refresh.seqNumber);
    // Device pixels per point: zoom 2 on a screen of ratio 1.5 renders at 3.
    const Render render{m_model.lastPage(), refresh.renderRect, refresh.zoom * devicePixelRatioF()};
    // Started before the call, so a renderer that answers at once still stops it.
    m_renderGiveUp.start();
    m_renderer(render, [this, refresh](const QImage &image) { renderArrived(refresh, image); });
}

void MagnifierWindow::renderArrived(const MagnifierModel::Refresh &refresh, const QImage &image)
{
    // An answer to an older request leaves the timer running for the newer one.
    if (refresh.seqNumber == m_model.seqNumber())
        m_renderGiveUp.stop();
    // A render that failed leaves the magnifier ready for the next pointer move.
    if (image.isNull()) {
        m_model.dropped(refresh.seqNumber);
        return;
    }
    m_model.completed(refresh.seqNumber, image, refresh.renderRect, refresh.zoom);
    showArea(refresh.area);
}

void MagnifierWindow::showArea(const QRectF &area)
{
    m_shownArea = area;
    const double ratio = devicePixelRatioF();
    // Sized in device pixels: a 300 by 200 label at ratio 2 gets a 600 by 400 image, painted below
    // in label coordinates thanks to its ratio.
    QImage shown(m_image->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(ratio);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        painter.drawImage(QRectF(QPointF(), m_image->size()), m_model.cachedImage(), m_model.sourceRect(area));
    }
    m_image->setPixmap(QPixmap::fromImage(shown));
}

QImage MagnifierWindow::shownImage() const
{
    return m_image->pixmap().toImage();
}

void MagnifierWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    limitToScreen();
    // Every show comes through here; the unique connection keeps repeated shows from stacking up
    // calls.
    if (QWindow *window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &MagnifierWindow::limitToScreen, Qt::UniqueConnection);
}

void MagnifierWindow::limitToScreen()
{
    if (const QScreen *current = screen())
        setMaximumSize(MagnifierModel::maximumWindowSize(current->size()));
}

void MagnifierWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_resizeSettled.start();
}
