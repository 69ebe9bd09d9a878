#include "model/imprints/text/TextBoxDrawing.h"

#include "model/imprints/ImprintContent.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImageRenderer.h"
#include "model/imprints/text/RZPDFTextImprint.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

using namespace Qt::StringLiterals;

struct TextBoxDrawing::Job
{
    QRectF area;
    // The writer's pages are whole points; the drawing is cut to the area afterwards.
    QSizeF page;
    QByteArray drawn;
    QBuffer buffer{&drawn};
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    QByteArray content;

    // The writer closed and its page placed in the area.
    QByteArray close()
    {
        painter.reset();
        writer.reset();
        const auto rep = RZImageRep::fromPDFDocument(QBPDFDocument::initWithData(drawn));
        if (!rep)
            return {};
        RZPDFImageRenderer renderer(area);
        renderer.setImageRep(rep, QPointF(area.x(), area.y() + area.height() - page.height()));
        renderer.setImagedSize(page);
        return renderer.dataWithPDFInsideRect(area);
    }
};

void TextBoxDrawing::request(const QRectF &area)
{
    if (m_running)
        m_waiting = area;
    else
        start(area);
}

void TextBoxDrawing::start(const QRectF &area)
{
    auto job = std::make_shared<Job>();
    job->area = area;
    job->page = QSizeF(std::ceil(area.width()), std::ceil(area.height()));
    job->buffer.open(QIODevice::WriteOnly);
    job->writer = std::make_unique<QPdfWriter>(&job->buffer);
    job->writer->setResolution(72);
    job->writer->setPageSize(QPageSize(job->page, QPageSize::Point));
    job->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    job->writer->setCreator(u"Folvex"_s);
    job->painter = std::make_unique<QPainter>(job->writer.get());
    // Imprint space (y up) to the writer's page (y down from the area's top).
    const QTransform toPage(1, 0, 0, -1, -area.x(), area.y() + area.height());
    job->painter->setTransform(m_box.layoutToImprint() * toPage);
    m_box.paint(*job->painter);
    m_running = job;
    const std::weak_ptr<TextBoxDrawing> weakSelf = weak_from_this();
    // Closing the writer embeds the fonts through the font engines this thread's text layout
    // uses too, which are not safe to share with another thread: it is done here, and only the
    // installing waits for the event loop.
    job->content = job->close();
    // Without an event loop the content waits for finish().
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application,
            [job, weakSelf] {
                if (const auto self = weakSelf.lock())
                    self->complete(job);
            },
            Qt::QueuedConnection);
    }
}

void TextBoxDrawing::complete(const std::shared_ptr<Job> &job)
{
    if (job != m_running)
        return;
    const QByteArray content = job->content;
    m_running.reset();
    if (!content.isEmpty())
        m_box.content().install(content, job->area);
    if (m_waiting && !m_running) {
        const QRectF area = *m_waiting;
        m_waiting.reset();
        start(area);
    }
}

void TextBoxDrawing::finish()
{
    while (const auto job = m_running)
        complete(job);
}
