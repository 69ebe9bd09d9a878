#pragma once

#include <QByteArray>
#include <QSizeF>
#include <memory>
#include <optional>

class QTextDocument;

// What the clipboard carries as "RZPDFText" for one copied text box: its text as RTF and its
// box size, in a versioned stream with a magic number. Reading is for data of any program:
// a wrong magic or version, a short or overlong stream, an unreadable text or a size that is
// not a positive page size gives none. Widget-free. Main thread (text documents).
class TextBoxPayload
{
public:
    static constexpr quint32 kMagic = 0x525a5458; // "RZTX"
    static constexpr quint16 kVersion = 1;
    // Larger than any page a PDF may have.
    static constexpr double kMaximumSide = 14400;

    struct Content
    {
        std::unique_ptr<QTextDocument> text;
        QSizeF size;
    };

    static QByteArray encode(const QTextDocument &text, QSizeF size);
    static std::optional<Content> decode(const QByteArray &data);
};
