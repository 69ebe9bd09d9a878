#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

namespace qbpdf {
// The entry from bytes into PDF objects: skips white space and comments at an offset and
// hands the next object to the reader of its kind. QBPDFDocument::objectAtOffset and
// numberAtOffset are the document's doors to it; the object readers call it for elements.
//
// `document` may be null (values read without a document). Returns a new object, a null
// object, or nothing; without QBPDFParseOptionInline it throws FolvexParseFailure on bytes
// that start no object, and with any options on containers nested past kMaxNestingDepth
// (platform/NestingGuard.h). Never reads outside `data`. Any thread; holds no lock of its own.
class Lexer
{
public:
    static QBPDFObjectPtr objectAtOffset(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const QBPDFSharedBytes &data,
                                         quint64 offset, QBPDFParseOptions options, quint32 objectNumber = 0,
                                         quint32 generation = 0);
    // An integer, direct integer, real, reference or null read at `offset`.
    static QBPDFObjectPtr numberAtOffset(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const QBPDFSharedBytes &data,
                                         quint64 offset, QBPDFParseOptions options);
    // A reference written plainly at `offset` of `bytes` (digits, white space, digits, white
    // space, R, then white space, a delimiter or the end), read in one pass, as a container
    // element of a file's object; nothing for any other text, object number 0 and numbers
    // beyond 32 bits included, which objectAtOffset reads. Page tree Kids are long lists of these.
    static QBPDFObjectPtr plainReferenceAt(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, QByteArrayView bytes,
                                           qsizetype offset);
};
} // namespace qbpdf
