#pragma once

#include <QByteArray>
#include <memory>

class QTextDocument;

// The RTF that stored text boxes keep: fonts, sizes, bold, italic, underline, colours,
// paragraph alignment and any character (\uN). Stored text is file input, so reading is
// bounded (group depth, size, number of runs) and skips pictures, objects and fields.
// Needs a QGuiApplication (fonts).
class RZRichTextCodec
{
public:
    static constexpr int kMaxGroupDepth = 64;
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kMaxRuns = 100000;

    // The whole document as RTF, without document attributes.
    static QByteArray write(const QTextDocument &document);
    // A document from RTF; none when the data is not RTF or breaks the bounds.
    static std::unique_ptr<QTextDocument> read(const QByteArray &data);
};
