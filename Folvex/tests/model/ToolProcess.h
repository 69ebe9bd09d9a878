#pragma once

#include "ModelFixtures.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

// The outside checkers (qpdf, pdftotext, …) from the model tests; folvexdoc runs through
// ModelFixtures' folvexdoc().
inline bool have(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

inline QString toolOutput(const QString &tool, const QStringList &arguments)
{
    const ToolRun run = runProgram(tool, arguments);
    return run.out + run.err;
}

// qpdf --check finds nothing wrong in the file.
inline bool qpdfFindsNoErrors(const QString &pdf)
{
    return toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).contains(QStringLiteral("No syntax or stream encoding errors"));
}

// The first page as pdftoppm draws it at `dpi`, with `options` added (e.g. "-hide-annotations").
inline QImage firstPageRender(const QString &pdf, const QString &prefix, int dpi = 40, const QStringList &options = {})
{
    runProgram(QStringLiteral("pdftoppm"),
               options + QStringList{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The share of pixels whose channels all differ by at most 10 % (0 for images of other sizes).
inline double shareOfPixelsWithin10Percent(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    qint64 close = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int difference = std::max({std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                                             std::abs(qBlue(rowA[x]) - qBlue(rowB[x]))});
            close += difference <= 25;
        }
    }
    return double(close) / (qint64(a.width()) * a.height());
}
