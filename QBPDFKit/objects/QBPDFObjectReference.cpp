/*
 * Implements the PDF indirect reference, which holds an object number and generation and finds the
 * object itself on demand. A reference has a link to its target, a location (a buffer and an
 * offset) from which the target can be parsed, both for a moment, or neither. Resolving prefers
 * links, its own or that of the document's entry for the same number, and parses a location only
 * when no target is linked. A successful parse links the target, drops the location and registers
 * the object with the document. Link and location are guarded by m_lock: methods ending in
 * "Locked" expect the caller to hold it, as do linkWeakly and forgetLocation.
 */
#include <QBPDFKit/objects/QBPDFObjectReference.h>

#include "objects/IndirectObjectHolder.h"
#include "objects/ObjectLocker.h"
#include "objects/ObjectCipher.h"
#include "objects/ObjectStreamText.h"
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include "objects/Lexer.h"
#include "objects/WindowedObjectParse.h"
#include "objects/StorelessReferences.h"
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"
#include "support/LogScope.h"

QBPDFObjectReference::QBPDFObjectReference(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                           quint32 generation)
    : QBPDFObject(QBPDFObjectTypeReference, document, objectNumber, generation)
{
    // resolvedObject can hold this lock and the one of the store's entry at the same time, so each
    // instance has a lock of its own.
    m_lock.make<qbpdf::ObjectLock>();
}

// Makes a reference with a location and no link. Nothing is parsed here; m_objectData keeps the
// buffer alive until the target has been read from `offset`.
std::shared_ptr<QBPDFObjectReference> QBPDFObjectReference::referenceAtOffset(quint64 offset,
                                                                              const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                                              quint32 objectNumber, quint32 generation,
                                                                              const QBPDFSharedBytes &data)
{
    auto reference = std::make_shared<QBPDFObjectReference>(document, objectNumber, generation);
    reference->setDirect(false);
    reference->m_objectData = data;
    reference->m_offset = offset;
    return reference;
}

// Reads "number generation R" from the start of `text`. With "12 0 R" the position moves to 3,
// then to 5 where the R stands, and 6 is passed on as the length the reference takes up in the
// text.
std::shared_ptr<QBPDFObjectReference> QBPDFObjectReference::referenceWithPtr(QByteArrayView text,
                                                                             const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    qsizetype consumed = 0;
    const quint64 number = qbpdf::readUnsignedDecimal(text, &consumed);
    qsizetype position = qbpdf::skipWhitespace(text, consumed);
    // From here `consumed` counts from `position` and not from the start of `text`, which is why
    // the next step adds the two.
    const quint64 generation = qbpdf::readUnsignedDecimal(text.sliced(position), &consumed);
    position = qbpdf::skipWhitespace(text, position + consumed);
    // The size is tested first: text that ends after the generation, such as "12 0", throws and is
    // not indexed past its end.
    if (position >= text.size() || text[position] != 'R')
        throw qbpdf::FolvexParseFailure(QStringLiteral("Object reference has incorrect format"));
    // Numbers beyond 32 bits name no object of the store; they stay unresolvable.
    return referenceWithNumbers(quint32(std::min<quint64>(number, 0xFFFFFFFFu)), quint32(std::min<quint64>(generation, 0xFFFFFFFFu)),
                                quint64(position + 1), document);
}

// Prefers the store's own entry for these numbers, so that mentions of one object can share one
// reference and one link. An entry has a single raw length, so it is shared only when
// claimRawLength accepts this one; otherwise the mention gets a reference of its own.
std::shared_ptr<QBPDFObjectReference> QBPDFObjectReference::referenceWithNumbers(quint32 objectNumber, quint32 generation, quint64 length,
                                                                                 const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    if (document && !qbpdf::StorelessReferences::active())
        // An object nobody asked for stays unread: this reference finds it when resolved.
        if (auto entry = document->fullReferenceWithNumber(objectNumber, generation); entry && entry->claimRawLength(length))
            return entry;
    // Has neither link nor location: resolvedObject looks up the store's entry for these numbers,
    // and without a document it yields null.
    auto reference = std::make_shared<QBPDFObjectReference>(document, objectNumber, generation);
    reference->setDirect(false);
    reference->setRawLength(length);
    return reference;
}

