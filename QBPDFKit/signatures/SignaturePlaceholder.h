#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace qbpdf {

// Where a writer put a signature's reserved byte range and Contents string in the bytes it
// wrote. The signer fills both in place from these offsets, so the file keeps its length and
// every offset in it.
struct SignaturePlaceholder
{
    // The byte range array as written before signing: three numbers of 11 characters, each
    // filled in later, right-aligned.
    static constexpr QByteArrayView kByteRangeTemplate = "[ 0 10000000000 10000000000 10000000000 ]";
    static constexpr qsizetype kNumberWidth = 11;
    // Offsets of the three numbers inside the template.
    static constexpr qsizetype kNumberOffsets[3] = {4, 16, 28};
    // The reserved signature size in bytes (twice that in hexadecimal digits in the file).
    static constexpr qsizetype kDefaultContentLength = 8192;
    // Room added to a signature that did not fit, for the second attempt.
    static constexpr qsizetype kContentSlack = 1024;

    // The hexadecimal string of `contentLength` zero bytes: "<", the digits, ">".
    static QByteArray contentsTemplate(qsizetype contentLength)
    {
        return '<' + QByteArray(contentLength * 2, '0') + '>';
    }

    qsizetype byteRangeOffset = -1;  // the "[" of the byte range template
    qsizetype contentsOffset = -1;   // the "<" of the Contents string
    qsizetype contentLength = kDefaultContentLength;

    // Offset just past the Contents string's ">".
    qsizetype contentsEnd() const { return contentsOffset + 2 * contentLength + 2; }
};

}
