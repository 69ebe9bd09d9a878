// qbpdfkit-redraw: reads a PDF on standard input, draws every page the renderer finds into a new
// PDF and writes that to standard output. The engine runs it in a process of its own, under a
// time and memory limit, for the last attempt at opening a damaged document: the renderer is
// not hardened against hostile input, and a crash or loop here must not take the caller along.
// Exit status 0 with the new PDF; 1 when the renderer finds no page or cannot be used.
#include "platform/PlatformPDFContext.h"
#include "platform/PlatformRenderer.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

extern "C" void QBPDFKitRendererOpen(const std::shared_ptr<qbpdf::PlatformRendererBytes> &bytes, const QByteArray &password,
                                     std::unique_ptr<qbpdf::PlatformRendererDocument> &document);

namespace {

QByteArray redraw(const QByteArray &input)
{
    std::unique_ptr<qbpdf::PlatformRendererDocument> document;
    QBPDFKitRendererOpen(std::make_shared<qbpdf::PlatformRendererBytes>(input), {}, document);
    if (!document || document->isLocked())
        return {};
    qbpdf::PlatformPDFContext context;
    for (int index = 0; index < document->pageCount(); ++index) {
        const std::unique_ptr<qbpdf::PlatformRendererPage> page = document->page(index);
        if (!page)
            continue;
        QPainter &painter = context.beginPage(QRectF(QPointF(0, 0), page->size()));
        page->draw(painter);
        context.endPage();
    }
    return context.close();
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing text needs a GUI application; this one never shows anything.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    const QByteArray redrawn = redraw(in.readAll());
    if (redrawn.isEmpty())
        return 1;
    return out.write(redrawn) == redrawn.size() && out.flush() ? 0 : 1;
}
