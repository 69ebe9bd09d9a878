/*
 * Keeps a text field's default appearance string (/DA) in step with its font, size and colour. The
 * string is parsed into a font name, a size and two character ranges; setters replace the text in
 * one range, store the result on the widget and parse again. Those ranges are offsets into the
 * string last parsed, so an edit must be followed by a parse before the other range is used.
 * updateTextColor() goes on to redraw through updateWithString(), while setFontName() wraps the
 * current drawing as it is.
 */
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>

#include "annotations/DrawingLift.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/platform/PlatformFont.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

using namespace Qt::StringLiterals;

namespace {

// A name that is not installed gives the system font at the same size, so callers need no failure
// path.
qbpdf::PlatformFont installedFont(const QString &name, double size)
{
    return qbpdf::PlatformFont::fontWithName(name, size).value_or(qbpdf::PlatformFont::systemFont(size));
}

// Removes every font operator after `from`: from the last "/" before each later " Tf" through "Tf".
QString withoutLaterFontOperators(QString text, qsizetype from)
{
    while (true) {
        const qsizetype op = text.indexOf(u" Tf"_s, from);
        const qsizetype slash = op < 0 ? -1 : text.lastIndexOf(u'/', op);
        // Covers both ends of the search: no further operator, where `slash` is -1, and a slash
        // that belongs to the part before `from`.
        if (slash < from)
            return text;
        // In "/Helv 12 Tf 0 g /F1 9 Tf" with `from` at 11, the slash is at 16 and " Tf" at 21, so
        // 8 characters go and "/Helv 12 Tf 0 g " remains.
        text.remove(slash, op + 3 - slash);
    }
}

}

qbpdf::DefaultAppearance QBPDFAnnotationWidgetText::parseDAGetFontSizeColor(const QString &text)
{
    const qbpdf::DefaultAppearance parsed = parseDA(text);
    m_colorRange = parsed.colorRange;
    m_fontRange = parsed.fontRange;
    // A string without a size keeps the previous one, whereas a missing font name clears
    // m_fontName below.
    if (parsed.fontSize)
        m_fontSize = *parsed.fontSize;
    // Automatic sizing is picked up only until the first successful update. Nothing here switches
    // it off again.
    if (parsed.autoSize() && !m_updatedOnce)
        m_sizeToFit = true;
    m_fontName = parsed.fontName.value_or(QString());
    return parsed;
}

qbpdf::DefaultAppearance QBPDFAnnotationWidgetText::getFontNameAndSizeAndColor()
{
    const QString text = inheritedDefaultAppearance();
    if (text.isNull()) {
        // Without a /DA the old offsets would point into a string that no longer applies. Font
        // name and size keep their values.
        m_colorRange = m_fontRange = {};
        return {};
    }
    return parseDAGetFontSizeColor(text);
}

void QBPDFAnnotationWidgetText::setFontSize(double size)
{
    const QString text = inheritedDefaultAppearance();
    // Without a font in the string there is no resource name to reuse, so the size stays
    // unchanged.
    if (text.isNull() || !parseDAGetFontSizeColor(text).fontName)
        return;
    // The resource name as written ("Helv" of "/Helv 0 Tf"), not its regular font name.
    const QString resource = text.mid(m_fontRange.location + 1, m_fontRange.length).section(u' ', 0, 0);
    parseDAGetFontSizeColor(
        rewriteDefaultAppearance(text, m_fontRange, qbpdf::DefaultAppearance::fontOperator(resource, size)));
}

void QBPDFAnnotationWidgetText::setDefaultValue(const QBPDFObjectPtr &value)
{
    // Strings read from the file keep their bytes; only new, unbound ones are bound.
    const bool text = value && value->objectType() == QBPDFObjectTypeString && !value->holder() && annotDict();
    // A value that already has a holder, or is not a string, is passed on as it is.
    QBPDFAnnotationWidget::setDefaultValue(text ? QBPDFMakeStringWithDocument(value->stringValue(), annotDict()->holder()) : value);
}

void QBPDFAnnotationWidgetText::setFieldName(const QString &name)
{
    QBPDFAnnotationWidget::setFieldName(name);
    const auto widget = annotDict();
    // /T is written here only when the widget is its own field or has no field dictionary. Under a
    // parent just the last part of the name is stored, so "form.address.city" becomes "city".
    if (widget && (!fieldDictionary() || fieldDictionary() == widget))
        widget->setObject(u"T"_s, QBPDFMakeStringWithDocument(parentDictionary() ? name.section(u'.', -1) : name,
                                                             widget->holder()));
}

// Differs from the base class when /MK or its /BC is missing: the answer is black instead of no
// colour.
std::optional<QBPDFColor> QBPDFAnnotationWidgetText::borderColor() const
{
    const auto characteristics = annotDict() ? annotDict()->dictionaryFor(u"MK"_s) : nullptr;
    if (!characteristics || !characteristics->object(u"BC"_s))
        return QBPDFColor::blackColor();
    return QBPDFAnnotationWidget::borderColor();
}

QString QBPDFAnnotationWidgetText::rewriteDefaultAppearance(const QString &text, qbpdf::DefaultAppearance::Range &range,
                                                            const QString &op)
{
    const QString rewritten = qbpdf::DefaultAppearance::replaced(text, range, op);
    // Goes into the widget's own dictionary even if the text was inherited, so the parent and the
    // form's default stay unchanged for other fields.
    annotDict()->setObject(u"DA"_s, QBPDFMakeStringWithDocument(rewritten, annotDict()->holder()));
    return rewritten;
}

