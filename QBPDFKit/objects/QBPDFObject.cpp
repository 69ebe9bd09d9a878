/*
 * The common base of PDF objects: identity (document holder, number, generation), the link to the
 * enclosing container, and type, flags and state bits packed into one atomic value. The holder and
 * container are weak references, so each use locks them and copes with their being gone. Setters
 * for the holder, container and flags ignore shared objects; copyWithDocument() therefore obtains
 * an identifiable instance before it binds a new identity. Access by key or index falls back to
 * methods that log and return nothing, and the typed accessors are built on top of that access.
 */
#include <QBPDFKit/objects/QBPDFObject.h>

#include "objects/IndirectObjectHolder.h"
#include "support/Log.h"

QBPDFObject::QBPDFObject(QBPDFObjectType type, const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                         quint32 generation)
    : m_holder(document), m_objectNumber(objectNumber), m_generation(generation), m_bits(quint16(type | kDirectBit))
{
}

QBPDFObject::~QBPDFObject() = default;

std::shared_ptr<QBPDFDocument> QBPDFObject::document() const
{
    const std::shared_ptr<qbpdf::IndirectObjectHolder> holder = m_holder.lock();
    // The result points at the document but shares ownership with the holder, so the holder stays
    // alive as long as the caller keeps the pointer.
    return holder ? std::shared_ptr<QBPDFDocument>(holder, holder->holdingDocument()) : nullptr;
}

std::shared_ptr<qbpdf::IndirectObjectHolder> QBPDFObject::holder() const
{
    return m_holder.lock();
}

void QBPDFObject::setDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document)
{
    // A shared object silently keeps its holder; the caller gets no sign that nothing was set.
    if (!isShared())
        m_holder = document;
}

// Answers the outermost container, not the direct one: for an object in an array in a dictionary
// it is the dictionary. parentContainer() gives the array.
std::shared_ptr<QBPDFObject> QBPDFObject::container() const
{
    std::shared_ptr<QBPDFObject> outermost = m_container.lock();
    if (!outermost)
        return nullptr;
    // Bounded so that a container chain edited into a loop cannot hang the walk.
    for (int depth = 0; depth < 4096; ++depth) {
        std::shared_ptr<QBPDFObject> next = outermost->m_container.lock();
        if (!next)
            break;
        outermost = std::move(next);
    }
    return outermost;
}

void QBPDFObject::setContainer(const std::shared_ptr<QBPDFObject> &container)
{
    if (!isShared())
        m_container = container;
}

std::shared_ptr<QBPDFObject> QBPDFObject::parentContainer() const
{
    return m_container.lock();
}

void QBPDFObject::setFlags(quint8 flags)
{
    if (!isShared())
        replaceFlags(flags);
}

void QBPDFObject::replaceFlags(quint8 flags) const
{
    quint16 bits = m_bits.load(std::memory_order_relaxed);
    // The flags live in bits 4 to 7, so flags 0x5 are stored as 0x50. When another thread changes
    // a bit in between, the exchange fails, reloads `bits` and tries again, so that a change to
    // the direct or shared bit is not lost.
    while (!m_bits.compare_exchange_weak(bits, quint16((bits & ~0xF0) | ((flags & 0xF) << 4)), std::memory_order_relaxed)) {
    }
}

// Unlike setFlags(), this changes shared objects too.
void QBPDFObject::setDirect(bool direct) const
{
    if (direct)
        m_bits.fetch_or(kDirectBit, std::memory_order_relaxed);
    else
        m_bits.fetch_and(quint16(~kDirectBit), std::memory_order_relaxed);
}

bool QBPDFObject::claimRawLength(quint64 length) const
{
    quint64 expected = 0;
    // The first length claimed wins: after 10, another 10 succeeds and 12 fails. A failed exchange
    // puts the stored length into `expected`, which the second test compares. The strong form
    // matters, as a weak one may fail while the value is still 0 and refuse a valid first claim.
    // Zero stands for unclaimed, so claiming 0 reserves nothing.
    return m_rawLength.compare_exchange_strong(expected, length, std::memory_order_relaxed) || expected == length;
}

void QBPDFObject::setShared()
{
    m_bits.fetch_or(kSharedBit, std::memory_order_relaxed);
}

