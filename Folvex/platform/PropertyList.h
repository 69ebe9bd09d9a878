#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

// Property lists in XML or binary form, read into Qt values: arrays as QVariantList,
// dictionaries as QVariantMap, dates as QDateTime, integers as qint64, data as QByteArray.
class PropertyList
{
public:
    // nullopt when the bytes are no property list or nest deeper than a property list of ours
    // ever does. Any thread.
    static std::optional<QVariant> read(const QByteArray &bytes);
    // The XML form of `value` (lists, maps, text, numbers, booleans, dates, data); empty when it
    // holds something else. Any thread.
    static QByteArray xmlData(const QVariant &value);
};
