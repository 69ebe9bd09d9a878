/*
 * Converts between libplist's node trees and Qt values, in both directions. Reading parses the
 * bytes into a tree and walks it with toVariant; writing builds a tree with toNode and prints it
 * as XML. Both walks recurse through array and dictionary helpers that pass the depth on, and a
 * failure at any level fails the whole conversion. The root node is owned here and freed once the
 * result has been copied out.
 */
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <plist/plist.h>

using namespace Qt::StringLiterals;

namespace {

// Deeper nesting than this comes only from a hostile or broken list.
constexpr int maximumDepth = 32;

using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// Takes over a string that libplist allocated: it is copied, then freed, so the caller must not
// use the pointer again.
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
        // The item still belongs to the array and must not be freed here.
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
    // Frees the iterator on both ways out of the loop, the end of the dictionary and a failed
    // element.
    std::unique_ptr<void, decltype(&std::free)> iteratorHold(iterator, &std::free);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        // A null key marks the end of the dictionary.
        if (!key)
            return map;
        // The key is allocated for the caller, so it is taken before the value is converted; a
        // failure there then leaks nothing. The value remains the dictionary's.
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
    // Widened to 64 bits before multiplying, as 32 bits would overflow after about 25 days. With 1
    // second and 500000 microseconds this adds 1500 ms.
    return epoch.addMSecs(qint64(seconds) * 1000 + microseconds / 1000);
}

std::optional<QVariant> toVariant(plist_t node, int depth)
{
    // The root has depth 0, so values up to 32 levels below it are read and one at level 33 fails
    // the whole list.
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
        // Copies the bytes, so libplist's buffer can be freed right after.
        QByteArray data(bytes, qsizetype(length));
        std::free(bytes);
        return data;
    }
    // A node of another kind becomes an invalid QVariant and the rest is still read. toNode
    // refuses such a value, so a result holding one cannot be written back.
    default:
        return QVariant();
    }
}

plist_t toNode(const QVariant &value, int depth);

plist_t arrayNode(const QVariantList &list, int depth)
{
    plist_t array = plist_new_array();
    for (const QVariant &element : list) {
        plist_t node = toNode(element, depth + 1);
        if (!node) {
            // Freeing the array also frees the elements already appended, which it owns.
            plist_free(array);
            return nullptr;
        }
        // The array takes ownership of the node, so it is not freed separately.
        plist_array_append_item(array, node);
    }
    return array;
}

plist_t dictionaryNode(const QVariantMap &map, int depth)
{
    plist_t dictionary = plist_new_dict();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        plist_t node = toNode(it.value(), depth + 1);
        if (!node) {
            plist_free(dictionary);
            return nullptr;
        }
        // The dictionary owns the node from here on and copies the key, whose UTF-8 bytes last
        // only for this statement.
        plist_dict_set_item(dictionary, it.key().toUtf8().constData(), node);
    }
    return dictionary;
}

plist_t dateNode(const QDateTime &date)
{
    const qint64 milliseconds = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(date);
    // Clamped so that the cast to 32 bits below cannot wrap a far-off date round. 1500 ms gives 1
    // second here, and the remaining 500 ms become 500000 microseconds.
    const qint64 seconds = std::clamp<qint64>(milliseconds / 1000, INT32_MIN, INT32_MAX);
    return plist_new_date(int32_t(seconds), int32_t((milliseconds - seconds * 1000) * 1000));
}

plist_t toNode(const QVariant &value, int depth)
{
    if (depth > maximumDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        // A QStringList becomes a list of variants here, so both list types share one path.
        return arrayNode(value.toList(), depth);
    case QMetaType::QVariantMap:
        return dictionaryNode(value.toMap(), depth);
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    // An unsupported type, an invalid QVariant included, gives null, and the callers above then
    // drop the whole tree.
    default:
        return nullptr;
    }
}

} // namespace

QByteArray PropertyList::xmlData(const QVariant &value)
{
    plist_t root = toNode(value, 0);
    if (!root)
        return {};
    const PlistHandle hold(root, &plist_free);
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // Copied before the XML buffer goes back to libplist, which has its own function for freeing
    // it.
    const QByteArray bytes(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return bytes;
}

std::optional<QVariant> PropertyList::read(const QByteArray &bytes)
{
    // libplist takes a 32-bit length; a larger size would be cut short by the cast below.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    const PlistHandle hold(root, &plist_free);
    return toVariant(root, 0);
}