QString QBPDFObject::objectID() const
{
    const QString base = QStringLiteral("<%1: %2>").arg(QLatin1StringView(className()),
                                                       QStringLiteral("0x%1").arg(quintptr(this), 0, 16));
    const std::shared_ptr<QBPDFDocument> doc = document();
    // The part in braces appears once there is a document or a number. If the document is gone,
    // object 12 still shows as {0x0 12 0}.
    if (!doc && m_objectNumber == 0 && m_generation == 0)
        return base;
    return QStringLiteral("%1 {0x%2 %3 %4}")
        .arg(base, QString::number(quintptr(doc.get()), 16), QString::number(m_objectNumber), QString::number(m_generation));
}

QString QBPDFObject::valueDescription() const
{
    return {};
}

QString QBPDFObject::description() const
{
    const QString value = valueDescription();
    return QStringLiteral("%1 %2").arg(objectID(), value.isEmpty() ? QStringLiteral("<unresolved or no objectValue>") : value);
}

QByteArray QBPDFObject::directObject() const
{
    // The base has no value to write, so callers get empty bytes and a line in the log.
    qbpdf::logLine(QStringLiteral("Failed to get direct object of untyped PDF object"));
    return {};
}

QByteArray QBPDFObject::endOfLine() const
{
    if (const std::shared_ptr<qbpdf::IndirectObjectHolder> holder = m_holder.lock())
        return holder->EOL();
    // An object whose holder is gone, or that never had one, can still be written.
    return QByteArrayLiteral("\n");
}

QByteArray QBPDFObject::indirectObject() const
{
    QByteArray bytes;
    appendIndirectObject(bytes);
    return bytes;
}

void QBPDFObject::appendIndirectObject(QByteArray &output) const
{
    // Fetched once for all the line ends of this object. With "\n", object 12 of generation 0
    // becomes "12 0 obj", the value and "endobj", each on a line of its own.
    const QByteArray eol = endOfLine();
    output += QByteArray::number(m_objectNumber);
    output += ' ';
    output += QByteArray::number(m_generation);
    output += " obj";
    output += eol;
    appendDirectObject(output);
    output += eol;
    output += "endobj";
    output += eol;
}

QBPDFObjectPtr QBPDFObject::resolvedObject() const
{
    // An object of unknown type has nothing to resolve to; any other type answers itself.
    if (objectType() == QBPDFObjectTypeUnknown) {
        logUnexpectedCall("resolvedObject", objectTypeName());
        return nullptr;
    }
    return self();
}

QBPDFObjectPtr QBPDFObject::object(const QString &) const
{
    // Reached when the object's type has no entries by key. The caller gets null and the log names
    // the type, so a wrong type in a damaged file does not stop the program.
    logUnexpectedCall("objectForKeyedSubscript:", objectTypeName());
    return nullptr;
}

QBPDFObjectPtr QBPDFObject::object(qsizetype) const
{
    logUnexpectedCall("objectAtIndexedSubscript:", objectTypeName());
    return nullptr;
}

void QBPDFObject::setObject(const QString &, const QBPDFObjectPtr &)
{
    logUnexpectedCall("setObject:forKeyedSubscript:", objectTypeName());
}

void QBPDFObject::setObject(qsizetype, const QBPDFObjectPtr &)
{
    logUnexpectedCall("setObject:atIndexedSubscript:", objectTypeName());
}

std::shared_ptr<QBPDFObjectArray> QBPDFObject::arrayFor(const QString &key) const
{
    // This and the typed accessors below read through object(key). On a type without keys that
    // call logs, and the conversion is handed null.
    return arrayOf(object(key));
}

