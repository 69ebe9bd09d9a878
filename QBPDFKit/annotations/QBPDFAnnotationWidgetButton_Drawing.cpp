#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>

#include "annotations/DrawingLift.h"
#include "annotations/FieldChain.h"
#include "platform/GuiApplication.h"
#include "platform/PlatformPDFContext.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/platform/PlatformFont.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// The font name of a push button drawing's text in its appearance's resources.
const QByteArray kButtonFontName = "FVFont";

}

void QBPDFAnnotationWidgetButton::dropButtonPDF()
{
    m_lastPDFData.clear();
    dropCachedAppearancePDF();
}

void QBPDFAnnotationWidgetButton::takeTurnedRecord()
{
    QBPDFAnnotationWidget::takeTurnedRecord();
    // The button's look is made at its size, which a quarter turn swaps.
    dropButtonPDF();
}

QByteArray QBPDFAnnotationWidgetButton::pdfDataForAppearanceStream(const std::shared_ptr<QBPDFObjectStream> &stream,
                                                                   const QRectF &mediaBox)
{
    return stream ? onePagePDFOfAppearance(stream, QRectF(QPointF(0, 0), mediaBox.size())) : QByteArray();
}

QByteArray QBPDFAnnotationWidgetButton::pdfDataForButton()
{
    if (!m_lastPDFData.isEmpty())
        return m_lastPDFData;
    const auto appearanceDictionary = appearance() ? appearance() : annotDict()->dictionaryFor(u"AP"_s);
    const QBPDFObjectPtr normal = appearanceDictionary ? appearanceDictionary->object(u"N"_s) : nullptr;
    std::shared_ptr<QBPDFObjectStream> stream = normal ? normal->asStream() : nullptr;
    if (const auto states = !stream && normal ? normal->asDictionary() : nullptr) {
        const QString shown = qbpdf::appearanceState(annotDict(), states);
        const QBPDFObjectPtr state = shown.isEmpty() ? nullptr : states->object(shown);
        stream = state ? state->asStream() : nullptr;
    }
    if (!stream)
        return QByteArray();
    m_lastPDFData = pdfDataForAppearanceStream(stream, rect());
    return m_lastPDFData;
}

QByteArray QBPDFAnnotationWidgetButton::PDFDataOfAppearanceForIconOfSize(QSizeF size, QBPDFButtonType buttonType)
{
    if (buttonType == QBPDFButtonTypePush)
        return QByteArray();
    const QBPDFColor black = QBPDFColor::blackColor();
    const QByteArray content = buttonType == QBPDFButtonTypeRadio
                                   ? radioAppearanceData(size, true, black, std::nullopt, black, Circle, true)
                                   : checkboxAppearanceData(size, true, black, std::nullopt, black, Check, true);
    const QRectF box(QPointF(0, 0), size);
    return pdfDataForAppearanceStream(qbpdf::makeFormXObject(content, box, QTransform(), {}), box);
}

void QBPDFAnnotationWidgetButton::draw(QPainter &painter, bool pressed) const
{
    const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(qAbs(size().width()), qAbs(size().height()))).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(bounds, 8, 8);
    const auto border = borderColor();
    const auto fill = pressed ? border : widgetFillColor();
    painter.save();
    if (fill)
        painter.fillPath(path, fill->toQColor());
    painter.setPen(QPen(border.value_or(QBPDFColor::blackColor()).toQColor(), 1));
    painter.drawPath(path);
    painter.setClipPath(path);
    const QString caption = title().isEmpty() ? u"Submit"_s : title();
    painter.setFont(qbpdf::PlatformFont::systemFont(12).font());
    painter.setPen(textColor().toQColor());
    painter.drawText(bounds, Qt::AlignCenter, caption);
    painter.restore();
}

QByteArray QBPDFAnnotationWidgetButton::pdfDataForState(bool pressed) const
{
    if (!qbpdf::guiApplicationRunning()) {
        qbpdf::logLine(u"Skipping the push button drawing: drawing needs a GUI application"_s);
        return QByteArray();
    }
    qbpdf::PlatformPDFContext context;
    draw(context.beginPage(QRectF(QPointF(0, 0), size())), pressed);
    context.endPage();
    return context.close();
}

// The drawing's font is renamed to the appearance's own name by whole name tokens, and every
// resource the drawing uses is copied with it.
bool QBPDFAnnotationWidgetButton::update(const std::shared_ptr<QBPDFDocument> &drawing)
{
    const auto lift = qbpdf::DrawingLift::liftFirstPageWithFontNamed(drawing, QPointF(0, 0), kButtonFontName);
    if (!lift)
        return false;
    QBPDFDictionaryMap resources = lift->resources;
    resources.insert(u"ProcSet"_s, QBPDFMakeArray({QBPDFMakeName(u"PDF"_s), QBPDFMakeName(u"Text"_s)}));
    installNormalAppearance(qbpdf::makeFormXObject(lift->content, QRectF(QPointF(0, 0), size()), QTransform(), resources));
    return true;
}

QByteArray QBPDFAnnotationWidgetButton::submitAppearanceData()
{
    try {
        const auto drawing = QBPDFDocument::initWithData(pdfDataForState(false));
        if (drawing && update(drawing))
            return qbpdf::DrawingLift::firstPageContent(drawing);
    } catch (const qbpdf::NamedException &exception) {
        qbpdf::logLine(u"push button appearance could not be made: %1"_s.arg(exception.reason()));
    }
    return QByteArray();
}

// The on and off appearances are the drawn stream itself, with its resources, so that the
// states of the dictionary's "AP" show the caption as the held appearance does.
void QBPDFAnnotationWidgetButton::regeneratePushButton()
{
    if (submitAppearanceData().isEmpty())
        return;
    const auto drawn = appearance()->streamFor(u"N"_s);
    const auto appearanceDictionary = appearance();
    setupWithStreams(drawn, drawn);
    setAppearance(appearanceDictionary);
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFAnnotationWidgetButton::actionDict() const
{
    if (const auto action = annotDict()->dictionaryFor(u"A"_s))
        return action;
    const auto additional = annotDict()->dictionaryFor(u"AA"_s);
    return additional ? additional->dictionaryFor(u"D"_s) : nullptr;
}

qint64 QBPDFAnnotationWidgetButton::flags() const
{
    const auto action = actionDict();
    return action ? action->integerFor(u"Flags"_s).value_or(0) : 0;
}

QString QBPDFAnnotationWidgetButton::submitURLString() const
{
    const auto action = actionDict();
    if (!action || qbpdf::fieldText(action->object(u"S"_s)) != "SubmitForm"_L1)
        return QString();
    return submitURLOf(action);
}

QString QBPDFAnnotationWidgetButton::submitURLOf(const std::shared_ptr<QBPDFObjectDictionary> &action)
{
    const auto file = action ? action->dictionaryFor(u"F"_s) : nullptr;
    if (!file)
        return QString();
    if (qbpdf::fieldText(file->object(u"FS"_s)) != "URL"_L1) {
        qbpdf::logLine(u"SubmitForm does not have FS URL entry"_s);
        return QString();
    }
    return qbpdf::fieldText(file->object(u"F"_s));
}
