#include "page/ObjectHasher.h"

#include "security/Crypto.h"

#include <QBPDFKit/objects/QBPDFObjectProtocol.h>

#include <QtEndian>

namespace qbpdf {

namespace {

constexpr qsizetype kSaltLength = 16;
// Fed in place of a serialisation that could not be made (shorter than any digest fed for
// one), so every such object hashes alike.
constexpr qint64 kMissingSerialisation = 0;

const QByteArray &processSalt()
{
    static const QByteArray salt = randomBytes(kSaltLength);
    return salt;
}

} // namespace

void ObjectHasher::add(qint64 value)
{
    const qint64 littleEndian = qToLittleEndian(value);
    m_fed.append(reinterpret_cast<const char *>(&littleEndian), sizeof littleEndian);
}

void ObjectHasher::add(QByteArrayView bytes)
{
    // A digest of its own keeps the fed values apart and large data from being copied.
    m_fed.append(sha256(bytes));
}

qint64 ObjectHasher::result() const
{
    const QByteArray digest = sha256(processSalt() + m_fed);
    return qFromLittleEndian<qint64>(digest.constData());
}

qint64 ObjectHasher::directHash(const QBPDFObjectPtr &object)
{
    const QBPDFObjectPtr target = object ? object->resolvedObject() : nullptr;
    // A reference that answers itself could not be resolved.
    if (!target || target->objectType() == QBPDFObjectTypeReference)
        return -1;
    if (target->objectType() == QBPDFObjectTypeDictionary)
        target->dictionaryValue();
    else if (target->objectType() == QBPDFObjectTypeArray)
        target->arrayValue();
    const QByteArray serialisation = target->directObject();
    ObjectHasher hasher;
    if (serialisation.isNull())
        hasher.add(kMissingSerialisation);
    else
        hasher.add(QByteArrayView(serialisation));
    return hasher.result();
}

} // namespace qbpdf
