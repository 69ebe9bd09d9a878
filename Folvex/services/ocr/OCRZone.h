#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <optional>

// The kind of a layout zone the OCR service found on a page image.
enum class OCRZoneType { flow, graphic, leftText, rightText, vertText, table, other };

// A layout zone of a page image: its rectangle as the service gave it (used in page
// coordinates), its kind and, for a table, its cells in the service's order.
struct OCRZone
{
    QRectF rect;
    OCRZoneType type = OCRZoneType::other;
    QList<QRectF> tableCells;

    bool operator==(const OCRZone &) const = default;

    // The service's zone type numbers: 0 flow, 1 table, 2 graphic, 6 vertical, 7 left and 8
    // right text; 3 to 5 and every number above 8 are other.
    static OCRZoneType typeForServiceNumber(quint32 number);
    static QString typeName(OCRZoneType type);

    // The zones of a zone-analysis reply (a list of maps with "Type", "Rect" and "Cells"), in
    // reply order. An entry with a key missing or of the wrong type, or a "Rect" of fewer than
    // four numbers, is left out; a cell that is no rectangle text is left out of its zone.
    // Any thread.
    static QList<OCRZone> zonesFromReply(const QVariant &reply);
    // A rectangle in the platform's text form, "{{x, y}, {width, height}}"; none otherwise.
    static std::optional<QRectF> rectFromString(const QString &text);
};

// The answer of a rotation and skew detection: both absent until a detection answered, and
// each absent when the reply lacks it or gives a value of the wrong kind.
struct OCRRotationAndSkew
{
    std::optional<double> skew;
    std::optional<quint32> rotation;

    // "skew" a number; "rotation" a whole number from 0 to 4294967295. Any thread.
    static OCRRotationAndSkew fromReply(const QVariantMap &reply);
};
