/*
 * Parses a property list with libplist and rebuilds the root dictionary of the keyed archive in it
 * as nested Qt values. ArchiveGraph::value() follows a UID to its entry in "$objects", and
 * object() tells from the NS.* keys what the entry is, recursing through array() and dictionary().
 * An empty optional means damage and fails the whole read, whereas an invalid QVariant is a sound
 * value with nothing to show, which containers skip. dictionaryFromData() owns the parsed tree
 * during the walk; the graph only borrows nodes from it.
 */
#include "codecs/KeyedArchiveReader.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

using namespace Qt::StringLiterals;

namespace {

// Archives of page-object properties nest a few levels; deeper ones are damage.
constexpr int kMaximumDepth = 32;

using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// The byte sequence every typed-stream archive begins with.
constexpr QByteArrayView kTypedStreamSignature("\x04\x0bstreamtyped");

// libplist hands out an allocated copy of the text, which is freed once the QString has its own.
QString stringOf(plist_t node)
{
    char *text = nullptr;
    plist_get_string_val(node, &text);
    const QString string = QString::fromUtf8(text);
    std::free(text);
    return string;
}

// Property-list dates count seconds from the first moment of 2001 in UTC.
QDateTime dateFromReferenceSeconds(double seconds)
{
    // Fractions below a millisecond are cut off: 86400.5 becomes 86400500 ms, half a second into 2
    // January 2001.
    const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch.addMSecs(qint64(seconds * 1000));
}

QByteArray dataOf(plist_t node)
{
    char *bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &bytes, &length);
    // The array copies the bytes, so the buffer from libplist can be freed right after.
    QByteArray data(bytes, qsizetype(length));
    std::free(bytes);
    return data;
}

// Accepts an integer node too, for a number of whole seconds stored without a fraction. The cast
// through qint64 reads the unsigned value as signed, so all bits set means -1.
double realOf(plist_t node)
{
    if (plist_get_node_type(node) == PLIST_UINT) {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return double(qint64(value));
    }
    double value = 0;
    plist_get_real_val(node, &value);
    return value;
}

// The object graph of one archive: "$objects" entries refer to each other by UID.
class ArchiveGraph
{
public:
    // Borrows the array: the caller keeps the property list alive while the graph is in use.
    explicit ArchiveGraph(plist_t objects) : m_objects(objects) { }

