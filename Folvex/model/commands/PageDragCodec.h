#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The data of a page drag between thumbnail grids: the token of the source grid (meaningful
// only inside the process that made it, which the process id says), the id of the source
// document and the dragged page indexes, as CBOR under our own MIME type. Reading checks
// everything: a payload of another process, a malformed one or one with impossible indexes is
// none, never half read. Widget-free. Any thread.
class PageDragCodec
{
public:
    static inline const QString mimeType = QStringLiteral("application/x-folvex-pages");
    // More pages than a selection can hold is no payload of ours.
    static constexpr qsizetype maximumPages = qsizetype(1) << 24;

    struct Payload
    {
        QByteArray token;
        qint64 processId = 0;
        QString documentId;
        QList<qint64> indexes;
    };

    static QByteArray encode(const Payload &payload);
    // None unless the data is a payload of this process with increasing, non-negative indexes.
    static std::optional<Payload> decode(const QByteArray &data);
};
