/*
 * Draws form widgets from their values, for display. `form` picks the content by widget class:
 * textContent writes one line of text in the widget's default appearance, and buttonContent leaves
 * the glyph to the button class. linesForm lays out several lines without a widget, and pdfData
 * wraps the result of `form` into a page. Empty content stands for "nothing to draw" throughout
 * and ends as a null form or empty data.
 */
#include "annotations/FieldDisplayAppearance.h"

#include "annotations/DrawingLift.h"
#include "page/ImprintPagePDF.h"
#include "security/Windows1252.h"

#include <QBPDFKit/annotations/DefaultAppearance.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetText.h>
#include <QBPDFKit/graphics/ColorConversions.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// The content and the "Font" resource both take the name from here; if they differed, the text
// would have no font.
const QString kFontName = u"FVHelv"_s;
// Text starts this far from the left edge, as readers inset field text.
constexpr double kTextInset = 2;
constexpr double kLargestFittedSize = 12;
// Helvetica's cap height as a part of the font size, to centre a line of capitals.
constexpr double kCapHeight = 0.718;

QBPDFDictionaryMap helveticaResources()
{
    const auto font = QBPDFMakeDictionary({{u"Type"_s, QBPDFMakeName(u"Font"_s)},
                                           {u"Subtype"_s, QBPDFMakeName(u"Type1"_s)},
                                           {u"BaseFont"_s, QBPDFMakeName(u"Helvetica"_s)},
                                           {u"Encoding"_s, QBPDFMakeName(u"WinAnsiEncoding"_s)}});
    return {{u"Font"_s, QBPDFMakeDictionary({{kFontName, font}})}};
}

QByteArray textContent(const QBPDFAnnotationWidgetText &text, QSizeF size)
{
    const QString value = text.valueTexts().value(0);
    if (value.isEmpty())
        return QByteArray();
    const DefaultAppearance appearance = DefaultAppearance::parse(text.inheritedDefaultAppearance());
    // A height of 14 leaves 10 between the insets, which gives about 9.29; a height of 20 would
    // give 14.86 and is held at 12. Below a height of 4 the result is negative, which the lower
    // bound of 1 in the next line catches.
    const double fitted = std::min(kLargestFittedSize, (size.height() - 2 * kTextInset) / kCapHeight / 1.5);
    const double fontSize = appearance.fontSize && *appearance.fontSize > 0 ? *appearance.fontSize : std::max(1.0, fitted);
    const QBPDFColor color = appearance.color.value_or(QBPDFColor::blackColor());
    // With a height of 20 and size 12 the capitals are 8.616 high, so the baseline lies at 5.692
    // and the space above and below is equal.
    const double baseline = (size.height() - fontSize * kCapHeight) / 2;
    // The font's encoding is WinAnsi: what it has no code for is left out, as readers leave it.
    const QString shown = text.password() ? QString(value.size(), u'*') : value;
    // The text is written as a hex string, "Hi" as <4869>, so parentheses and backslashes in a
    // value need no escaping.
    return "/Tx BMC q " + colorOperatorString(color, false).toLatin1() + " BT /" + kFontName.toLatin1() + ' '
           + QByteArray::number(fontSize, 'f', 3) + " Tf " + QByteArray::number(kTextInset, 'f', 3) + ' ' + QByteArray::number(baseline, 'f', 3)
           + " Td <" + encodeWindows1252Dropping(shown).toHex() + "> Tj ET Q EMC";
}

QByteArray buttonContent(const QBPDFAnnotationWidgetButton &button, QSizeF size)
{
    if (button.buttonType() == QBPDFButtonTypePush)
        return QByteArray();
    const QString value = button.valueTexts().value(0);
    // A radio button that exports "A" stays off while the field's value is "B". Without an export
    // value, anything but an empty value or "Off" turns the button on.
    const bool on = !value.isEmpty() && value != u"Off"_s && (button.exportValue().isEmpty() || value == button.exportValue());
    const auto border = button.borderColor(), fill = button.widgetFillColor();
    // Border and fill may stay unset, but the glyph needs a colour: it takes the border's, else
    // black.
    const auto glyph = border.value_or(QBPDFColor::blackColor());
    const auto data = button.buttonType() == QBPDFButtonTypeRadio ? &QBPDFAnnotationWidgetButton::radioAppearanceData
                                                                   : &QBPDFAnnotationWidgetButton::checkboxAppearanceData;
    return data(size, on, border, fill, glyph, button.appearanceStyle(), true);
}

} // namespace

std::shared_ptr<QBPDFObjectStream> FieldDisplayAppearance::form(const QBPDFAnnotation &annotation)
{
    // The size may be negative; its absolute value keeps the box at the origin. A width or height
    // of 0 ends here.
    const QSizeF size(qAbs(annotation.size().width()), qAbs(annotation.size().height()));
    if (size.isEmpty())
        return nullptr;
    QByteArray content;
    QBPDFDictionaryMap resources;
    if (const auto *text = dynamic_cast<const QBPDFAnnotationWidgetText *>(&annotation)) {
        content = textContent(*text, size);
        resources = helveticaResources();
    } else if (const auto *button = dynamic_cast<const QBPDFAnnotationWidgetButton *>(&annotation)) {
        content = buttonContent(*button, size);
    }
    if (content.isEmpty())
        return nullptr;
    // Left uncompressed: every caller reads it back at once.
    return makeUncompressedFormXObject(content, QRectF(QPointF(0, 0), size), QTransform(), resources);
}

std::shared_ptr<QBPDFObjectStream> FieldDisplayAppearance::linesForm(QSizeF size, const QStringList &lines)
{
    if (lines.isEmpty() || size.isEmpty())
        return nullptr;
    // Four lines in a height of 40 get size 9, with baselines at 29, 20, 11 and 2. With too many
    // lines the size stops at 1, and those that fall below the box are clipped.
    const double fontSize = std::clamp((size.height() - 2 * kTextInset) / double(lines.size()), 1.0, kLargestFittedSize);
    QByteArray content = "BT /" + kFontName.toLatin1() + ' ' + QByteArray::number(fontSize, 'f', 3) + " Tf "
                         + QByteArray::number(kTextInset, 'f', 3) + ' '
                         + QByteArray::number(size.height() - kTextInset - fontSize, 'f', 3) + " Td";
    // "Td" moves from the start of the current line, not from the end of its text, so x stays at
    // the inset and y drops by one font size.
    for (const QString &line : lines)
        content += " <" + encodeWindows1252Dropping(line).toHex() + "> Tj 0 -" + QByteArray::number(fontSize, 'f', 3) + " Td";
    return makeUncompressedFormXObject(content + " ET", QRectF(QPointF(0, 0), size), QTransform(), helveticaResources());
}

QByteArray FieldDisplayAppearance::pdfData(const QBPDFAnnotation &annotation)
{
    // Written straight out, not through a blank document: forms may have thousands of fields
    // drawn this way.
    const auto look = form(annotation);
    return look ? ImprintPagePDF::dataForForm(look) : QByteArray();
}

} // namespace qbpdf
