/*
 * Flattens a nested map of Qt values into a keyed archive's object table and serialises it as a
 * binary property list. ArchiveTable::add() appends a node chosen by the value's type and returns
 * its index, which the enclosing container stores as a UID; containers call add() for their
 * elements, so the table fills depth first. dataWithRootDictionary() adds the map, points "$top"
 * at its index and only then takes the finished table into the property list.
 */
#include "codecs/KeyedArchiveWriter.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <memory>
#include <plist/plist.h>
#include <utility>

namespace {

using PlistHandle = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// The keyed archiver's format version.
constexpr uint64_t kArchiveVersion = 100000;

// Builds the "$objects" table: index 0 is the null object, every value archived takes the
// next index, and each class description is written once.
class ArchiveTable
{
public:
    ArchiveTable() : m_objects(plist_new_array()) { plist_array_append_item(m_objects, plist_new_string("$null")); }

    ~ArchiveTable()
    {
        if (m_objects)
            plist_free(m_objects);
    }
    ArchiveTable(const ArchiveTable &) = delete;
    ArchiveTable &operator=(const ArchiveTable &) = delete;

    // Hands the array to the caller and leaves null behind, so the destructor frees nothing. No
    // value can be added afterwards.
    plist_t take() { return std::exchange(m_objects, nullptr); }

    // Equal values are not merged: a string that occurs twice gets two entries.
    uint64_t add(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::QString:
            return append(plist_new_string(value.toString().toUtf8().constData()));
        case QMetaType::Bool:
            return append(plist_new_bool(value.toBool()));
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // A negative number is stored as its two's complement bits, -1 as the largest
            // uint64_t; KeyedArchiveReader casts back to qint64.
            return append(plist_new_uint(uint64_t(value.toLongLong())));
        case QMetaType::Double:
        case QMetaType::Float:
            return append(plist_new_real(value.toDouble()));
        case QMetaType::QByteArray: {
            const QByteArray data = value.toByteArray();
            return append(plist_new_data(data.constData(), uint64_t(data.size())));
        }
        case QMetaType::QDateTime:
            return addDate(value.toDateTime());
        case QMetaType::QVariantList:
            return addArray(value.toList());
        case QMetaType::QVariantMap:
            return addDictionary(value.toMap());
        default:
            // Index 0 is the null object, so an unsupported value needs no entry of its own.
            return 0;
        }
    }

private:
    uint64_t append(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        return plist_array_get_size(m_objects) - 1;
    }

    // A container takes its index before its elements, as the archiver numbers them.
    uint64_t reserve() { return append(plist_new_bool(false)); }

    // Puts the finished node in place of the placeholder from reserve(); the index handed out
    // earlier stays right.
    void fill(uint64_t index, plist_t node) { plist_array_set_item(m_objects, node, uint32_t(index)); }

    plist_t uidArray(const QVariantList &values)
    {
        plist_t array = plist_new_array();
        for (const QVariant &element : values)
            plist_array_append_item(array, plist_new_uid(add(element)));
        return array;
    }

    // In a fresh table the list "a", "b" takes index 1, its strings 2 and 3, and the NSArray
    // description 4. The node then refers to 2 and 3 under NS.objects and to 4 under "$class".
    uint64_t addArray(const QVariantList &list)
    {
        const uint64_t index = reserve();
        plist_t node = plist_new_dict();
        plist_dict_set_item(node, "NS.objects", uidArray(list));
        plist_dict_set_item(node, "$class", plist_new_uid(classIndex("NSArray")));
        fill(index, node);
        return index;
    }

    uint64_t addDictionary(const QVariantMap &map)
    {
        const uint64_t index = reserve();
        QVariantList keys;
        for (const QString &key : map.keys())
            keys.append(key);
        plist_t node = plist_new_dict();
        plist_dict_set_item(node, "NS.keys", uidArray(keys));
        // QMap gives keys() and values() in the same key order, which is what pairs the two arrays
        // by position.
        plist_dict_set_item(node, "NS.objects", uidArray(map.values()));
        plist_dict_set_item(node, "$class", plist_new_uid(classIndex("NSDictionary")));
        fill(index, node);
        return index;
    }

    // Needs no reserved index, having no elements. The first date in an archive therefore stands
    // right after its class description. 1500 ms past the epoch is written as 1.5.
    uint64_t addDate(const QDateTime &date)
    {
        const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        plist_t node = plist_new_dict();
        plist_dict_set_item(node, "NS.time", plist_new_real(double(epoch.msecsTo(date)) / 1000));
        plist_dict_set_item(node, "$class", plist_new_uid(classIndex("NSDate")));
        return append(node);
    }

    // Returns the index of the class description, writing it on first use. The QByteArray key
    // compares names by content, not by pointer.
    uint64_t classIndex(const char *name)
    {
        if (const auto found = m_classes.constFind(name); found != m_classes.cend())
            return found.value();
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(name));
        plist_array_append_item(classes, plist_new_string("NSObject"));
        plist_t node = plist_new_dict();
        plist_dict_set_item(node, "$classname", plist_new_string(name));
        plist_dict_set_item(node, "$classes", classes);
        const uint64_t index = append(node);
        m_classes.insert(name, index);
        return index;
    }

    plist_t m_objects;
    QHash<QByteArray, uint64_t> m_classes;
};

} // namespace

namespace qbpdf {

QByteArray KeyedArchiveWriter::dataWithRootDictionary(const QVariantMap &dictionary)
{
    ArchiveTable table;
    const uint64_t rootIndex = table.add(dictionary);
    // Owns every node set into it, `top` and the object table included, so this one handle frees
    // them all.
    const PlistHandle root(plist_new_dict(), &plist_free);
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootIndex));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root.get(), "$version", plist_new_uint(kArchiveVersion));
    plist_dict_set_item(root.get(), "$top", top);
    // take() is needed because the root now owns the array; otherwise the table's destructor would
    // free it a second time.
    plist_dict_set_item(root.get(), "$objects", table.take());
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    // Copies the bytes, so that libplist's buffer can be released before returning.
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return data;
}

} // namespace qbpdf
