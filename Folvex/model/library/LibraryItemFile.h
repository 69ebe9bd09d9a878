#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class RZPDFImprint;

// A library item's file: a one-page PDF whose page shows page objects moved to its origin and
// also keeps them in their stored form, so that opening it gives editable objects again. Main
// thread (the objects are copied and drawn).
class LibraryItemFile
{
public:
    using Items = QList<std::shared_ptr<RZPDFImprint>>;

    // The file's bytes: the objects without pop-up windows, content images as picture objects,
    // annotations without their pop-up, moved so that the union of their turned bounds starts at
    // the origin; none with `error` set when there is nothing to keep or the drawn page cannot
    // be read back.
    static std::optional<QByteArray> pdfData(const Items &items, QString *error);
    // The name base: the wrapping sum of the engine objects' identities (0 for none).
    static qint64 nameNumber(const Items &items);
    // The class name of the engine object of the last object ("QBPDFImprint", or
    // "QBPDFAnnotation" and the annotation's subtype); null when it has none.
    static QString typeName(const Items &items);
    // The first page drawn `height` pixels high and ⌊max(height, height × width ÷ height) + 0.5⌋
    // wide; null when the file is missing, protected or unreadable.
    static QImage thumbnail(const QString &path, int height);
    // The same of PDF bytes in memory.
    static QImage thumbnailOfData(const QByteArray &data, int height);
};
