#pragma once

#include "render/MagnifierModel.h"
#include "render/SeqNumberProvider.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class RZPDFBackgroundPageRenderer;
class QLabel;
class QSlider;
class QToolButton;
class UserDefaults;

// The magnifier: a small tool window showing the page area under the pointer at one of seven
// factors. MagnifierModel decides what to show and when to render; this window shows it, keeps
// the zoom position in the user's defaults and asks the background renderer for zoomed renders,
// drawing the page's objects over each one that arrives. Main thread.
class MagnifierWindow : public QWidget, public SeqNumberProvider
{
    Q_OBJECT
public:
    static inline const QString zoomPositionKey = QStringLiteral("MagnifierZoomPosition");

    // One render: the page area in page space at `scale` pixels per point.
    struct Render
    {
        std::shared_ptr<RZPDFPage> page;
        QRectF pageRect;
        double scale = 1;
    };
    // Draws a render and calls back on the main thread with the image, a null one when it failed.
    using Renderer = std::function<void(const Render &, std::function<void(const QImage &)> done)>;

    MagnifierWindow(UserDefaults &defaults, RZPDFBackgroundPageRenderer &renderer, QWidget *parent = nullptr);

    const MagnifierModel &model() const { return m_model; }
    std::shared_ptr<const std::atomic<qint64>> seqNumberCell() const override { return m_seqNumber.cell(); }
    void setRenderer(Renderer renderer) { m_renderer = std::move(renderer); }
    void toggleWindow();
    // Shows the area of the page around the location (page space).
    void refresh(const std::shared_ptr<RZPDFPage> &page, const QPointF &location);
    void setZoomPosition(int position);
    void zoomIn() { setZoomPosition(m_model.zoomPosition() + 1); }
    void zoomOut() { setZoomPosition(m_model.zoomPosition() - 1); }

    QToolButton *zoomInButton() const { return m_zoomIn; }
    QToolButton *zoomOutButton() const { return m_zoomOut; }
    QSlider *zoomSlider() const { return m_slider; }
    // The page area on show and its picture.
    QRectF shownArea() const { return m_shownArea; }
    QImage shownImage() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshLast();
    void render(const MagnifierModel::Refresh &refresh);
    void renderArrived(const MagnifierModel::Refresh &refresh, const QImage &image);
    void showArea(const QRectF &area);
    void limitToScreen();
    Renderer backgroundRenderer();

    UserDefaults &m_defaults;
    RZPDFBackgroundPageRenderer &m_backgroundRenderer;
    MagnifierModel m_model;
    // The model's request number, where render threads read it.
    RenderingSeqNumber m_seqNumber;
    Renderer m_renderer;
    QLabel *m_image;
    QSlider *m_slider;
    QToolButton *m_zoomIn;
    QToolButton *m_zoomOut;
    QRectF m_shownArea;
    // A resize refreshes once it has come to rest.
    QTimer m_resizeSettled;
    QTimer m_renderGiveUp;
};
