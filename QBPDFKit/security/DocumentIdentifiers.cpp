/*
 * Makes new file identifiers and renders stored ones as upper-case hexadecimal text, two digits
 * for each byte.
 */
#include "security/DocumentIdentifiers.h"

#include <QUuid>

namespace {

QString upperHex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex().toUpper());
}

} // namespace

QByteArray qbpdf::DocumentIdentifiers::newIdentifier()
{
    return QUuid::createUuid().toRfc4122();
}

QString qbpdf::DocumentIdentifiers::documentID(const QList<QByteArray> &idStrings, quint8 index)
{
    if (index >= idStrings.size())
        return {};
    // A string shorter than 16 bytes is rendered whole: 4 bytes give 8 digits, while 20 bytes give
    // 32.
    return upperHex(QByteArrayView(idStrings[index]).first(std::min<qsizetype>(idStrings[index].size(), 16)));
}

std::optional<QString> qbpdf::DocumentIdentifiers::permanentID(const QList<QByteArray> &idStrings)
{
    if (idStrings.isEmpty())
        return std::nullopt;
    return upperHex(idStrings.first());
}
