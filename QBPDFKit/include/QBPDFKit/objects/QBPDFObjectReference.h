#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObject.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/support/OpaqueMember.h>
#include <QBPDFKit/objects/QBPDFWeakWrapper.h>

namespace qbpdf {
class ObjectStore;
}

// An indirect reference N G R (type code 8). One class plays three roles:
// - store entry: the document's store keeps one reference per registered number; the
//   cross-reference reader registers placeholders that know where the object's text lies
//   (source bytes and offset) and parse it on first resolution;
// - read from bytes: N G R text of the same length as a store entry's shares that entry;
// - made in memory, pointing at an object or at a number.
// A resolved reference holds its target weakly: the store owns indirect objects.
//
// Resolution is serialised per reference and per store entry with compact object locks;
// the store's lock is taken only around look-ups and registration (object lock first, then
// store lock), never while parsing.
class QBPDFKIT_EXPORT QBPDFObjectReference : public QBPDFObject
{
public:
    static const char *staticClassName() { return "QBPDFObjectReference"; }
    // Use the factories below or QBPDFMakeReference...; objects live in std::shared_ptr.
    QBPDFObjectReference(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber, quint32 generation);

    // A placeholder for the object whose body starts at `offset` in `data` (after "obj" and
    // its white space, or the object's start inside an object stream). Not registered.
    static std::shared_ptr<QBPDFObjectReference> referenceAtOffset(quint64 offset, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                   quint32 objectNumber, quint32 generation,
                                                                   const QBPDFSharedBytes &data);
    // Reads N G R at the start of `text`: the store's entry when its raw length fits, else a
    // new reference. Throws FolvexParseFailure "Object reference has incorrect format".
    static std::shared_ptr<QBPDFObjectReference> referenceWithPtr(QByteArrayView text,
                                                                  const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);
    // The same for N G R text of `length` bytes whose numbers were read already.
    static std::shared_ptr<QBPDFObjectReference> referenceWithNumbers(quint32 objectNumber, quint32 generation, quint64 length,
                                                                      const std::shared_ptr<qbpdf::IndirectObjectHolder> &document);
    // A reference to `object` (to its target when it is a reference).
    static std::shared_ptr<QBPDFObjectReference> referenceWithObject(const QBPDFObjectPtr &object);

    // The target, parsed on first use and registered in the store. Nothing when the number
    // is unknown or the target cannot be parsed; the reference itself while it is being
    // resolved further up this thread, and after its own target failed to parse.
    QBPDFObjectPtr resolvedObject() const override;
    // resolvedObject() for a reference known to be its store's entry (just handed out by the
    // store, which nobody changes meanwhile): the entry is not looked up again, so that threads
    // parsing many entries at once do not queue for the store's lock. With `waiting`, a
    // dictionary or array of plain text kept in an object stream waits to be parsed until first
    // read (holding the handle of the stream's text until then) instead of being parsed now.
    QBPDFObjectPtr resolvedEntryTarget(bool waiting = false) const;
    // Where the text of an object not parsed yet lies: its body's offset in `data` and the
    // object flags of its entry.
    struct TargetText
    {
        QBPDFSharedBytes data;
        quint64 offset = 0;
        quint8 flags = 0;
    };
    // Entries to glance at, as QBPDFObjectDictionary::glanceAtEntries() does, in the look over a
    // waiting dictionary's text that finds where it ends; `glanced` tells whether that look took
    // place (else the glances are left as they are).
    struct TargetGlance
    {
        std::span<const QString> keys;
        std::span<std::optional<QBPDFObjectDictionary::EntryGlance>> glances;
        bool glanced = false;
    };
    // The object of that text parsed and bound to its number and generation, as a placeholder
    // parses its target, but neither registered nor logged: throws NamedException when the
    // text does not parse. `waiting` as for resolvedEntryTarget(); `element` parses it as a
    // container's element; `glance`, for a dictionary that waits, glances at its entries.
    static QBPDFObjectPtr parseTarget(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const TargetText &text,
                                      quint32 objectNumber, quint32 generation, bool waiting, bool element,
                                      TargetGlance *glance = nullptr);
    // Points the reference at `object` (registering a numbered target in its document).
    void setTarget(const QBPDFObjectPtr &object);

    QBPDFArrayList arrayValue() const override;
    QBPDFDictionaryMap dictionaryValue() const override;
    // Looked up in the target's dictionary (a stream's dictionary for a stream).
    QBPDFObjectPtr object(const QString &key) const override;
    using QBPDFObject::object;

    // The bytes the target is parsed from (the document's current bytes for file objects).
    QBPDFSharedBytes objectData() const;
    quint64 offset() const;

    QByteArray directObject() const override;
    void appendDirectObject(QByteArray &output) const override;
    // Both references resolve to the same instance (or both to nothing).
    bool isEqual(const QBPDFObjectPtr &other) const override;
    QBPDFObjectPtr copy() const override;

protected:
    const char *className() const override { return staticClassName(); }
    QString valueDescription() const override;

private:
    friend class qbpdf::ObjectStore;

    QBPDFObjectPtr linkTargetLocked() const;
    bool hasLinkLocked() const { return m_strongLink || !m_weakLink.isEmpty(); }
    bool hasLocationLocked() const { return m_offset != 0 && m_objectData; }
    void linkWeakly(const QBPDFObjectPtr &target) const;
    void forgetLocation() const;
    QBPDFSharedBytes objectDataLocked() const;
    // Parses the target at this reference's own location and registers it.
    QBPDFObjectPtr parseTargetLocked(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, bool waiting = false) const;
    // Whether this reference stands inside the very object it refers to.
    bool isInsideOwnTarget(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) const;

    // The engine's lock of this reference, in place.
    qbpdf::OpaqueMember<8, 4> m_lock;
    mutable QBPDFSharedBytes m_objectData;
    mutable quint64 m_offset = 0;
    mutable QBPDFWeakWrapper<QBPDFObjectProtocol> m_weakLink;
    mutable QBPDFObjectPtr m_strongLink;
};

// A reference to the object (see QBPDFObjectReference::referenceWithObject).
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectReference> QBPDFMakeReference(const QBPDFObjectPtr &object);
// A reference with that identity and no link; it resolves through the document's store.
QBPDFKIT_EXPORT std::shared_ptr<QBPDFObjectReference> QBPDFMakeReferenceWithID(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                               quint32 objectNumber, quint32 generation);
