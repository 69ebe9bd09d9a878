#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QTransform>
#include <memory>

class QPainter;
namespace qbpdf {
class PlatformPDFDocument;
}

// A document's bytes as the platform renderer reads them, opened once more for one render
// thread (QBPDFDocument::newRenderingCopy). The renderer draws one document on one thread at a
// time, so threads that share a document's own copy take turns; a thread with a copy of its own
// draws alongside the others. One thread at a time per copy; it keeps drawing the bytes it was
// made from after its document changed or went away. Pages are 1-based; annotations are never
// drawn (the application draws its own).
class QBPDFKIT_EXPORT QBPDFRenderingCopy
{
public:
    // What a page image is drawn on: white paper, or none (transparent where the page draws
    // nothing, its content's own alpha elsewhere).
    enum class Paper { white, none };

    // Made by QBPDFDocument::newRenderingCopy.
    QBPDFRenderingCopy(std::shared_ptr<qbpdf::PlatformPDFDocument> copy, quint64 generation);
    ~QBPDFRenderingCopy();
    QBPDFRenderingCopy(const QBPDFRenderingCopy &) = delete;
    QBPDFRenderingCopy &operator=(const QBPDFRenderingCopy &) = delete;

    // Loads the platform renderer and what it keeps for every document of the process, so that
    // the first page drawn does not wait for it: a program that will draw pages calls it early,
    // on a thread of its own. Any thread; once done, later calls return at once.
    static void startRenderer();

    // The document's renderingCopyGeneration when the copy was made.
    quint64 generation() const { return m_generation; }
    int pageCount() const;
    // Page `number`'s size in points as drawn: its visible area, turned by its rotation; empty
    // when there is no such page.
    QSizeF pageSize(quint32 number) const;
    // Draws page `number` as vectors into the painter's coordinates, one unit per point, the
    // turned visible area's top-left corner at the origin. False when nothing was drawn.
    bool drawPage(quint32 number, QPainter &painter) const;
    // Page `number` at `dotsPerInch` on the paper (without paper a premultiplied ARGB image),
    // turned like drawPage; with a `section` (pixels of the whole image) only that part. Null
    // when there is no such page, the renderer fails or the image would pass 2^28 pixels.
    QImage pageImage(quint32 number, double dotsPerInch, const QRect &section = {}, Paper paper = Paper::white) const;
    // Page `number`'s content through `toPixels` (from its user space to pixels, y down) into a
    // premultiplied ARGB image of `pixels` without paper, clipped to its crop box: for a page
    // drawn at its own place, turn and scale in a larger picture without resampling. Null when
    // there is no such page, the renderer fails or the image would pass 2^28 pixels.
    QImage placedPageImage(quint32 number, const QTransform &toPixels, const QSize &pixels) const;

private:
    std::shared_ptr<qbpdf::PlatformPDFDocument> m_copy;
    quint64 m_generation;
};
