/*
 * Exports a document page by page into one of several targets, with the caller driving the loop:
 * construct, call exportNextPage() until atEnd(), then finish(). The constructor opens what the
 * target needs, and which of Work's optional members it filled decides the path each later step
 * takes. Text runs, the flattened copy and the single TIFF are completed in finish(), while
 * separate image files are complete after each page. The first error is kept and stops the later
 * steps.
 */
#include "render/export/LocalExport.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/ActivityBracket.h"
#include "model/export/DocumentText.h"
#include "model/export/ExportChoices.h"
#include "model/export/FlattenedCopy.h"
#include "model/export/PageImageSource.h"
#include "model/export/ReplacingFile.h"
#include "model/export/TiffExport.h"
#include "model/page/RZPDFPage.h"
#include "render/export/PageImaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("LocalExport", text);
}

// Pages of a one-file TIFF drawn at the export's depth.
class DepthPageImages : public PageImageSource
{
public:
    DepthPageImages(RZPDFBackgroundPageRenderer &renderer, int bitsPerPixel)
        : m_renderer(renderer), m_bitsPerPixel(bitsPerPixel)
    {
    }
    // Gives TiffExport its pages on demand, at the depth fixed on construction rather than one the
    // TIFF writer asks for.
    QImage pageImage(RZPDFPage &page, int pixelsPerInch) const override
    {
        return PageImaging::imageDataForPage(m_renderer, page, float(pixelsPerInch), m_bitsPerPixel);
    }

private:
    RZPDFBackgroundPageRenderer &m_renderer;
    const int m_bitsPerPixel;
};

// The TIFF writer keeps RGB: its colour pages are drawn without alpha, which saves a conversion.
int drawnBits(int target, int bitsPerPixel)
{
    // Only 32 bits for a TIFF changes, to 24; depths 1 and 8 pass through, as does 32 for the
    // other targets.
    return bitsPerPixel == 32 && target == ExportChoices::tiff ? 24 : bitsPerPixel;
}

// Writes one image so that the path holds either the whole file or what it held before: QSaveFile
// collects the bytes in a temporary file and replaces the target only in commit(), which the
// short-circuit reaches only after a complete write.
bool writePageFile(const QImage &image, const QString &path, int target)
{
    QSaveFile file(path);
    QImageWriter writer(&file, ExportChoices::extension(target).toLatin1());
    if (target == ExportChoices::jpeg)
        writer.setQuality(60);
    if (target == ExportChoices::tiff)
        writer.setCompression(1); // LZW
    return file.open(QIODevice::WriteOnly) && writer.write(image) && file.commit();
}

} // namespace

// What the export holds between steps. The page list is taken once at the start, so the count and
// order stay fixed while the caller returns to its event loop, and the shared pointers keep the
// pages alive.
struct LocalExport::Work
{
    Work(RZPDFDocument &document, RZPDFBackgroundPageRenderer &renderer)
        : document(document), renderer(renderer), pages(document.pages()),
          exporting(document, &AutosavePolicy::Activity::performingExport)
    {
    }
    RZPDFDocument &document;
    RZPDFBackgroundPageRenderer &renderer;
    const QList<std::shared_ptr<RZPDFPage>> pages;
    const ActivityBracket exporting;
    QList<QBPDFTextRun> runs;
    std::optional<FlattenedCopy> flat;
    std::optional<ReplacingFile> tiffFile;
    // Declared after tiffFile so that it is destroyed first: it was given that file's device.
    std::optional<TiffExport> tiff;
};

