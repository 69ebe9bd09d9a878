#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <memory>
#include <plist/plist.h>

using namespace Qt::StringLiterals;

namespace {

// Deeper nesting than this comes only from a hostile or broken list.
constexpr int maximumDepth = 32;

using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

QString takeString(char *text)
{
    const QString string = QString::fromUtf8(text);
    std::free(text);
    return string;
}

std::optional<QVariant> toVariant(plist_t node, int depth);

std::optional<QVariant> arrayValue(plist_t node, int depth)
{
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t index = 0; index < count; ++index) {
        std::optional<QVariant> element = toVariant(plist_array_get_item(node, index), depth + 1);
        if (!element)
            return std::nullopt;
        list.append(*element);
    }
    return list;
}

std::optional<QVariant> dictionaryValue(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    std::unique_ptr<void, decltype(&std::free)> iteratorHold(iterator, &std::free);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        if (!key)
            return map;
        const QString name = takeString(key);
        std::optional<QVariant> element = toVariant(value, depth + 1);
        if (!element)
            return std::nullopt;
        map.insert(name, *element);
    }
}

QDateTime dateValue(plist_t node)
{
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // Property-list dates count from the first moment of 2001 in UTC.
    const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch.addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
}

std::optional<QVariant> toVariant(plist_t node, int depth)
{
    if (!node || depth > maximumDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_ARRAY:
        return arrayValue(node, depth);
    case PLIST_DICT:
        return dictionaryValue(node, depth);
    case PLIST_STRING: {
        char *text = nullptr;
        plist_get_string_val(node, &text);
        return takeString(text);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_DATE:
        return dateValue(node);
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        QByteArray data(bytes, qsizetype(length));
        std::free(bytes);
        return data;
    }
    default:
        return QVariant();
    }
}

} // namespace

std::optional<QVariant> PropertyList::read(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    const PlistHandle hold(root, &plist_free);
    return toVariant(root, 0);
}
