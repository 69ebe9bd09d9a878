/*
 * Builds request text from plain strings. Both query builders escape keys and values through
 * urlEscape, so callers pass them unescaped; block ids go into the XML in the order given.
 */
#include "model/conversion/CNVRequests.h"

#include <QUrl>
#include <QUuid>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

QString CNVRequests::urlEscape(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString CNVRequests::makeQueryString(const Parameters &parameters)
{
    QStringList pairs;
    for (const auto &[key, value] : parameters)
        pairs.append(urlEscape(key) + u'=' + urlEscape(value));
    return pairs.join(u'&');
}

QString CNVRequests::addQueryStringToUrl(const QString &url, const Parameters &parameters)
{
    QString result = url;
    // The test runs on the growing result: "x" with a=1 and b=2 becomes "x?a=1", then "x?a=1&b=2".
    for (const auto &[key, value] : parameters)
        result += (result.contains(u'?') ? u'&' : u'?') + urlEscape(key) + u'=' + urlEscape(value);
    return result;
}

QString CNVRequests::generateBlockID()
{
    // Base64 can contain "+", "/" and "=", so an id needs urlEscape before it enters a query.
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toBase64());
}

QByteArray CNVRequests::blockListXML(const QStringList &blockIDs)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.writeStartDocument(u"1.0"_s);
    xml.writeStartElement(u"BlockList"_s);
    for (const QString &id : blockIDs)
        xml.writeTextElement(u"Latest"_s, id);
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}
