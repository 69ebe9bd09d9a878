/*
 * Shrinks the images of a document in two ways: optimize works on the opened document itself,
 * while save-optimized has a duplicate made and leaves the opened one alone. Both read the same
 * options through takeSettings(), so a change there affects the two commands alike. The work
 * reports back through a callback, and the command waits in a local event loop until that callback
 * stores the outcome and quits the loop. Sizes are printed after that, for comparing before and
 * after.
 */
#include "DocCommand.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/optimise/DocumentOptimizer.h"
#include "model/optimise/SaveOptimized.h"

#include <QEventLoop>
#include <QFileInfo>

namespace {

// The fallback is returned for a missing option without a range check, which lets callers use 0
// for "not given", a value that cannot be typed. Text that is no number, such as "150dpi", is
// refused and not cut down to 150.
int takeResolution(QStringList &arguments, const QString &name, int fallback)
{
    const QString text = DocArgs::takeOption(arguments, name);
    if (text.isEmpty())
        return fallback;
    bool read = false;
    const int value = text.toInt(&read);
    if (!read || value < 1 || value > 100000)
        throw DocUsageError{QStringLiteral("%1 takes a resolution from 1 to 100000").arg(name)};
    return value;
}

// Turns the 0 of a missing option into an empty optional; a typed resolution is at least 1 and so
// keeps its value.
std::optional<int> takeTarget(QStringList &arguments, const QString &name)
{
    const int value = takeResolution(arguments, name, 0);
    return value > 0 ? std::optional(value) : std::nullopt;
}

RZPDFImageFormat takeFormat(QStringList &arguments)
{
    const QString quality = DocArgs::takeOption(arguments, QStringLiteral("--quality"));
    // A missing option counts as read and gives quality 79. The range is checked before the format
    // is looked at, so "--quality 101" is refused even with lossless, which carries no quality.
    bool read = quality.isEmpty();
    const int value = quality.isEmpty() ? 79 : quality.toInt(&read);
    if (!read || value < 0 || value > 100)
        throw DocUsageError{QStringLiteral("--quality takes 0 to 100")};
    const QString format = DocArgs::takeOption(arguments, QStringLiteral("--format"));
    if (format == QStringLiteral("keep"))
        return ImageFormat::keep{value};
    // A missing --format means jpeg, so images are not kept in their own format unless "keep" is
    // asked for.
    if (format.isEmpty() || format == QStringLiteral("jpeg"))
        return ImageFormat::jpeg{value};
    if (format == QStringLiteral("lossless"))
        return ImageFormat::lossless{};
    throw DocUsageError{QStringLiteral("--format takes keep, jpeg or lossless")};
}

RZPDFOptimizeSettings takeSettings(QStringList &arguments)
{
    RZPDFOptimizeSettings settings;
    settings.colorToDPI = takeTarget(arguments, QStringLiteral("--color-dpi"));
    settings.grayToDPI = takeTarget(arguments, QStringLiteral("--gray-dpi"));
    settings.monochromeToDPI = takeTarget(arguments, QStringLiteral("--mono-dpi"));
    const int above = takeResolution(arguments, QStringLiteral("--above"), 0);
    // One --above value serves the three kinds of image, and it is 0 when the option is missing.
    // The target resolutions, in contrast, are set one by one.
    settings.colorAboveDPI = settings.grayAboveDPI = settings.monochromeAboveDPI = above;
    // Colour and grey images share one format; none is set for monochrome images here.
    settings.colorFormat = settings.grayFormat = takeFormat(arguments);
    settings.removeMetadata = DocArgs::takeFlag(arguments, QStringLiteral("--strip-metadata"));
    settings.optimizeIfSaving = DocArgs::takeFlag(arguments, QStringLiteral("--if-smaller"));
    return settings;
}

QString resultName(OptimizationResult result)
{
    switch (result) {
    case OptimizationResult::finished:
        return QStringLiteral("finished");
    case OptimizationResult::cancelled:
        return QStringLiteral("cancelled");
    case OptimizationResult::notSmaller:
        break;
    }
    return QStringLiteral("notSmaller");
}

// Resamples and recompresses the images as Save Optimized does and saves to OUT.
int runOptimize(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const RZPDFOptimizeSettings settings = takeSettings(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("optimize needs -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    OptimizationResult result = OptimizationResult::cancelled;
    QEventLoop loop;
    // The callback holds result and loop by reference. Both are locals of this function and
    // outlive exec(), which returns after the callback has called quit().
    DocumentOptimizer::optimize(opened.document, settings, [&](OptimizationResult outcome) {
        result = outcome;
        loop.quit();
    });
    loop.exec();
    // Saved whatever the result, so OUT exists after notSmaller or cancelled as well. The size of
    // OUT is read from disk below and therefore needs this step first.
    saveDocument(*opened.document, out);
    writeLine(QStringLiteral("result ") + resultName(result));
    writeLine(QStringLiteral("bytes %1 %2").arg(QFileInfo(arguments.first()).size()).arg(QFileInfo(out).size()));
    return 0;
}

const DocCommand optimizeCommand(
    "optimize",
    "optimize FILE -o OUT [--color-dpi D] [--gray-dpi D] [--mono-dpi D] [--above D] [--format keep|jpeg|lossless] "
    "[--quality Q] [--strip-metadata] [--if-smaller]",
    "resamples and recompresses the images as Save Optimized does, saved to OUT", runOptimize);

// Save Optimized: an optimised duplicate saved to OUT, FILE left as it was; prints "result R",
// once a duplicate was made "bytes FILE RESULT" (the file's size on disk and the result's), and
// for a finished run, "saved BYTES PERCENT".
int runSaveOptimized(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const RZPDFOptimizeSettings settings = takeSettings(arguments);
    DocArgs::expectPositional(arguments, 1);
    if (out.isEmpty())
        throw DocUsageError{QStringLiteral("save-optimized needs -o OUT")};
    const OpenedDocument opened = openDocument(arguments.first(), answers);
    SaveOptimized::Outcome outcome;
    QEventLoop loop;
    const auto started = SaveOptimized::start(*opened.document, settings, [&](const SaveOptimized::Outcome &ended) {
        outcome = ended;
        loop.quit();
    });
    // A text in place of a started run is the reason it could not begin. The loop must not be
    // entered then, as there is no run whose callback would quit it.
    if (std::holds_alternative<QString>(started))
        throw DocFailure{std::get<QString>(started)};
    loop.exec();
    writeLine(QStringLiteral("result ") + resultName(outcome.result));
    // A new size of 0 means there is no result to measure, so the line is left out.
    if (outcome.newSize > 0)
        writeLine(QStringLiteral("bytes %1 %2").arg(outcome.oldSize).arg(outcome.newSize));
    // OUT is written only when there is a duplicate; otherwise the command ends with the result
    // line and still returns 0.
    if (outcome.duplicate) {
        saveDocument(*outcome.duplicate, out);
        const qint64 saved = outcome.oldSize - outcome.newSize;
        // Whole-number division drops the fraction: 1000 bytes reduced to 667 print "saved 333
        // 33". An old size of 0 prints 0 percent and avoids a division by zero.
        writeLine(QStringLiteral("saved %1 %2").arg(saved).arg(outcome.oldSize ? 100 * saved / outcome.oldSize : 0));
    }
    return 0;
}

const DocCommand saveOptimizedCommand("save-optimized",
                                      "save-optimized FILE -o OUT [the options of optimize]",
                                      "an optimised duplicate saved to OUT; FILE is left as it was", runSaveOptimized);

} // namespace
