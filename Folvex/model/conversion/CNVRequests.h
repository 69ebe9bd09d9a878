#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// The text of the conversion service's requests: escaped query strings, upload block ids and
// the block list that commits an upload. Any thread.
namespace CNVRequests {

using Parameters = QList<std::pair<QString, QString>>;

// The text percent-escaped in UTF-8: everything but letters, digits and "-._~".
QString urlEscape(const QString &text);
// "key=value&key=value" of the escaped pairs, in order.
QString makeQueryString(const Parameters &parameters);
// The address with the escaped pairs appended, the first after "?" unless it already has one.
QString addQueryStringToUrl(const QString &url, const Parameters &parameters);
// A new block id: the 16 bytes of a new UUID in Base64 (24 characters).
QString generateBlockID();
// The commit's body: <BlockList> with a <Latest> per block id, in order.
QByteArray blockListXML(const QStringList &blockIDs);

} // namespace CNVRequests
