/*
 * Turns a dragged library cell into mime data and back. The position travels as a versioned CBOR
 * map under a type chosen by category, the token separately under the marker type. decode() yields
 * a payload only if token, version, category and integer fields all check out.
 */
#include "model/library/LibraryDragCodec.h"

#include "model/commands/InsertionRouter.h"
#include "model/library/LibraryPanelModel.h"

#include <QCborMap>
#include <QCborValue>
#include <QMimeData>

namespace {

// Writer and reader share these names, so they are part of the format: data written under another
// name is refused.
const QString kVersionKey = QStringLiteral("version");
const QString kCategory = QStringLiteral("category");
const QString kRow = QStringLiteral("row");
const QString kColumn = QStringLiteral("column");
const QString kFamily = QStringLiteral("family");

} // namespace

// Several categories may share the default type, so the type alone does not identify one; that is
// why the map carries the category too.
QString LibraryDragCodec::typeFor(int category)
{
    switch (category) {
    case LibraryPanelModel::items:
        return InsertionRouter::libraryType;
    case LibraryPanelModel::stamps:
        return InsertionRouter::stampType;
    default:
        return InsertionRouter::bezierType;
    }
}

std::unique_ptr<QMimeData> LibraryDragCodec::mimeData(const Payload &payload)
{
    QCborMap map;
    map.insert(kVersionKey, kVersion);
    map.insert(kCategory, payload.category);
    map.insert(kRow, payload.row);
    map.insert(kColumn, payload.column);
    map.insert(kFamily, payload.family);
    auto data = std::make_unique<QMimeData>();
    data->setData(typeFor(payload.category), QCborValue(map).toCbor());
    data->setData(markerType, payload.token);
    return data;
}

std::optional<LibraryDragCodec::Payload> LibraryDragCodec::decode(const QMimeData &data)
{
    const QByteArray token = data.data(markerType);
    if (token.isEmpty())
        return std::nullopt;
    for (int category = 0; category < LibraryPanelModel::kCategoryCount; ++category) {
        const QString type = typeFor(category);
        if (!data.hasFormat(type))
            continue;
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(data.data(type), &error);
        // The first type present decides: damaged data ends the search instead of trying the next
        // category.
        if (error.error != QCborError::NoError || !value.isMap())
            return std::nullopt;
        const QCborMap map = value.toMap();
        const QCborValue stored = map.value(kCategory);
        // The stored category must lead back to the type it was found under. The range check is
        // still needed, because typeFor() answers unknown numbers with its default type. A missing
        // version reads as -1.
        if (map.value(kVersionKey).toInteger(-1) != kVersion || !stored.isInteger()
            || typeFor(int(stored.toInteger())) != type || stored.toInteger() < 0
            || stored.toInteger() >= LibraryPanelModel::kCategoryCount)
            return std::nullopt;
        // toInteger() would turn a missing or mistyped value into 0, which looks like a real row
        // or column, so the type is checked first.
        for (const QString &key : {kRow, kColumn, kFamily})
            if (!map.value(key).isInteger())
                return std::nullopt;
        return Payload{token, int(stored.toInteger()), qsizetype(map.value(kRow).toInteger()),
                       int(map.value(kColumn).toInteger()), int(map.value(kFamily).toInteger())};
    }
    return std::nullopt;
}
