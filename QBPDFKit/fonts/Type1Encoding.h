#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qbpdf {
// The encoding a Type 1 font program carries in its clear-text part ("/Encoding 256 array …
// dup 12 /fi put … def"): what its codes show when the PDF font dictionary names no encoding,
// as TeX's fonts do.
class Type1Encoding
{
public:
    struct Entry
    {
        int code;
        QString glyphName;
    };
    // The program's own code-to-glyph-name entries; none for StandardEncoding, a program
    // without an encoding, or text that is no Type 1 program. Reads the clear text only.
    static QList<Entry> builtInEntries(QByteArrayView program);
};
} // namespace qbpdf