std::optional<bool> QBPDFObject::booleanFor(const QString &key) const
{
    return booleanOf(object(key));
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFObject::dictionaryFor(const QString &key) const
{
    return dictionaryOf(object(key));
}

std::optional<qint64> QBPDFObject::integerFor(const QString &key) const
{
    return integerOf(object(key));
}

std::shared_ptr<QBPDFObjectName> QBPDFObject::nameFor(const QString &key) const
{
    return nameOf(object(key));
}

std::optional<double> QBPDFObject::numberFor(const QString &key) const
{
    return numberOf(object(key));
}

std::shared_ptr<QBPDFObjectStream> QBPDFObject::streamFor(const QString &key) const
{
    return streamOf(object(key));
}

std::shared_ptr<QBPDFObjectString> QBPDFObject::stringFor(const QString &key) const
{
    return stringOf(object(key));
}

// Compares identity, not content: two objects are equal when they have the same number and
// generation in the same living document.
bool QBPDFObject::isEqual(const QBPDFObjectPtr &other) const
{
    if (other.get() == this)
        return true;
    const auto *object = dynamic_cast<const QBPDFObject *>(other.get());
    // Objects without a number have no identity to compare, so they equal only themselves.
    if (!object || m_objectNumber == 0)
        return false;
    // Neither holder ordering before the other means both have the same owner, which needs no
    // lock. Two empty holders would pass that test as well, hence the last condition that the
    // holder is still alive.
    return object->m_objectNumber == m_objectNumber && object->m_generation == m_generation
        && !object->m_holder.owner_before(m_holder) && !m_holder.owner_before(object->m_holder)
        && !m_holder.expired();
}

size_t QBPDFObject::hash() const
{
    // Equal objects have equal numbers and so equal hashes. Objects that differ only in generation
    // or document collide, and isEqual() tells them apart.
    return m_objectNumber != 0 ? size_t(m_objectNumber) : size_t(quintptr(this));
}

int QBPDFObject::compare(const QBPDFObject &other) const
{
    // Orders by number alone, so 0 does not mean isEqual(): generation and document are not looked
    // at.
    return m_objectNumber < other.m_objectNumber ? -1 : (m_objectNumber > other.m_objectNumber ? 1 : 0);
}

QBPDFObjectPtr QBPDFObject::copyWithDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber,
                                             quint32 generation) const
{
    QBPDFObjectPtr duplicate = copy();
    auto object = std::dynamic_pointer_cast<QBPDFObject>(duplicate);
    // Without a number to bind, a shared instance can be handed out as it is.
    if (!object || (object->isShared() && objectNumber == 0))
        return duplicate;
    // A shared instance may be in use elsewhere and must not take on a number, so the identity
    // goes to an instance that can carry one. This has to come before bindIdentity(), which does
    // not check for sharing.
    if (object->isShared())
        object = object->identifiableInstance();
    object->bindIdentity(document, objectNumber, generation);
    return object;
}

void QBPDFObject::logUnexpectedCall(const char *method, const char *typeName) const
{
    qbpdf::logLine(QStringLiteral("Error: -[QBPDFObject %1] unexpectedly called on %2 object")
                 .arg(QLatin1StringView(method), QLatin1StringView(typeName)));
}

std::shared_ptr<QBPDFObject> QBPDFObject::selfObject() const
{
    return std::static_pointer_cast<QBPDFObject>(self());
}

void QBPDFObject::copyBaseInto(QBPDFObject &copy) const
{
    // Number, generation and container are not copied; a copy gets a new identity through
    // bindIdentity().
    copy.m_holder = m_holder;
    copy.replaceFlags(flags());
}

void QBPDFObject::noteChanged() const
{
    if (const std::shared_ptr<qbpdf::IndirectObjectHolder> holder = m_holder.lock())
        holder->noteObjectChanged();
}

void QBPDFObject::registerAgain()
{
    // Number 0 marks an object without a place in its document, so there is nothing to register.
    if (m_objectNumber == 0)
        return;
    if (const std::shared_ptr<qbpdf::IndirectObjectHolder> holder = m_holder.lock())
        holder->setObject(selfObject(), m_objectNumber, m_generation);
}

// Sets holder, number and generation together and without a check for sharing, so callers must
// pass an object that is not shared.
void QBPDFObject::bindIdentity(const std::shared_ptr<qbpdf::IndirectObjectHolder> &document, quint32 objectNumber, quint32 generation)
{
    // Compared by owner: assigning the same holder again would only touch its shared counts,
    // which every thread parsing this document's objects touches too.
    if (m_holder.owner_before(document) || document.owner_before(m_holder))
        m_holder = document;
    m_objectNumber = objectNumber;
    m_generation = generation;
}