// `object` must not be null. Given a reference, the new one links straight to that reference's
// target, so chains do not grow, but it keeps the numbers of the reference passed in.
std::shared_ptr<QBPDFObjectReference> QBPDFObjectReference::referenceWithObject(const QBPDFObjectPtr &object)
{
    // The holder is taken once: threads that register many objects at once all touch its counts.
    const std::shared_ptr<qbpdf::IndirectObjectHolder> holder = object->holder();
    auto reference = std::make_shared<QBPDFObjectReference>(holder, object->objectNumber(), object->generation());
    QBPDFObjectPtr target = object;
    // resolvedObject answers with a reference when the target failed to parse or is still being
    // resolved, so a result of reference type means that no real object was reached.
    if (object->objectType() == QBPDFObjectTypeReference) {
        target = object->resolvedObject();
        if (target && target->objectType() == QBPDFObjectTypeReference)
            qbpdf::logLine(QStringLiteral("Error: %1 is an unresolvable object").arg(target->description()));
    }
    // A numbered object under a holding document gets a weak link, so objects that refer to each
    // other, like a page and its parent, do not keep each other alive through their references. In
    // the other cases the reference itself has to keep the object.
    if (holder && holder->holdingDocument() && target && target->objectNumber() != 0)
        reference->m_weakLink = QBPDFWeakWrapper<QBPDFObjectProtocol>(target);
    else
        reference->m_strongLink = target;
    return reference;
}

// The strong link wins over the weak one. Null means that nothing is linked or that the weakly
// linked object is gone.
QBPDFObjectPtr QBPDFObjectReference::linkTargetLocked() const
{
    return m_strongLink ? m_strongLink : m_weakLink.object();
}

// Clears the strong link as well, since linkTargetLocked looks at it first and a leftover one
// would hide the new target.
void QBPDFObjectReference::linkWeakly(const QBPDFObjectPtr &target) const
{
    m_weakLink = QBPDFWeakWrapper<QBPDFObjectProtocol>(target);
    m_strongLink.reset();
}

// Called once a target is linked or the location is out of date. Letting go of the buffer allows
// the source bytes to be freed when nobody else shares them.
void QBPDFObjectReference::forgetLocation() const
{
    m_objectData.reset();
    m_offset = 0;
}

// Moves on to the store's current source buffer when that has been exchanged since this reference
// was made. m_offset stays as it is, so the new buffer must have the object at the same place.
// Text from an object stream is not part of the file and keeps its own buffer.
QBPDFSharedBytes QBPDFObjectReference::objectDataLocked() const
{
    if (!(flags() & qbpdf::ObjectFlagFromObjectStream))
        if (const std::shared_ptr<qbpdf::IndirectObjectHolder> store = holder())
            if (QBPDFSharedBytes current = store->sourceBytes();
                current && current != m_objectData && !store->objectCipher().pastDecryption())
                m_objectData = current;
    return m_objectData;
}

QBPDFSharedBytes QBPDFObjectReference::objectData() const
{
    qbpdf::ObjectLocker locker(m_lock);
    return objectDataLocked();
}

quint64 QBPDFObjectReference::offset() const
{
    qbpdf::ObjectLocker locker(m_lock);
    return m_offset;
}

// True when the outermost container of this reference is the very object it names, as with 5 0 R
// written inside object 5 0. Number 0 is ruled out first, because objects without a number share
// it and would match by accident.
bool QBPDFObjectReference::isInsideOwnTarget(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document) const
{
    if (objectNumber() == 0)
        return false;
    const std::shared_ptr<QBPDFObject> outermost = container();
    return outermost && outermost->objectNumber() == objectNumber() && outermost->holder() == document;
}

