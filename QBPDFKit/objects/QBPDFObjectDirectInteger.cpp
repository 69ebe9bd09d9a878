/*
 * Turns integers into objects, sharing those read from text. integerWithPtr measures the text,
 * builds a key from the value and written length, and asks the calling thread's slots, which fall
 * back to the process-wide table under its mutex. Integers made from a plain value or by copy()
 * bypass both levels and are new objects. The written form survives only as a length; output is
 * made from the value.
 */
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>

#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/Log.h"

#include <array>
#include <mutex>
#include <unordered_map>

namespace {

// Key: the value, plus the written length when it differs from the canonical one.
struct IntegerKey
{
    qint64 value;
    quint64 writtenLength; // 0 for the canonical form
    bool operator==(const IntegerKey &) const = default;
};

struct IntegerKeyHash
{
    size_t operator()(const IntegerKey &key) const noexcept
    {
        // Without the shift, a value equal to its written length would cancel out in the XOR
        // wherever the two hashes agree.
        return std::hash<qint64>()(key.value) ^ (std::hash<quint64>()(key.writtenLength) << 1);
    }
};

// Counts digits plus a minus sign: -120 goes 120, 12, 1 for three digits, so 4. Zero counts as one
// digit.
quint64 canonicalLength(qint64 value)
{
    // Negating as unsigned keeps the lowest qint64 defined, where -value would overflow.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    quint64 digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits + (value < 0 ? 1 : 0);
}

// Held for one lookup or one insertion.
std::mutex s_directIntegerCacheLock;
std::unordered_map<IntegerKey, std::shared_ptr<QBPDFObjectDirectInteger>, IntegerKeyHash> s_directIntegerCache;

std::shared_ptr<QBPDFObjectDirectInteger> internedInteger(const IntegerKey &key, qint64 value, quint64 length)
{
    {
        std::lock_guard guard(s_directIntegerCacheLock);
        if (auto found = s_directIntegerCache.find(key); found != s_directIntegerCache.end())
            return found->second;
    }
    // Built outside the lock, so two threads may both get here with one key. try_emplace keeps the
    // first object and hands it to both. Nothing erases entries, so interned objects stay alive.
    auto integer = std::make_shared<QBPDFObjectDirectInteger>(value, length);
    std::lock_guard guard(s_directIntegerCacheLock);
    return s_directIntegerCache.try_emplace(key, integer).first->second;
}

// The integers a thread met last, in front of the process-wide table: threads parsing at once
// read the few values containers repeat without queueing for its lock. It holds the table's
// own objects, so every value and written form stays one object. One slot per hash, the newer
// integer taking it: a bounded size whatever the values.
class ThreadIntegers
{
public:
    std::shared_ptr<QBPDFObjectDirectInteger> integer(const IntegerKey &key, qint64 value, quint64 length)
    {
        Slot &slot = m_slots[IntegerKeyHash()(key) % kSlots];
        // The null check matters: an unused slot's key is {0, 0}, which is also the key of a
        // canonical 0.
        if (!slot.integer || slot.key != key)
            slot = {key, internedInteger(key, value, length)};
        return slot.integer;
    }

private:
    static constexpr size_t kSlots = 512;
    struct Slot
    {
        IntegerKey key{};
        std::shared_ptr<QBPDFObjectDirectInteger> integer;
    };
    std::array<Slot, kSlots> m_slots;
};

}

QBPDFObjectDirectInteger::QBPDFObjectDirectInteger(qint64 value, quint64 rawLength) : m_rawLength(rawLength), m_value(value)
{
}

std::shared_ptr<QBPDFObjectDirectInteger> QBPDFObjectDirectInteger::integerWithPtr(QByteArrayView text, qsizetype *consumed)
{
    qsizetype length = 0;
    qint64 value = 0;
    // "-(" counts as a 0 two bytes long, leaving the parenthesis consumed too.
    if (text.size() >= 2 && text[0] == '-' && text[1] == '(')
        length = 2;
    else
        value = qbpdf::readSignedDecimal(text, &length);
    if (consumed)
        *consumed = length;
    const quint64 canonical = canonicalLength(value);
    // A 7 read from one byte gets key {7, 0}; read from three bytes it gets {7, 3} and is a
    // separate object, because rawLength() must differ.
    const IntegerKey key{value, quint64(length) == canonical ? 0 : quint64(length)};
    thread_local ThreadIntegers threadIntegers;
    return threadIntegers.integer(key, value, quint64(length));
}

std::shared_ptr<QBPDFObjectDirectInteger> QBPDFObjectDirectInteger::integerWithLongLong(qint64 value)
{
    return std::make_shared<QBPDFObjectDirectInteger>(value, 0);
}

quint64 QBPDFObjectDirectInteger::rawLength() const
{
    // 0 means no written length was given, so the canonical one is worked out.
    return m_rawLength ? m_rawLength : canonicalLength(m_value);
}

QString QBPDFObjectDirectInteger::objectID() const
{
    return QStringLiteral("<QBPDFObjectDirectInteger: 0x%1>").arg(quintptr(this), 0, 16);
}

QString QBPDFObjectDirectInteger::description() const
{
    return QStringLiteral("%1 %2").arg(objectID()).arg(m_value);
}

QByteArray QBPDFObjectDirectInteger::directObject() const
{
    return qbpdf::integerBytes(m_value);
}

void QBPDFObjectDirectInteger::appendDirectObject(QByteArray &output) const
{
    qbpdf::appendIntegerBytes(output, m_value);
}

QByteArray QBPDFObjectDirectInteger::indirectObject() const
{
    logUnexpectedCall("indirectObject", "integer");
    return {};
}

QBPDFObjectPtr QBPDFObjectDirectInteger::copy() const
{
    // Passes the stored length, not rawLength(), so a 0 stays 0.
    return std::make_shared<QBPDFObjectDirectInteger>(m_value, m_rawLength);
}

QBPDFObjectPtr QBPDFObjectDirectInteger::copyWithDocument(const std::shared_ptr<qbpdf::IndirectObjectHolder> &, quint32, quint32) const
{
    return copy();
}

// The type name is ignored, as the message already says integer.
void QBPDFObjectDirectInteger::logUnexpectedCall(const char *method, const char *) const
{
    qbpdf::logLine(QStringLiteral("-[QBPDFObjectDirectInteger %1] unexpectedly called on direct integer object")
                 .arg(QLatin1StringView(method)));
}

std::shared_ptr<QBPDFObjectDirectInteger> QBPDFMakeDirectInteger(qint64 value)
{
    return QBPDFObjectDirectInteger::integerWithLongLong(value);
}
