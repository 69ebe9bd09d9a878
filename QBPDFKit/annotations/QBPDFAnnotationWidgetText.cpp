/*
 * Reads a text field's settings from its dictionary and turns a drawing of its text into the
 * normal appearance. setAnnotDict() loads resources, alignment, length limit and font data, with
 * fallbacks for entries the field itself lacks. updateWithString() stores the value, lifts the
 * drawing's first page and hands it to updateAppearance(), which simplifies the colour operators
 * and wraps the content as a marked /Tx sequence. makeField() later reads the font back out of
 * that installed appearance, so its result depends on whether one exists.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>

#include "annotations/DrawingLift.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The first (or, with `last`, the last) whole operator token `op`, in any letter case, that
// ends before `limit`; -1 for none.
qsizetype findOperator(const QByteArray &content, QByteArrayView op, qsizetype limit, bool last)
{
    // Lowercasing changes no lengths, so an index found in this copy is valid in `content` as
    // well.
    const QByteArray lower = content.left(limit).toLower();
    const QByteArray wanted = op.toByteArray().toLower();
    qsizetype from = last ? lower.size() : 0;
    while (true) {
        const qsizetype at = last ? lower.lastIndexOf(wanted, from) : lower.indexOf(wanted, from);
        if (at < 0)
            return -1;
        const qsizetype end = at + wanted.size();
        // Blanks or the ends of the text must enclose the match. This rejects the "cs" inside
        // "/Cs1" and the "sc" that begins "scn".
        if ((at == 0 || isBlank(lower.at(at - 1))) && (end == lower.size() || isBlank(lower.at(end))))
            return at;
        // Going on would make `from` -1, which lastIndexOf() takes as the last character, and the
        // search would start over without end.
        if (last && at == 0)
            return -1;
        from = last ? at - 1 : at + 1;
    }
}

// Limits the operator searches to the content before the first "(", so text inside strings is not
// mistaken for operators. Without a string the whole content is searched.
qsizetype firstStringStart(const QByteArray &content)
{
    const qsizetype at = content.indexOf('(');
    return at < 0 ? content.size() : at;
}

}

std::shared_ptr<QBPDFAnnotationWidgetText> QBPDFAnnotationWidgetText::annotationWithDictionary(
    const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page)
{
    return make<QBPDFAnnotationWidgetText>(dictionary, page);
}

std::shared_ptr<QBPDFAnnotationWidgetText> QBPDFAnnotationWidgetText::init()
{
    return make<QBPDFAnnotationWidgetText>(newFieldWidgetDictionary(u"Tx"_s), nullptr);
}

std::shared_ptr<QBPDFAnnotationWidgetText> QBPDFAnnotationWidgetText::initWithData(
    const QByteArray &data, QPointF location, const std::shared_ptr<QBPDFPage> &page)
{
    static std::atomic<int> counter = 0;
    return makeDrawn<QBPDFAnnotationWidgetText>(data, QRectF(location, QSizeF(0, 0)), u"TextField%1"_s.arg(++counter),
                                                page);
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidgetText::newInstance() const
{
    return std::shared_ptr<QBPDFAnnotation>(new QBPDFAnnotationWidgetText);
}

void QBPDFAnnotationWidgetText::setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary)
{
    QBPDFAnnotationWidget::setAnnotDict(dictionary);
    if (!fieldDictionary())
        return;
    auto defaults = fieldDictionary()->dictionaryFor(u"DR"_s);
    const auto root = pdfDocument() ? pdfDocument()->rootObject() : nullptr;
    const auto form = root ? root->dictionaryFor(u"AcroForm"_s) : nullptr;
    if (!defaults && form)
        defaults = form->dictionaryFor(u"DR"_s);
    if (defaults)
        setResources(defaults);
    // Only the low byte is kept, so 2 stays 2 and 258 also becomes 2.
    if (const QBPDFObjectPtr quadding = inheritedFieldEntry(u"Q"_s))
        m_quadding = quint8(quadding->resolvedObject()->longLongValue() & 0xFF);
    // A negative limit is read as 0, which setMaxLength() and makeField() treat as no limit.
    if (const QBPDFObjectPtr length = inheritedFieldEntry(u"MaxLen"_s))
        m_maxLength = quint64(qMax<qint64>(0, length->resolvedObject()->longLongValue()));
    // A /DA of size 0 makes the field size to fit from the start.
    getFontNameAndSizeAndColor();
}

void QBPDFAnnotationWidgetText::setMaxLength(quint64 length)
{
    m_maxLength = length;
    annotDict()->setObject(u"MaxLen"_s, length ? QBPDFMakeInteger(qint64(length)) : nullptr);
}

QBPDFDictionaryMap QBPDFAnnotationWidgetText::makeField() const
{
    QBPDFDictionaryMap field = QBPDFAnnotationWidget::makeField();
    field.insert(u"FT"_s, QBPDFMakeName(u"Tx"_s));
    if (m_maxLength)
        field.insert(u"MaxLen"_s, QBPDFMakeInteger(qint64(m_maxLength)));
    field.insert(u"Q"_s, QBPDFMakeInteger(m_quadding));
    // Each step may be missing, and then no /DR is written. Otherwise just the first font in the
    // map's order goes into the field's default resources.
    const auto appearanceDictionary = annotDict() ? annotDict()->dictionaryFor(u"AP"_s) : nullptr;
    const auto normal = appearanceDictionary ? appearanceDictionary->streamFor(u"N"_s) : nullptr;
    const auto resources = normal ? normal->dictionaryFor(u"Resources"_s) : nullptr;
    const auto fonts = resources ? resources->dictionaryFor(u"Font"_s) : nullptr;
    const QBPDFDictionaryMap fontEntries = fonts ? fonts->dictionaryValue() : QBPDFDictionaryMap();
    if (!fontEntries.isEmpty()) {
        const auto first = fontEntries.constBegin();
        field.insert(u"DR"_s, QBPDFMakeDictionary({{u"Font"_s, QBPDFMakeDictionary({{first.key(), first.value()}})}}));
    }
    return field;
}

// Drops colour space selections and turns the colour operators that relied on them into plain RGB
// ones. "/Cs1 cs 1 0 0 sc" first becomes " 1 0 0 sc" and then " 1 0 0 rg".
QByteArray QBPDFAnnotationWidgetText::reducedColorOperators(QByteArray content)
{
    while (true) {
        // The limit is computed afresh on each pass because every removal moves the first string
        // towards the start.
        const qsizetype op = findOperator(content, "cs", firstStringStart(content), true);
        const qsizetype name = op < 0 ? -1 : content.lastIndexOf('/', op);
        if (name < 0)
            break;
        // Cuts from the slash through the two letters of the operator: in "/Cs1 cs" the operator
        // is at 5 and the slash at 0, so 7 bytes go.
        content.remove(name, op + 2 - name);
    }
    while (true) {
        const qsizetype op = findOperator(content, "sc", firstStringStart(content), false);
        if (op < 0)
            break;
        // Case carries meaning here: uppercase sets the stroke colour, lowercase the fill colour.
        // Each replacement leaves one match fewer, which ends the loop.
        content.replace(op, 2, content.mid(op, 2) == "SC" ? "RG" : "rg");
    }
    return content;
}

bool QBPDFAnnotationWidgetText::updateWithString(const QString &text)
{
    // The value is stored before the drawing is checked, so it changes even when the method
    // returns false.
    setValue(QBPDFMakeStringWithDocument(text, annotDict()->holder()));
    // Lifted at the origin rather than at location(), to match the form box in updateAppearance(),
    // which starts at (0, 0).
    const auto lift = qbpdf::DrawingLift::liftFirstPage(document(), QPointF(0, 0));
    if (!lift)
        return false;
    m_subs.clear();
    updateAppearance(lift->content, lift->resources);
    m_subs += lift->referenceCopies();
    return true;
}

void QBPDFAnnotationWidgetText::updateAppearance(const QByteArray &content, const QBPDFDictionaryMap &resources)
{
    annotDict()->setObject(u"Q"_s, QBPDFMakeInteger(m_quadding));
    QBPDFDictionaryMap formResources = resources;
    formResources.insert(u"ProcSet"_s, QBPDFMakeArray({QBPDFMakeName(u"PDF"_s), QBPDFMakeName(u"Text"_s)}));
    // Black is set as the fill colour before the drawing, so it applies until the content picks
    // its own. The q and Q pair keeps the drawing's graphics state from leaking out.
    const QByteArray text = "/Tx BMC q 0 g " + reducedColorOperators(content) + " Q EMC";
    installNormalAppearance(qbpdf::makeFormXObject(text, QRectF(QPointF(0, 0), size()), QTransform(), formResources));
}

std::shared_ptr<QBPDFAnnotation> QBPDFAnnotationWidgetText::copy() const
{
    // The cast relies on the base copy being an object of this class, the kind newInstance()
    // creates.
    auto copied = std::static_pointer_cast<QBPDFAnnotationWidgetText>(QBPDFAnnotationWidget::copy());
    copied->m_quadding = m_quadding;
    copied->m_maxLength = m_maxLength;
    return copied;
}