bool QBPDFAnnotationWidgetText::updateTextColor(const std::optional<QBPDFColor> &color, const QString &fontName,
                                                double pointSize, const QString &text)
{
    QString appearanceText = inheritedDefaultAppearance();
    if (appearanceText.isNull())
        appearanceText = u""_s;
    if (color) {
        appearanceText = rewriteDefaultAppearance(appearanceText, m_colorRange, qbpdf::DefaultAppearance::colorOperator(*color));
        // The new colour operator may differ in length and shift the font range. If "0 g" before
        // "/Helv 12 Tf" becomes "1 0 0 rg", the font moves from offset 4 to 9, and replacing at
        // the old offset would damage the string.
        parseDAGetFontSizeColor(appearanceText);
    }
    // A null name means keep the current font; an empty one counts as a change.
    const QString name = fontName.isNull() ? m_fontName : fontName;
    if (name != m_fontName || pointSize != m_fontSize || m_sizeToFit) {
        const qbpdf::PlatformFont font = installedFont(qbpdf::PlatformFont::postscriptNameFromFullName(name), pointSize);
        const QString pdfName = QBPDFFont::abbreviatedNameForFont(font)->stringValue();
        // Size 0 is how a default appearance asks for automatic sizing, so the real size serves
        // only to obtain the font.
        const QString op = qbpdf::DefaultAppearance::fontOperator(pdfName, m_sizeToFit ? 0 : font.size());
        appearanceText = rewriteDefaultAppearance(appearanceText, m_fontRange, op);
        m_fontName = pdfName;
        parseDAGetFontSizeColor(appearanceText);
    }
    // By now the new /DA is stored, and it stays even when there is no drawing and false is
    // returned.
    const bool drawn = updateWithString(text);
    if (drawn)
        m_updatedOnce = true;
    return drawn;
}

// The drawing's content inside a /Tx marked sequence, with the drawing's own resources and
// media box; a null stream without a drawing.
std::shared_ptr<QBPDFObjectStream> QBPDFAnnotationWidgetText::wrappedDrawing() const
{
    const auto drawing = document();
    if (!drawing || drawing->pages().isEmpty())
        return nullptr;
    const auto page = drawing->pages().first()->pageDictionary();
    QByteArray content = qbpdf::DrawingLift::firstPageContent(drawing);
    // Only a final white-space byte goes, so an operator at the very end stays whole.
    if (!content.isEmpty() && QBPDFIsWhitespace(content.back()))
        content.chop(1);
    const QByteArray eol = drawing->EOL();
    const QByteArray data = "/Tx BMC" + eol + content + eol + "EMC\n";
    // The page's own box wins, with the one on the document's page tree object as the fallback. If
    // neither exists, the form gets no /BBox.
    QBPDFObjectPtr box = page ? page->object(u"MediaBox"_s) : nullptr;
    if (!box && drawing->pagesObject())
        box = drawing->pagesObject()->object(u"MediaBox"_s);
    const QBPDFObjectPtr resources = page ? page->objectFromAncestorsForKey(u"Resources"_s) : nullptr;
    // /Length counts the marked sequence around the content too, and matches the range given to
    // the stream below.
    QBPDFDictionaryMap entries{{u"Type"_s, QBPDFMakeName(u"XObject"_s)},
                               {u"Subtype"_s, QBPDFMakeName(u"Form"_s)},
                               {u"Length"_s, QBPDFMakeInteger(data.size())}};
    if (box)
        entries.insert(u"BBox"_s, box);
    if (resources)
        entries.insert(u"Resources"_s, resources);
    return QBPDFMakeStream(entries, data, {0, quint64(data.size())});
}

void QBPDFAnnotationWidgetText::setFontName(const QString &, double size, const QString &text)
{
    setValue(QBPDFMakeStringWithDocument(text, annotDict()->holder()));
    // Without a drawing the old appearance stays in place, but the default appearance is still
    // rewritten below.
    if (const auto stream = wrappedDrawing()) {
        setAppearance(QBPDFMakeDictionary({{u"N"_s, QBPDFMakeReference(stream)}}));
        dropCachedAppearancePDF();
        m_updatedOnce = true;
    }
    QString appearanceText = inheritedDefaultAppearance();
    if (appearanceText.isNull())
        appearanceText = u""_s;
    const qbpdf::PlatformFont font = installedFont(m_fontName, size);
    const QString pdfName = QBPDFFont::abbreviatedNameForFont(font)->stringValue();
    appearanceText = qbpdf::DefaultAppearance::replaced(appearanceText, m_fontRange,
                                                        qbpdf::DefaultAppearance::fontOperator(pdfName, m_sizeToFit ? 0 : font.size()));
    // In a default appearance a later font operator overrides an earlier one, so leftovers behind
    // the replaced range are removed.
    appearanceText = withoutLaterFontOperators(appearanceText, m_fontRange.location + m_fontRange.length).trimmed();
    annotDict()->setObject(u"DA"_s, QBPDFMakeStringWithDocument(appearanceText, annotDict()->holder()));
    annotDict()->setObject(u"Q"_s, QBPDFMakeInteger(justification()));
    m_fontName = font.postScriptName();
    m_fontSize = font.size();
    // Refreshes both ranges for the final, trimmed string, and replaces the font name set just
    // above with the one parsed from it.
    parseDAGetFontSizeColor(appearanceText);
}
