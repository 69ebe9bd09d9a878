/*
 * Streams form contents straight into a byte array as XML, in one pass and in the order the fields
 * come in.
 */
#include "model/export/XfdfWriter.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

QByteArray XfdfWriter::write(const Source &source, const QList<FormContents::Field> &fields)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(u"1.0"_s);
    // Declared before any element is open, so the namespace lands on the next one started, the
    // root.
    xml.writeDefaultNamespace(u"http://ns.adobe.com/xfdf/"_s);
    xml.writeStartElement(u"xfdf"_s);
    xml.writeAttribute(u"xml:space"_s, u"preserve"_s);
    // An empty element stays open for attributes until the next element starts, so its attributes
    // must follow directly.
    xml.writeEmptyElement(u"f"_s);
    xml.writeAttribute(u"href"_s, source.href);
    xml.writeEmptyElement(u"ids"_s);
    xml.writeAttribute(u"original"_s, source.originalID);
    xml.writeAttribute(u"modified"_s, source.modifiedID);
    xml.writeStartElement(u"fields"_s);
    for (const FormContents::Field &field : fields) {
        xml.writeStartElement(u"field"_s);
        xml.writeAttribute(u"name"_s, field.name);
        // A field without values still gets its element, just with no children.
        for (const QString &value : field.values)
            xml.writeTextElement(u"value"_s, value);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
