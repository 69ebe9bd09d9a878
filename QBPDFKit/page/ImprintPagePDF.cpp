/*
 * Builds a complete one-page PDF in memory from a form: its resources become the page's resources,
 * its stored bytes the page's content and its bounding box the media box. dataForForm() first
 * copies all the form refers to, numbering the copies from 1, then appends five objects of its own
 * and passes the list to serialised(). That function relies on list position and object number
 * agreeing, so the steps cannot be reordered freely.
 */
#include "page/ImprintPagePDF.h"

#include "page/PageHost.h"
#include "page/SubtreeCopier.h"

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>

using namespace Qt::StringLiterals;

namespace {

// Keys of the form that belong to the form or to the storage, not to the page's content stream.
const QStringList kFormOnlyKeys{u"Type"_s,
                                u"Subtype"_s,
                                u"FolvexResourceRefs"_s,
                                u"FolvexLocation"_s,
                                u"FolvexDictionary"_s,
                                u"FolvexKeyedDictionary"_s,
                                u"Resources"_s,
                                u"BBox"_s,
                                u"FormType"_s};

// The table below gives entry i to object i + 1 and writes no numbers, so the objects must come
// sorted, starting at 1 and without gaps.
QByteArray serialised(const QList<QBPDFObjectPtr> &objects, quint32 catalogNumber)
{
    QByteArray data = "%PDF-1.3\n";
    QList<qsizetype> offsets;
    for (const QBPDFObjectPtr &object : objects) {
        // The offset is taken before the object is appended: the first one starts at 9, right
        // after the header line.
        offsets.append(data.size());
        object->appendIndirectObject(data);
    }
    const qsizetype xrefOffset = data.size();
    data += "xref\n1 " + QByteArray::number(objects.size()) + '\n';
    // Entries have a fixed width of 20 bytes, as readers compute their positions: offset 9 becomes
    // "0000000009 00000 n " and a line feed.
    for (const qsizetype offset : std::as_const(offsets))
        data += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // Size is one more than the highest object number: nine objects give 10.
    const auto trailer = QBPDFMakeDictionary({{u"Size"_s, QBPDFMakeInteger(objects.size() + 1)},
                                              {u"Root"_s, QBPDFMakeReferenceWithID(nullptr, catalogNumber, 0)}});
    data += "trailer\n" + trailer->directObject() + "\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return data;
}

}

namespace qbpdf {

QByteArray ImprintPagePDF::dataForForm(const std::shared_ptr<QBPDFObjectStream> &form)
{
    const auto document = PageHost::installed().emptyDocument();
    const auto holder = PageHost::installed().holder(document);
    QList<QBPDFObjectPtr> objects;
    quint32 counter = 0;
    // The counter is raised before it is read, so the first copy gets number 1, and it is shared
    // with the objects added below. The copies are kept in a list instead of being stored in the
    // holder.
    SubtreeCopier copier(holder, [&counter] { return ++counter; },
                         [&objects](const QBPDFObjectPtr &object) { objects.append(object); });

    const QBPDFObjectPtr resourcesEntry = form->dictionary()->object(u"Resources"_s);
    // A form without a resources dictionary still gets an empty one, so the page's reference to it
    // always has a target.
    const QBPDFObjectPtr resources = resourcesEntry && resourcesEntry->asDictionary()
        ? copier.copyDirect(resourcesEntry)
        : QBPDFMakeDictionary({});
    QBPDFDictionaryMap contentEntries = form->dictionaryValue();
    for (const QString &key : kFormOnlyKeys)
        contentEntries.remove(key);
    // Length is set again below from the bytes really written. What remains, such as the filter
    // and its parameters, still describes those bytes.
    contentEntries.remove(u"Length"_s);
    for (auto entry = contentEntries.begin(); entry != contentEntries.end(); ++entry)
        entry.value() = copier.copy(entry.value());
    // This is the last copy, and it may take numbers too, so it has to come before the sort and
    // before the fixed numbers are drawn.
    const QBPDFObjectPtr mediaBox = copier.copy(form->dictionary()->object(u"BBox"_s));
    // Objects in number order: the resources and the drawing come after what they reach.
    std::sort(objects.begin(), objects.end(),
              [](const QBPDFObjectPtr &a, const QBPDFObjectPtr &b) { return a->objectNumber() < b->objectNumber(); });

    // Numbers are drawn in the order in which the objects are appended, which keeps the list
    // sorted. After four copies, the resources get 5, the content 6, the page 7, the page tree 8
    // and the catalog 9. All are known beforehand because page and page tree refer to each other.
    const quint32 resourcesNumber = ++counter;
    const quint32 contentNumber = ++counter;
    const quint32 pageNumber = ++counter;
    const quint32 pagesNumber = ++counter;
    const quint32 catalogNumber = ++counter;
    const auto reference = [&holder](quint32 number) { return QBPDFMakeReferenceWithID(holder, number, 0); };
    objects.append(resources->copyWithDocument(holder, resourcesNumber, 0));
    const QByteArray bytes = form->storedBytes();
    contentEntries.insert(u"Length"_s, QBPDFMakeInteger(bytes.size()));
    objects.append(QBPDFMakeStreamWithID(contentEntries, bytes, {0, quint64(bytes.size())}, holder, contentNumber, 0));
    QBPDFDictionaryMap page{{u"Type"_s, QBPDFMakeName(u"Page"_s)},
                            {u"Resources"_s, reference(resourcesNumber)},
                            {u"Contents"_s, reference(contentNumber)},
                            {u"Parent"_s, reference(pagesNumber)}};
    // Without a bounding box the page is written without a media box, not with a null entry.
    if (mediaBox)
        page.insert(u"MediaBox"_s, mediaBox);
    objects.append(QBPDFMakeDictionaryWithID(page, holder, pageNumber, 0));
    objects.append(QBPDFMakeDictionaryWithID({{u"Type"_s, QBPDFMakeName(u"Pages"_s)},
                                              {u"Kids"_s, QBPDFMakeArray({reference(pageNumber)})},
                                              {u"Count"_s, QBPDFMakeInteger(1)}},
                                             holder, pagesNumber, 0));
    // A Version in the catalog takes precedence over an older one in the header line, so readers
    // treat the file as PDF 1.4.
    objects.append(QBPDFMakeDictionaryWithID({{u"Type"_s, QBPDFMakeName(u"Catalog"_s)},
                                              {u"Version"_s, QBPDFMakeName(u"1.4"_s)},
                                              {u"Pages"_s, reference(pagesNumber)}},
                                             holder, catalogNumber, 0));
    return serialised(objects, catalogNumber);
}

} // namespace qbpdf
