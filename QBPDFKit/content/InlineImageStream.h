#pragma once

#include "content/ContentTokenizer.h"

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>

#include <memory>

class QBPDFObjectStream;
namespace qbpdf {
class IndirectObjectHolder;

// An inline image of the content as an image stream of its own: its dictionary with the
// abbreviated keys spelt out (W becomes Width …; values stay as written, so abbreviated filter
// and colour-space names keep their short forms) over a copy of its data. The stream is direct
// and bound to no document: it describes the image, and nothing stores it.
std::shared_ptr<QBPDFObjectStream> inlineImageStream(const std::shared_ptr<IndirectObjectHolder> &document,
                                                     const QBPDFSharedBytes &content,
                                                     const ContentTokenizer::InlineImage &image);
// The short form inline images may write `key` in (Width becomes W …); other keys as they are.
QString abbreviatedInlineImageKey(const QString &key);

} // namespace qbpdf
