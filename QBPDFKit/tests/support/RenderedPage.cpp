/*
 * Draws the first page of a PDF through the external pdftoppm and counts the dark pixels in part
 * of the picture.
 */
#include "support/RenderedPage.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

std::optional<QImage> renderedFirstPage(const QByteArray &pdf)
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        return std::nullopt;
    QTemporaryDir dir;
    QFile file(dir.filePath(u"in.pdf"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return QImage();
    // Closing flushes the buffered bytes, so pdftoppm reads a complete file.
    file.close();
    QProcess process;
    process.start(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-png"_s, u"-singlefile"_s, file.fileName(), dir.filePath(u"page"_s)});
    if (!process.waitForFinished(60000))
        return QImage();
    // With -singlefile the name carries no page number; when no page.png was written, loading
    // gives the null image.
    return QImage(dir.filePath(u"page.png"_s));
}

int darkPixels(const QImage &image, const QRect &area)
{
    // QRect's bottom and right are the last row and column inside it, hence the inclusive loops.
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += image.pixelColor(x, y).lightness() < 128;
    return dark;
}