// Looks for the target in this order: the link of the store's entry, which replaces an older link
// here; this reference's own link; the entry's location, if this reference has none; its own
// location. The own lock is taken before the entry's. Callers must be prepared for null and for a
// result that is still a reference.
QBPDFObjectPtr QBPDFObjectReference::resolvedObject() const
{
    qbpdf::ObjectLocker locker(m_lock);
    // Resolving further up this thread, waiting would deadlock with another thread, or the
    // target failed to parse before: the reference answers itself.
    if (!locker || (flags() & qbpdf::ObjectFlagResolving))
        return self();
    QBPDFObjectPtr target = linkTargetLocked();
    const std::shared_ptr<qbpdf::IndirectObjectHolder> store = holder();
    const std::shared_ptr<QBPDFObjectReference> entry = store ? store->loadedReferenceWithNumber(objectNumber(), generation()) : nullptr;
    // A reference can itself be the store's entry, since referenceWithNumbers hands entries out.
    // Then nobody else needs asking, and its own link or location decides.
    if (entry && entry.get() != this) {
        // The entry being resolved further up this thread: a cycle through the store.
        if (qbpdf::objectLock(entry->m_lock).isHeldByCurrentThread())
            return target ? target : entry;
        // Waits here while another thread resolves the same object, then finds its link.
        qbpdf::ObjectLocker entryLocker(entry->m_lock);
        if (!entryLocker)
            return self();
        if (entry->hasLinkLocked()) {
            const QBPDFObjectPtr entryTarget = entry->linkTargetLocked();
            if (entryTarget && entryTarget->objectType() == QBPDFObjectTypeReference) {
                qbpdf::logLine(QStringLiteral("Reference to reference???"));
            } else if (entryTarget) {
                // Both links are taken over as a pair; copying just the weak one could leave an
                // old strong link here that wins over it.
                m_weakLink = entry->m_weakLink;
                m_strongLink = entry->m_strongLink;
                target = entryTarget;
            }
        } else if (hasLinkLocked() && entry->hasLocationLocked()) {
            // The store holds an unparsed object again: resolve afresh next time, or now when
            // the object linked to is gone.
            m_weakLink = {};
            // `target` is an owning pointer taken before, so clearing the strong link cannot free
            // the object that is about to be returned.
            m_strongLink.reset();
            forgetLocation();
            if (target)
                return target;
        }
        if (target)
            return target;
        if (!hasLocationLocked()) {
            if (entry->flags() & qbpdf::ObjectFlagResolving)
                return nullptr; // its target failed to parse; never parsed twice
            // Parsing now would make a second instance of the object this reference stands in, so
            // the entry is returned unresolved.
            if (isInsideOwnTarget(store)) {
                forgetLocation();
                return entry;
            }
            // The parse runs on the entry, under the entry's lock, so its link or its failure mark
            // is there for other references with the same numbers. The document receives the
            // object, so a weak link is enough here.
            const QBPDFObjectPtr resolved = entry->hasLocationLocked() ? entry->parseTargetLocked(store) : nullptr;
            if (resolved)
                linkWeakly(resolved);
            return resolved;
        }
    }
    if (target)
        return target;
    if (!hasLocationLocked())
        return nullptr;
    // Reached with a location of its own, either because this is the store's entry or because no
    // other reference could supply a target.
    return parseTargetLocked(store);
}

// Resolves from this reference's own link or location and does not consult the store, unlike
// resolvedObject. `waiting` goes on to parseTarget, where it lets containers from an object stream
// put off their parsing.
QBPDFObjectPtr QBPDFObjectReference::resolvedEntryTarget(bool waiting) const
{
    qbpdf::ObjectLocker locker(m_lock);
    if (!locker || (flags() & qbpdf::ObjectFlagResolving))
        return self();
    if (QBPDFObjectPtr target = linkTargetLocked())
        return target;
    return hasLocationLocked() ? parseTargetLocked(holder(), waiting) : nullptr;
}