// A constructor cannot return failure, so a problem here is left in m_error, where
// exportNextPage() and finish() find it and refuse to go on.
LocalExport::LocalExport(RZPDFDocument &document, RZPDFBackgroundPageRenderer &renderer, const Options &options,
                         const QString &resultPath)
    : m_options(options), m_resultPath(resultPath), m_work(std::make_unique<Work>(document, renderer))
{
    const int target = options.target;
    if (target == ExportChoices::flattenedPDF) {
        m_work->flat.emplace(document);
    } else if (ExportChoices::isImage(target) && options.separateFiles) {
        // mkpath() also succeeds when the folder is already there, so exporting into an existing
        // folder is no error.
        if (!QDir().mkpath(resultPath))
            fail(translated(QT_TRANSLATE_NOOP("LocalExport", "The folder could not be made.")));
    } else if (target == ExportChoices::tiff) {
        m_work->tiffFile.emplace(resultPath);
        if (!m_work->tiffFile->open()) {
            fail(m_work->tiffFile->errorString());
            return;
        }
        m_work->tiff.emplace(document, m_work->tiffFile->device(), options.dotsPerInch,
                             std::make_shared<DepthPageImages>(renderer, drawnBits(target, options.bitsPerPixel)));
    }
}

// Defined here, where Work is a complete type, because unique_ptr needs that to delete it.
LocalExport::~LocalExport() = default;

qsizetype LocalExport::pageCount() const
{
    return m_work->pages.size();
}

// Always answers false so that callers can record the reason and leave in one statement.
bool LocalExport::fail(const QString &reason)
{
    m_error = {translated(QT_TRANSLATE_NOOP("LocalExport", "The document could not be exported.")), reason, {}, 0};
    return false;
}

// Moves on only after a page succeeded, so pagesDone() counts finished pages. False also comes
// back at the end of the document, with error() left empty; atEnd() tells the two apart.
bool LocalExport::exportNextPage()
{
    if (!m_error.message.isEmpty() || atEnd())
        return false;
    const qsizetype index = m_next;
    const auto pageFailure = [this, index] {
        return fail(translated(QT_TRANSLATE_NOOP("LocalExport", "Page %1 could not be exported.")).arg(index + 1));
    };
    const int target = m_options.target;
    if (target == ExportChoices::plainText || target == ExportChoices::richText) {
        m_work->runs += DocumentText::pageRuns(*m_work->pages.at(index));
    } else if (m_work->flat) {
        // The flattened copy and the TIFF keep their own place in the document and advance once
        // per call, in step with m_next.
        if (!m_work->flat->flattenNextPage())
            return pageFailure();
    } else if (m_work->tiff) {
        if (!m_work->tiff->addNextPage())
            return pageFailure();
    } else {
        // Reached by the separate image files, TIFF included: the constructor makes the one-file
        // writer only when separate files were not asked for.
        const QImage image = PageImaging::imageDataForPage(m_work->renderer, *m_work->pages.at(index),
                                                           float(m_options.dotsPerInch),
                                                           drawnBits(target, m_options.bitsPerPixel));
        // Padded to at least four digits so that names sort in page order: index 6 gives 0007,
        // while page 10000 simply takes five.
        const QString name = u"Page %1.%2"_s.arg(index + 1, 4, 10, QChar(u'0')).arg(ExportChoices::extension(target));
        if (image.isNull() || !writePageFile(image, QDir(m_resultPath).filePath(name), target))
            return pageFailure();
    }
    ++m_next;
    return true;
}

bool LocalExport::finish()
{
    if (!m_error.message.isEmpty())
        return false;
    if (!atEnd())
        return fail(translated(QT_TRANSLATE_NOOP("LocalExport", "Not every page was exported.")));
    const int target = m_options.target;
    // The copy reports its own reason straight into m_error, so fail() is not needed.
    if (m_work->flat)
        return m_work->flat->write(m_resultPath, &m_error);
    if (m_work->tiff) {
        // The TIFF has to be completed before the commit puts the file in its place; if either
        // fails, the result is reported as not written.
        if (m_work->tiff->finish() && m_work->tiffFile->commit())
            return true;
        return fail(translated(QT_TRANSLATE_NOOP("LocalExport", "The file could not be written.")));
    }
    // Separate images were committed one by one, so nothing is held back for them.
    if (target != ExportChoices::plainText && target != ExportChoices::richText)
        return true;
    const QByteArray data = DocumentText::textData(m_work->runs, target == ExportChoices::richText);
    QSaveFile file(m_resultPath);
    // A short write counts as a failure, and without commit() the file at the result path stays as
    // it was.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    return fail(file.errorString());
}
