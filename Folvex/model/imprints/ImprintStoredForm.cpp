/*
 * Keeps a page object's points, colour and lock in step with the property dictionary of its engine
 * object, and answers questions about that object's annotation flags. read() fills the geometry,
 * m_color and m_locked from the dictionary, and baseDictionary() turns the same state back into
 * dictionary keys. Direct writes copy the whole dictionary, replace one key and store it again, so
 * keys added by other classes survive. The engine object may be absent; the flag questions then
 * answer false.
 */
#include "model/imprints/ImprintStoredForm.h"

#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/RZControlPointData.h"
#include "model/imprints/RZImprintPageLink.h"
#include "model/imprints/RZPDFImprint.h"
#include "platform/QBLogging.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationFreeText.h>
#include <QBPDFKit/annotations/QBPDFAnnotationText.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/page/QBPDFImprint.h>

using namespace Qt::StringLiterals;

namespace {

const QString kControlPoints = QString::fromLatin1(ImprintStoredForm::kControlPointsKey);
const QString kLocked = QString::fromLatin1(ImprintStoredForm::kLockedKey);
const QString kColor = QString::fromLatin1(ImprintStoredForm::kColorKey);

// The engine annotation whose Locked flag is the object's lock, for classes that keep it there.
std::shared_ptr<QBPDFAnnotation> lockingAnnotation(const RZPDFImprint &imprint)
{
    if (!imprint.capabilities().lockIsAnnotationFlag)
        return nullptr;
    // Null as well when the engine object is absent or is no annotation; locked() and setLocked()
    // then fall back to m_locked.
    return std::dynamic_pointer_cast<QBPDFAnnotation>(imprint.pdfImprint());
}

} // namespace

void ImprintStoredForm::read()
{
    const auto engine = m_imprint.pdfImprint();
    // A copy taken before the points are set: setting them writes to the engine's dictionary,
    // while colour and lock below still come from what was stored.
    const std::optional<QVariantMap> dictionary = engine ? engine->dictionary() : std::nullopt;
    if (dictionary && dictionary->contains(kControlPoints))
        readStoredPoints(dictionary->value(kControlPoints));
    else
        m_imprint.geometry().setBaseControlPointsFromPDFImprint();
    // With an engine object but no stored colour the colour stays unset, so hasColor() is false
    // and alphaValue() gives 1.0.
    m_color = engine ? std::nullopt : std::optional<QBPDFColor>(QBPDFColor::blackColor());
    // A value of another type counts as no colour; it is not converted.
    if (dictionary && dictionary->value(kColor).metaType() == QMetaType::fromType<QBPDFColor>())
        m_color = dictionary->value(kColor).value<QBPDFColor>();
    m_locked = dictionary && dictionary->value(kLocked).toBool();
}

void ImprintStoredForm::readStoredPoints(const QVariant &stored)
{
    ImprintGeometry &geometry = m_imprint.geometry();
    // Points of the wrong type or that fail to decode are logged and replaced by the engine
    // rectangle's, so bad data does not stop the object from being read.
    if (stored.metaType() != QMetaType::fromType<QByteArray>()) {
        QBLogging::write(u"Ignoring stored control points of type %1"_s.arg(QString::fromLatin1(stored.typeName())));
        geometry.setBaseControlPointsFromPDFImprint();
        return;
    }
    const RZControlPointData::Decoded decoded = RZControlPointData::decode(stored.toByteArray());
    if (!decoded.points) {
        QBLogging::write(u"Ignoring stored control points: "_s + decoded.problem);
        geometry.setBaseControlPointsFromPDFImprint();
        return;
    }
    RZControlPoints points = *decoded.points;
    // No null check is needed: read() comes here only after finding the key in the engine object's
    // own dictionary.
    const QTransform matrix = m_imprint.pdfImprint()->matrix();
    if (!matrix.isIdentity())
        points.transform(matrix);
    geometry.setControlPoints(points);
}