// Parses one indirect object and gives it its document, number and flags. It works on its
// arguments alone: linking, registering and locking are left to the caller. `element` has the
// object parsed as an element of a container. The result is null when nothing could be read, and
// parse failures can also leave as exceptions.
QBPDFObjectPtr QBPDFObjectReference::parseTarget(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, const TargetText &text,
                                                 quint32 objectNumber, quint32 generation, bool waiting, bool element,
                                                 TargetGlance *glance)
{
    QBPDFParseOptions options = QBPDFParseOptionIndirect;
    // Containers read from an object stream's text parse at once, unless asked to wait: a
    // waiting one holds the text's handle and may have to decode the stream again.
    const bool waitsInObjectStream = waiting && (text.flags & qbpdf::ObjectFlagFromObjectStream);
    if (text.flags & qbpdf::ObjectFlagFromObjectStream)
        options |= QBPDFParseOptionNoStreamCheck | QBPDFParseOptionContainerElement | (waiting ? QBPDFParseOptionDeferred : 0);
    if (element)
        options |= QBPDFParseOptionContainerElement;
    // An object stream's text may have to be decoded again.
    const QBPDFSharedBytes data = qbpdf::ObjectStreamText::bytesOf(text.data);
    QBPDFObjectPtr parsed;
    // A null glance is no error: `glanced` becomes false and the normal parse below takes over.
    if (glance && waitsInObjectStream) {
        parsed = QBPDFObjectDictionary::glancedDictionaryAtOffset(text.offset, document, objectNumber, generation, data, options,
                                                                   glance->keys, glance->glances);
        glance->glanced = parsed != nullptr;
    }
    if (!parsed) {
        parsed = qbpdf::WindowedObjectParse::parse(data, text.offset, [&] {
            return qbpdf::Lexer::objectAtOffset(document, data, text.offset, options, objectNumber, generation);
        });
    }
    if (!parsed)
        return nullptr;
    // The reference's flags pass to the object, so one from an object stream stays marked as such.
    // The resolving bit is masked out because parseTargetLocked has just set it on the reference,
    // and it must not stick to the target.
    const quint8 combined = quint8((text.flags | parsed->flags()) & ~qbpdf::ObjectFlagResolving);
    auto object = std::dynamic_pointer_cast<QBPDFObject>(parsed);
    // An implementation of the protocol that is not a QBPDFObject is returned as it is, without
    // number or flags.
    if (!object)
        return parsed;
    // The instance returned here may differ from `parsed`, so identity and flags are set on it
    // afterwards.
    object = object->identifiableInstance();
    object->bindIdentity(document, objectNumber, generation);
    object->replaceFlags(combined);
    object->setDirect(false);
    return object;
}

// Success clears the resolving flag, links the target and drops the location. Failure returns null
// this once and leaves the flag set, so later resolves of this reference return early and the bad
// text is not parsed again.
QBPDFObjectPtr QBPDFObjectReference::parseTargetLocked(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, bool waiting) const
{
    // Set before parsing, so that resolving this reference again from inside the parse returns at
    // once and does not recurse.
    replaceFlags(flags() | qbpdf::ObjectFlagResolving);
    // An object kept in an object stream has no offset in the file.
    const bool inFile = !(flags() & qbpdf::ObjectFlagFromObjectStream);
    const qbpdf::LogScope logScope(document ? document->diagnosticsSink() : nullptr,
                                   {objectNumber(), inFile ? std::optional(m_offset) : std::nullopt});
    QBPDFObjectPtr parsed;
    // A NamedException ends here as a log line and a null target, so one unreadable object does
    // not stop whoever asked for it.
    try {
        parsed = parseTarget(document, {objectDataLocked(), m_offset, flags()}, objectNumber(), generation(), waiting,
                             parentContainer() != nullptr);
    } catch (const qbpdf::NamedException &failure) {
        qbpdf::logLine(QStringLiteral("Unable to resolve object %1 %2: %3").arg(objectNumber()).arg(generation()).arg(failure.reason()));
    }
    if (!parsed)
        return nullptr; // the resolving flag stays: the reference is marked as failed
    replaceFlags(quint8((flags() | parsed->flags()) & ~qbpdf::ObjectFlagResolving));
    // linkWeakly also clears the strong link, so it must come before the strong link is set for a
    // target without a document.
    linkWeakly(parsed);
    forgetLocation();
    if (document)
        document->setObject(parsed, objectNumber(), generation());
    else
        m_strongLink = parsed; // nothing else would keep it
    return parsed;
}

// Points the reference at another object; null clears both links. A numbered target that belongs
// to a document is registered there and linked weakly, others are held strongly. Resolving and
// registering are done before m_lock is taken, so this reference is not locked while another one
// resolves.
void QBPDFObjectReference::setTarget(const QBPDFObjectPtr &object)
{
    noteChanged();
    QBPDFObjectPtr target = object;
    if (object && object->objectType() == QBPDFObjectTypeReference) {
        target = object->resolvedObject();
        if (target && target->objectType() == QBPDFObjectTypeReference)
            qbpdf::logLine(QStringLiteral("Error: %1 is an unresolvable object").arg(target->description()));
    }
    const std::shared_ptr<qbpdf::IndirectObjectHolder> targetDocument = target ? target->holder() : nullptr;
    const bool registered = object && object->holder() && target && target->objectNumber() != 0 && targetDocument;
    if (registered)
        targetDocument->setObject(target, target->objectNumber(), target->generation());
    qbpdf::ObjectLocker locker(m_lock);
    if (registered)
        linkWeakly(target);
    else {
        m_weakLink = {};
        m_strongLink = object;
    }
    // A location left behind could bring the previous target back once the new link is gone.
    forgetLocation();
}

