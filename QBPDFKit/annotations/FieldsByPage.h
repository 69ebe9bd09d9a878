#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QHash>
#include <QList>

#include <memory>
#include <mutex>

namespace qbpdf {

// The form's fields by the page their /P names, so that reading a page's annotations looks up
// its own fields instead of walking every field of the form: reading all pages of a large form
// stays linear. The index is made from one fields array and made again when another array, or
// the same one with another length, is asked about; the answers are checked against each
// field's /P, so a field moved since only drops out. One index for the process, shared by the
// reading threads.
class FieldsByPage
{
public:
    // The fields of `fields` whose /P is `page`, in array order.
    static QList<std::shared_ptr<QBPDFObjectDictionary>> fieldsOnPage(const std::shared_ptr<QBPDFObjectArray> &fields,
                                                                      const std::shared_ptr<QBPDFObjectDictionary> &page);

private:
    using Key = std::pair<quint32, quint32>;
    struct Index
    {
        std::weak_ptr<QBPDFObjectArray> fields;
        qsizetype count = -1;
        // Places in the array, by the object number and generation of the page /P points to;
        // fields whose /P is a page without a number by that page's address. Places, not the
        // fields, so that the index keeps no document's objects alive.
        QHash<Key, QList<qsizetype>> byNumber;
        QHash<const void *, QList<qsizetype>> byAddress;
    };

    static FieldsByPage &shared();
    static Index indexOf(const std::shared_ptr<QBPDFObjectArray> &fields);

    std::mutex m_mutex;
    Index m_index;
};

} // namespace qbpdf