    // The value a UID (or an inline scalar) stands for; an invalid QVariant for the null
    // object and unknown classes; none for damage.
    std::optional<QVariant> value(plist_t node, int depth)
    {
        // The root starts at depth 0 and each container or wrapper adds one, so a node at depth 32
        // is still read and one at 33 is damage. The null check lets callers pass on a failed
        // lookup unchecked.
        if (!node || depth > kMaximumDepth)
            return std::nullopt;
        if (plist_get_node_type(node) != PLIST_UID)
            return scalar(node);
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        // Passing the range check also means the UID fits the uint32_t it is cast to below.
        if (uid >= plist_array_get_size(m_objects) || m_inProgress.contains(uid))
            return std::nullopt;
        m_inProgress.insert(uid);
        std::optional<QVariant> result = object(plist_array_get_item(m_objects, uint32_t(uid)), depth);
        // Taken out again once decoded, so two siblings may share one object and each gets its
        // value; only an object that contains itself is refused. No return may come between the
        // insert and this line.
        m_inProgress.remove(uid);
        return result;
    }

private:
    static std::optional<QVariant> scalar(plist_t node)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            const QString text = stringOf(node);
            // The null object is recognised by its text, not by standing at index 0.
            return text == u"$null" ? QVariant() : QVariant(text);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return QVariant(qint64(value));
        }
        case PLIST_REAL:
            return QVariant(realOf(node));
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return QVariant(value != 0);
        }
        case PLIST_DATA:
            return QVariant(dataOf(node));
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            return QVariant(dateFromReferenceSeconds(seconds + microseconds / 1e6));
        }
        default:
            return QVariant();
        }
    }

    // Goes by the keys present and does not look at "$class". The order matters: a dictionary has
    // NS.objects as well as NS.keys, so the pair is tested before NS.objects alone. Whatever holds
    // only NS.objects, a set as well as an array, reads as a list.
    std::optional<QVariant> object(plist_t node, int depth)
    {
        if (!node)
            return std::nullopt;
        if (plist_get_node_type(node) != PLIST_DICT)
            return scalar(node);
        plist_t keys = plist_dict_get_item(node, "NS.keys");
        plist_t objects = plist_dict_get_item(node, "NS.objects");
        if (keys && objects)
            return dictionary(keys, objects, depth);
        if (objects)
            return array(objects, depth);
        // The content may be inline or behind a UID; value() handles both, and the added depth
        // keeps chains of wrappers bounded.
        if (plist_t string = plist_dict_get_item(node, "NS.string"))
            return value(string, depth + 1);
        if (plist_t bytes = plist_dict_get_item(node, "NS.bytes"))
            return value(bytes, depth + 1);
        if (plist_t data = plist_dict_get_item(node, "NS.data"))
            return value(data, depth + 1);
        if (plist_t time = plist_dict_get_item(node, "NS.time"))
            return QVariant(dateFromReferenceSeconds(realOf(time)));
        // An entry with none of these keys counts as an unknown class, not as damage, so the rest
        // of the archive still loads.
        return QVariant();
    }

    std::optional<QVariant> array(plist_t objects, int depth)
    {
        if (plist_get_node_type(objects) != PLIST_ARRAY)
            return std::nullopt;
        QVariantList list;
        const uint32_t count = plist_array_get_size(objects);
        for (uint32_t index = 0; index < count; ++index) {
            const std::optional<QVariant> element = value(plist_array_get_item(objects, index), depth + 1);
            // One damaged element fails the whole list, while a null one is only skipped, so later
            // elements move up: A, null, B gives a list of two.
            if (!element)
                return std::nullopt;
            if (element->isValid())
                list.append(*element);
        }
        return list;
    }

    std::optional<QVariant> dictionary(plist_t keys, plist_t objects, int depth)
    {
        // Keys and values pair up by position, so arrays of different lengths cannot be matched.
        if (plist_get_node_type(keys) != PLIST_ARRAY || plist_get_node_type(objects) != PLIST_ARRAY
            || plist_array_get_size(keys) != plist_array_get_size(objects))
            return std::nullopt;
        QVariantMap map;
        const uint32_t count = plist_array_get_size(keys);
        for (uint32_t index = 0; index < count; ++index) {
            const std::optional<QVariant> key = value(plist_array_get_item(keys, index), depth + 1);
            const std::optional<QVariant> element = value(plist_array_get_item(objects, index), depth + 1);
            // A null key fails here as well, since an invalid QVariant has no string type. Of
            // equal keys, the last with a valid value wins.
            if (!key || !element || key->typeId() != QMetaType::QString)
                return std::nullopt;
            if (element->isValid())
                map.insert(key->toString(), *element);
        }
        return map;
    }

    plist_t m_objects;
    // UIDs being decoded on the current path: meeting one again is a cycle.
    QSet<uint64_t> m_inProgress;
};

// The root entry of "$top": "root" as the archiver writes it, else the only entry.
plist_t topRoot(plist_t top)
{
    if (!top || plist_get_node_type(top) != PLIST_DICT)
        return nullptr;
    if (plist_t root = plist_dict_get_item(top, "root"))
        return root;
    // Without a "root" entry, the choice is clear only when there is exactly one.
    if (plist_dict_get_size(top) != 1)
        return nullptr;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(top, &iterator);
    const std::unique_ptr<void, decltype(&std::free)> iteratorHold(iterator, &std::free);
    char *key = nullptr;
    plist_t value = nullptr;
    // The key comes back as a copy to free, while the value still belongs to the dictionary and
    // must not be freed.
    plist_dict_next_item(top, iterator, &key, &value);
    std::free(key);
    return value;
}

} // namespace

namespace qbpdf {

bool KeyedArchiveReader::isTypedStream(const QByteArray &bytes)
{
    return QByteArrayView(bytes).startsWith(kTypedStreamSignature);
}

std::optional<QVariantMap> KeyedArchiveReader::dictionaryFromData(const QByteArray &bytes)
{
    // libplist takes the length as a uint32_t, so larger input is refused before the cast could
    // shorten it.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    // Frees the whole tree on every return below. The nodes taken from it are borrowed, and the Qt
    // values hold copies, so the result outlives it.
    const PlistHandle hold(root, &plist_free);
    if (plist_get_node_type(root) != PLIST_DICT)
        return std::nullopt;
    plist_t objects = plist_dict_get_item(root, "$objects");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY)
        return std::nullopt;
    ArchiveGraph graph(objects);
    // A missing "$top" needs no check of its own: topRoot() turns null into null, and value()
    // turns that into no result.
    const std::optional<QVariant> value = graph.value(topRoot(plist_dict_get_item(root, "$top")), 0);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

} // namespace qbpdf