// resolvedObject may return this very reference. The type test then fails, which keeps arrayValue
// from calling itself without end.
QBPDFArrayList QBPDFObjectReference::arrayValue() const
{
    const QBPDFObjectPtr target = resolvedObject();
    if (target && target->objectType() == QBPDFObjectTypeArray)
        return target->arrayValue();
    logUnexpectedCall("arrayValue", objectTypeName());
    return {};
}

// A stream target counts too and answers with the entries of its dictionary. As in arrayValue, the
// type test also stops endless recursion.
QBPDFDictionaryMap QBPDFObjectReference::dictionaryValue() const
{
    const QBPDFObjectPtr target = resolvedObject();
    if (target && (target->objectType() == QBPDFObjectTypeDictionary || target->objectType() == QBPDFObjectTypeStream))
        return target->dictionaryValue();
    logUnexpectedCall("dictionaryValue", objectTypeName());
    return {};
}

QBPDFObjectPtr QBPDFObjectReference::object(const QString &key) const
{
    const std::shared_ptr<QBPDFObjectDictionary> dictionary = resolvedDictionary();
    return dictionary ? dictionary->object(key) : nullptr;
}

QByteArray QBPDFObjectReference::directObject() const
{
    QByteArray bytes;
    appendDirectObject(bytes);
    return bytes;
}

// Writes the linked target's numbers, or its own when nothing is linked: a reference made as 3 0
// and now linked to object 12 0 gives "12 0 R". It does not resolve, so writing a document parses
// nothing through this method.
void QBPDFObjectReference::appendDirectObject(QByteArray &output) const
{
    QBPDFObjectPtr target;
    {
        qbpdf::ObjectLocker locker(m_lock);
        target = linkTargetLocked();
    }
    qbpdf::appendIntegerBytes(output, target ? target->objectNumber() : objectNumber());
    output += ' ';
    qbpdf::appendIntegerBytes(output, target ? target->generation() : generation());
    output += " R";
}

// Compares the identity of the targets, not their contents: 12 0 R and another reference to the
// same instance are equal, while two separate objects with equal values are not.
bool QBPDFObjectReference::isEqual(const QBPDFObjectPtr &other) const
{
    if (!other || other->objectType() != QBPDFObjectTypeReference)
        return false;
    return other.get() == this || resolvedObject() == other->resolvedObject();
}

QBPDFObjectPtr QBPDFObjectReference::copy() const
{
    auto duplicate = std::make_shared<QBPDFObjectReference>(holder(), objectNumber(), generation());
    copyBaseInto(*duplicate);
    // One lock is enough, since no other thread can reach the duplicate yet.
    qbpdf::ObjectLocker locker(m_lock);
    duplicate->m_weakLink = m_weakLink;
    duplicate->m_strongLink = m_strongLink;
    duplicate->m_objectData = m_objectData;
    return duplicate;
}

// Reports the link as it stands and does not resolve, so describing an object for the log causes
// no parsing. "P" stands for a reference with no target linked.
QString QBPDFObjectReference::valueDescription() const
{
    QBPDFObjectPtr target;
    {
        qbpdf::ObjectLocker locker(m_lock);
        target = linkTargetLocked();
    }
    if (!target)
        return QStringLiteral("P");
    return QStringLiteral("0x%1 %2 %3 R").arg(quintptr(target.get()), 0, 16).arg(target->objectNumber()).arg(target->generation());
}

std::shared_ptr<QBPDFObjectReference> QBPDFMakeReference(const QBPDFObjectPtr &object)
{
    return QBPDFObjectReference::referenceWithObject(object);
}

// Makes a new instance on each call, where referenceWithNumbers may share the store's entry.
// Without link or location, it depends on the store to resolve.
std::shared_ptr<QBPDFObjectReference> QBPDFMakeReferenceWithID(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document,
                                                               quint32 objectNumber, quint32 generation)
{
    return std::make_shared<QBPDFObjectReference>(document, objectNumber, generation);
}
