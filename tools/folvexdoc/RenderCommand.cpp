#include "RenderCommand.h"

#include "render/PageImageService.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>
#include <future>

namespace RenderCommand {

namespace {

// The renderer refuses images past 2^28 pixels; this keeps a letter page well inside that.
constexpr double maximumDotsPerInch = 2400;

QString takeValue(QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
}

void printError(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

std::variant<Options, QString> takeOptions(QStringList &arguments)
{
    Options options;
    bool pageRead = false;
    const quint64 page = takeValue(arguments, QStringLiteral("--page")).toULongLong(&pageRead);
    if (!pageRead || page < 1)
        return QStringLiteral("render needs --page N, counted from 1");
    options.pageIndex = page - 1;
    const QString dpi = takeValue(arguments, QStringLiteral("--dpi"));
    if (!dpi.isEmpty()) {
        bool dpiRead = false;
        options.dotsPerInch = dpi.toDouble(&dpiRead);
        if (!dpiRead || !(options.dotsPerInch > 0) || options.dotsPerInch > maximumDotsPerInch)
            return QStringLiteral("--dpi takes a number above 0 and up to %1").arg(maximumDotsPerInch);
    }
    options.output = takeValue(arguments, QStringLiteral("-o"));
    if (options.output.isEmpty())
        return QStringLiteral("render needs -o OUT.png");
    return options;
}

int run(const std::shared_ptr<QBPDFDocument> &document, const Options &options)
{
    const auto page = document->pageAtIndex(options.pageIndex);
    if (!page) {
        printError(QStringLiteral("page %1 does not exist").arg(options.pageIndex + 1));
        return 1;
    }
    PageImageService service(1, 0);
    std::promise<QImage> drawn;
    service.request({page, options.dotsPerInch / 72, {}, 0, {}}, [&drawn](const QImage &image) { drawn.set_value(image); });
    const QImage image = drawn.get_future().get();
    if (image.isNull()) {
        printError(QStringLiteral("page %1 could not be drawn").arg(options.pageIndex + 1));
        return 1;
    }
    QSaveFile file(options.output);
    QImageWriter writer(&file, "png");
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        printError(QStringLiteral("cannot write %1").arg(options.output));
        return 1;
    }
    std::printf("size %d %d\n", image.width(), image.height());
    return 0;
}

} // namespace RenderCommand
