/*
 * Turns a PDF object into attributed text by a recursive walk. The entry function makes one
 * renderer per call, starts it at depth 0 and then moves the finished text out. Arrays and
 * dictionaries send their elements back through the same dispatch one level deeper, and every step
 * appends to one shared text, so the order of the calls is the order of the output.
 */
#include "text/ObjectInspection.h"

#include "support/NestingGuard.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include "objects/IndirectObjectHolder.h"
#include <QBPDFKit/objects/QBPDFObjectStream.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList kLeadingKeys{u"Type"_s, u"Subtype"_s};

class InspectionRenderer
{
public:
    // The root's holder sets the line end for the whole rendering; a root without a holder gets a
    // plain line feed.
    explicit InspectionRenderer(const QBPDFObjectProtocol &root)
        : m_eol(root.holder() ? QString::fromLatin1(root.holder()->EOL()) : u"\n"_s)
    {
    }

    // Moves the text out, so call it once, after rendering.
    qbpdf::AttributedString take() { return std::move(m_text); }

    void render(const QBPDFObjectPtr &object, int depth)
    {
        // A null value or one nested too deep adds nothing; its dictionary key or the array's
        // spacing still appears.
        if (!object || depth > qbpdf::detail::kMaxNestingDepth)
            return;
        // A numbered indirect object below the root is shown as a reference, not expanded, so
        // objects that point back to each other cannot make the walk loop. At depth 0 the same
        // object is written out in full.
        if (object->objectType() == QBPDFObjectTypeReference || (!object->isDirect() && object->objectNumber() && depth > 0))
            return renderReference(*object);
        switch (object->objectType()) {
        case QBPDFObjectTypeArray:
            m_text.append(u"[ "_s);
            for (const QBPDFObjectPtr &element : object->arrayValue()) {
                render(element, depth + 1);
                m_text.append(u" "_s);
            }
            m_text.append(u"]"_s);
            return;
        case QBPDFObjectTypeDictionary:
            return renderDictionary(object->dictionaryValue(), depth);
        case QBPDFObjectTypeStream:
            return renderStream(static_cast<const QBPDFObjectStream &>(*object));
        default:
            m_text.append(QString::fromLatin1(object->directObject()).replace(u'\r', u"\\r"_s));
        }
    }

private:
    void renderReference(const QBPDFObjectProtocol &reference)
    {
        // The resolved target's numbers win; without a numbered target, the reference's own are
        // shown.
        const QBPDFObjectPtr target = reference.resolvedObject();
        const bool numberedTarget = target && target->objectNumber();
        const quint32 number = numberedTarget ? target->objectNumber() : reference.objectNumber();
        const quint32 generation = numberedTarget ? target->generation() : reference.generation();
        qbpdf::TextAttributes attributes;
        attributes.foregroundColor = QColor(Qt::blue);
        attributes.link = QUrl(u"pdfobject:///%1/%2"_s.arg(number).arg(generation));
        m_text.append(u"%1 %2 R"_s.arg(number).arg(generation), attributes);
    }

    void renderDictionary(const QBPDFDictionaryMap &entries, int depth)
    {
        m_text.append(u"<<"_s);
        // At depth 1 entries are indented by 6 spaces and the closing brackets by 3, level with
        // the entry that holds the dictionary.
        const QString entryIndent(3 * depth + 3, u' ');
        QStringList keys;
        for (const QString &key : kLeadingKeys) {
            if (entries.contains(key))
                keys.append(key);
        }
        for (const QString &key : entries.keys()) {
            if (!kLeadingKeys.contains(key))
                keys.append(key);
        }
        for (const QString &key : std::as_const(keys)) {
            m_text.append(m_eol + entryIndent + u"/"_s + key + u" "_s);
            render(entries.value(key), depth + 1);
        }
        // An empty dictionary stays on one line as "<< >>".
        m_text.append(keys.isEmpty() ? u" >>"_s : m_eol + QString(3 * depth, u' ') + u">>"_s);
    }

    void renderStream(const QBPDFObjectStream &stream)
    {
        renderDictionary(stream.dictionaryValue(), 0);
        m_text.append(m_eol + u"stream\r\n"_s);
        qbpdf::TextAttributes data;
        data.foregroundColor = QColor::fromRgbF(0, 0.5, 0);
        // Latin-1 maps each byte to one character, so binary data needs no valid text encoding.
        m_text.append(QString::fromLatin1(stream.decodedData()->data()), data);
        m_text.append(m_eol + u"endstream"_s);
    }

    QString m_eol;
    qbpdf::AttributedString m_text;
};

}

namespace qbpdf {

AttributedString attributedObject(const QBPDFObjectPtr &object)
{
    if (!object)
        return AttributedString();
    InspectionRenderer renderer(*object);
    renderer.render(object, 0);
    return renderer.take();
}

} // namespace qbpdf
