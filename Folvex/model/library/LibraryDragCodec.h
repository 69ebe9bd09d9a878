#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QMimeData;

// What a cell dragged out of the library panel carries: under the type of its kind
// ("RZPDFBezier" for shapes and marks, "RZPDFLibrary" for items, "RZPDFStamp" for stamps) the
// cell's place as versioned CBOR, and the data-less marker "Folvex" holding the token of the
// panel it came from. Reading takes only a whole payload whose token is the one in its marker;
// anything else is none. Widget-free. Main thread.
class LibraryDragCodec
{
public:
    static inline const QString markerType = QStringLiteral("Folvex");
    static constexpr int kVersion = 1;

    struct Payload
    {
        QByteArray token;
        int category = 0;
        qsizetype row = 0;
        int column = 0;
        int family = 0;
    };

    // The drag type of a category's cells.
    static QString typeFor(int category);
    static std::unique_ptr<QMimeData> mimeData(const Payload &payload);
    static std::optional<Payload> decode(const QMimeData &data);
};
