#pragma once

#include "model/optimise/ImprintImage.h"

#include <memory>
#include <optional>

class QBPDFImage;

// New streams for an image of a document and putting one in the image's place. Main thread,
// like the edits of the document.
namespace ImageReplacement {

// A new image (a stream of no document) showing `bitmap` in place of `own`: as JPEG at
// `jpegQuality` when given and the bitmap has more than one bit, else lossless (Flate, one-bit
// images as CCITT Group 4). Stored samples keep what `own` says they mean (colour space,
// Decode, ImageMask); drawn pixels become device gray or RGB. None when the bitmap is null or
// cannot be encoded.
std::shared_ptr<QBPDFImage> encoded(const QBPDFImage &own, const ImprintImage::Bitmap &bitmap,
                                    std::optional<int> jpegQuality);
// A copy of `own`'s stream as a new image, which may then be changed without touching `own`.
std::shared_ptr<QBPDFImage> copied(const QBPDFImage &own);

// The length of the image's stored (encoded) bytes.
qint64 storedLength(const QBPDFImage &image);

// Stores the other image's stream under `own`'s object number (every reference now reaches
// it), keeping `own`'s soft mask and mask; `own` then holds the new stream. The document's
// bytes are not rebuilt: a save writes the store. False, nothing changed, for an image that is
// no numbered object of a document.
bool install(QBPDFImage &own, const QBPDFImage &other);

} // namespace ImageReplacement
