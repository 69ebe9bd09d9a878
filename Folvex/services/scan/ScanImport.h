#pragma once

#include <QString>
#include <functional>
#include <memory>

class RZPDFDocument;

// What becomes of a scan file: read by its content into a new document (line art with its gray
// images made one-bit, other scans first made smaller as mixed raster content when asked), then
// shown as a new document or its last page inserted into another. Main thread.
namespace ScanImport {

// The scan file as a new untitled document, its last page marked as worth OCR; for line art,
// every gray image of more than one bit becomes a one-bit image. None when the file cannot be
// read (`error` names it).
std::shared_ptr<RZPDFDocument> documentFromFile(const QString &path, bool blackAndWhite, QString *error = nullptr);

// Makes the document's gray images of more than one bit one-bit images (by threshold, at
// their own resolution); answers how many changed.
int makeGrayImagesOneBit(RZPDFDocument &document);

// The scan as a new document, as `done` receives it (none with the message why): line art
// as it is, other scans compressed by the OCR service at `mrcLevel` (1 or more) first, or as
// they are when it fails or stays silent. The scan file is removed once it is in a document
// and kept otherwise.
using Done = std::function<void(const std::shared_ptr<RZPDFDocument> &document, const QString &error)>;
void importScan(const QString &path, bool blackAndWhite, int mrcLevel, Done done);

// The last page of `scanned` inserted into `target` after page `after`, as one undo step,
// and marked as worth OCR; false when the target's pages may not change or there is no page.
bool insertLastPage(RZPDFDocument &target, RZPDFDocument &scanned, qint64 after);

} // namespace ScanImport
