#pragma once

#include "model/export/OCRImaging.h"

#include <QImage>
#include <QRectF>
#include <functional>

class QIODevice;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;
class RZPDFPage;

// Page bitmaps for text recognition and image export: a page drawn with its objects into a
// bitmap of a given depth and resolution, its content asked of the background page renderer.
// Main thread (page objects are drawn too), unless said otherwise.
namespace PageImaging {

// The part `bounds` (page space) of the page with its objects at `dotsPerInch` (limited to
// 2550 pixels wide with `limitSize`, and to 64 MB of pixels, its dots per meter saying the
// resolution drawn at): 32 bits ARGB, 24 RGB, 8 grey. Plain picture objects are always drawn,
// the others only with `drawAnnotations`. Null, after one log line, when the bitmap cannot be
// made or the page cannot be drawn.
QImage imageForPage(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, const QRectF &bounds, int bits,
                    float dotsPerInch, bool drawAnnotations, bool limitSize);
// imageForPage of the whole page at 300 dots per inch, annotations not drawn, size limited.
QImage imageForOCR(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, int bits);
// The same for callers on worker threads: drawn on the main thread while the caller waits (page
// objects draw on the main thread only). Any thread but the renderer's own render threads; the
// main thread must be running its event loop when called from another.
QImage imageForOCRFromAnyThread(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, int bits);
// The page as one image of an export: all of it with every object at `dotsPerInch` and
// `bitsPerPixel` (1 is drawn in grey, then thresholded to one bit). Null when it cannot be drawn.
QImage imageDataForPage(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, float dotsPerInch, int bitsPerPixel);
// Hands `handler` each page's imageDataForPage with its 1-based number, one page at a time,
// until it answers false. False when it stopped it or a page could not be drawn (`failedPage`,
// 1-based, says which).
bool iteratePageBitmaps(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document, float dotsPerInch,
                        int bitsPerPixel, const std::function<bool(const QImage &image, qsizetype pageNumber)> &handler,
                        qsizetype *failedPage = nullptr);
// The page as one page of a TIFF export: all of it with every object in RGB at `pixelsPerInch`,
// size limited. Null when it cannot be drawn.
QImage tiffPage(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page, int pixelsPerInch);
// Every page with its objects as a page of a multi-page TIFF (LZW, each tagged with the
// resolution it was drawn at) written into `device`, one page in memory at a time. False when a
// page could not be drawn (`failedPage` says which) or the device refused the data.
bool writeTIFF(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document, QIODevice &device, int pixelsPerInch,
               qsizetype *failedPage = nullptr);
// Whether the page is worth recognising, worked out afresh.
OCRImaging::Candidate ocrCandidate(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page);
// ocrCandidate kept on the page once decided (a page too small for a verdict is judged again
// on every call, and is no candidate).
bool isOCRCandidateComputed(RZPDFBackgroundPageRenderer &renderer, RZPDFPage &page);
// Works out whether the document looks like a scan without text (it has pages and its first two,
// or its only one, are candidates, isOCRCandidateComputed; no other page is looked at) on a
// render thread of the renderer, and hands the answer to `done` on the calling thread through its
// event loop. Nothing is answered when the renderer stops first. Main thread.
void checkDocumentNeedsOCR(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document, std::function<void(bool)> done);
// Whether every one of the pages (none: no) is a candidate, isOCRCandidateComputed, worked out
// as checkDocumentNeedsOCR does, off the main thread. Main thread.
void checkPagesAreOCRCandidates(RZPDFBackgroundPageRenderer &renderer, RZPDFDocument &document,
                                const QList<qsizetype> &indexes, std::function<void(bool)> done);

} // namespace PageImaging