void ImprintStoredForm::pushControlPointsToPDFDictionary()
{
    const auto engine = m_imprint.pdfImprint();
    if (!engine)
        return;
    QVariantMap dictionary = engine->dictionary().value_or(QVariantMap());
    dictionary.insert(kControlPoints, RZControlPointData::encode(m_imprint.geometry().controlPoints()));
    engine->setDictionary(dictionary);
}

QVariantMap ImprintStoredForm::baseDictionary() const
{
    QVariantMap dictionary{{kControlPoints, RZControlPointData::encode(m_imprint.geometry().controlPoints())},
                           {kLocked, m_locked}};
    // Leaving the key out is how "no colour" is stored; read() turns the missing key back into an
    // unset colour.
    if (m_color)
        dictionary.insert(kColor, QVariant::fromValue(*m_color));
    return dictionary;
}

void ImprintStoredForm::setColor(const std::optional<QBPDFColor> &color)
{
    // Set before rendering, because the dictionary a re-render stores takes its colour from
    // m_color through baseDictionary().
    m_color = color;
    m_imprint.content().rerender();
}

bool ImprintStoredForm::isAnnotation() const
{
    const auto engine = m_imprint.pdfImprint();
    return engine && engine->imprintType() == 2;
}

bool ImprintStoredForm::isFormWidget() const
{
    return std::dynamic_pointer_cast<QBPDFAnnotationWidget>(m_imprint.pdfImprint()) != nullptr;
}

bool ImprintStoredForm::readOnly() const
{
    const auto widget = std::dynamic_pointer_cast<QBPDFAnnotationWidget>(m_imprint.pdfImprint());
    return widget && (widget->fieldReadOnly() || widget->readOnly());
}

bool ImprintStoredForm::isHiddenForScreen() const
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(m_imprint.pdfImprint());
    // NoView counts here but not in isAlwaysHidden(), which shouldPrint() asks, so an object kept
    // off the screen by NoView can still print.
    return annotation && (annotation->isHidden() || annotation->isNoView());
}

bool ImprintStoredForm::isAlwaysHidden() const
{
    const auto annotation = std::dynamic_pointer_cast<QBPDFAnnotation>(m_imprint.pdfImprint());
    return annotation && annotation->isHidden();
}

bool ImprintStoredForm::shouldPrint() const
{
    const auto engine = m_imprint.pdfImprint();
    if (!engine)
        return false;
    const auto owner = m_imprint.pageLink();
    // Without a page link, or without choices from it, free text and notes go by their flags like
    // other objects. With choices, the answer is returned before the print and Hidden flags are
    // looked at.
    const auto choices = owner ? owner->documentPrintChoices() : std::nullopt;
    if (choices && std::dynamic_pointer_cast<QBPDFAnnotationFreeText>(engine))
        return choices->comments;
    if (choices && std::dynamic_pointer_cast<QBPDFAnnotationText>(engine))
        return choices->notes;
    return engine->flagPrint() && !isAlwaysHidden();
}

void ImprintStoredForm::setFlatten(bool flatten)
{
    if (const auto engine = m_imprint.pdfImprint())
        engine->setFlatten(flatten);
}

bool ImprintStoredForm::locked() const
{
    if (const auto annotation = lockingAnnotation(m_imprint))
        return annotation->isLocked();
    return m_locked;
}

void ImprintStoredForm::setLocked(bool locked)
{
    // The annotation's flag is the only record for these objects: m_locked is left alone, and
    // locked() does not read it while such an annotation is found.
    if (const auto annotation = lockingAnnotation(m_imprint)) {
        annotation->setFlag(QBPDFAnnotation::kFlagLocked, locked);
        return;
    }
    m_locked = locked;
    // The lock is saved with the object's dictionary, which only a re-render rewrites otherwise.
    const auto engine = m_imprint.pdfImprint();
    // Without an engine object the lock stays in m_locked, from where baseDictionary() picks it
    // up.
    if (!engine)
        return;
    QVariantMap dictionary = engine->dictionary().value_or(QVariantMap());
    dictionary.insert(kLocked, locked);
    engine->setDictionary(dictionary);
}
