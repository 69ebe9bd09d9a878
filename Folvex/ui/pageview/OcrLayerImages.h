#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class RZPDFBackgroundPageRenderer;
class RZPDFPage;

// Show OCR Layer: each page's recognised text drawn in blue (the engine's one-page PDF of its
// invisible text), rendered off the main thread at the scale the page is shown, and kept within
// a byte budget. A page changed since its image was drawn gets a new one. Main thread, except
// the rendering.
class OcrLayerImages : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kBudgetBytes = 32 * 1024 * 1024;

    OcrLayerImages(RZPDFBackgroundPageRenderer &renderer, QObject *parent);

    // The layer of the page at `scale` pixels per point; none while it is drawn or when the page
    // has no recognised text.
    const QImage *image(const RZPDFPage &page, double scale) const;
    // Starts drawing the layer unless it is there or under way; `ready` runs once it is in.
    void ensure(const std::shared_ptr<RZPDFPage> &page, double scale, std::function<void()> ready);

private:
    static QString key(const RZPDFPage &page, double scale);

    RZPDFBackgroundPageRenderer &m_renderer;
    QCache<QString, QImage> m_images{int(kBudgetBytes / 1024)};
    QSet<QString> m_pending;
};
