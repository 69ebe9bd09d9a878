/*
 * Makes the elements of a content tree, each a kind paired with a variant payload, and gives
 * access to what the payload holds. Several kinds share one payload type, so the kind has to be
 * checked before the payload is given a meaning. Three kinds can carry a child structure, which is
 * how the tree nests. associate() sets the link back from a payload to its node, and Node climbs
 * outward through that link.
 */
#include <QBPDFKit/content/QBPDFStreamElement.h>

#include <QBPDFKit/graphics/NodeRef.h>
#include <QBPDFKit/content/QBPDFContentPath.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include "support/ParseArena.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>

// Casting an unchecked integer would give an operation that has no enumerator, so values outside 0
// to 3, such as -1 or 4, give no result.
std::optional<QBPDFStreamTextOperation> qbpdf::streamTextOperationFromInteger(qint64 value)
{
    if (value < 0 || value > 3)
        return std::nullopt;
    return QBPDFStreamTextOperation(value);
}

QBPDFStreamElement QBPDFStreamElement::substream(std::shared_ptr<QBPDFStreamStructure> structure)
{
    return {Kind::substream, std::move(structure)};
}

QBPDFStreamElement QBPDFStreamElement::streamable(std::shared_ptr<QBPDFStreamable> object)
{
    return {Kind::streamable, std::move(object)};
}

QBPDFStreamElement QBPDFStreamElement::data(const QByteArray &bytes)
{
    return {Kind::data, bytes};
}

QBPDFStreamElement QBPDFStreamElement::path(std::shared_ptr<QBPDFContentPath> path)
{
    return {Kind::path, std::move(path)};
}

QBPDFStreamElement QBPDFStreamElement::clipPath(std::shared_ptr<QBPDFContentPath> path)
{
    return {Kind::clipPath, std::move(path)};
}

// The operation is kept beside the blob because PDF has several text-showing operators, and the
// blob alone would not tell which one was used.
QBPDFStreamElement QBPDFStreamElement::showText(QBPDFStreamTextOperation operation, std::shared_ptr<QBPDFTextBlob> blob)
{
    return {Kind::showText, TextShowing{operation, std::move(blob)}};
}

// The name is what the content refers to; the structure is the form's content and is what
// childStructure() returns.
QBPDFStreamElement QBPDFStreamElement::doX(const QString &name, std::shared_ptr<QBPDFStreamStructure> structure)
{
    return {Kind::doX, FormInvocation{name, std::move(structure)}};
}

// Shares its payload type with textMatrix(), which lets Node::matrix() read both kinds in the same
// way.
QBPDFStreamElement QBPDFStreamElement::cm(const QTransform &transform)
{
    return {Kind::cm, qbpdf::AffineMatrix::of(transform)};
}

QBPDFStreamElement QBPDFStreamElement::image(std::shared_ptr<QBPDFImage> image)
{
    return {Kind::image, std::move(image)};
}

QBPDFStreamElement QBPDFStreamElement::charSpacing(std::shared_ptr<QBPDFObjectReal> value)
{
    return {Kind::charSpacing, std::move(value)};
}

QBPDFStreamElement QBPDFStreamElement::wordSpacing(std::shared_ptr<QBPDFObjectReal> value)
{
    return {Kind::wordSpacing, std::move(value)};
}

QBPDFStreamElement QBPDFStreamElement::hScale(std::shared_ptr<QBPDFObjectReal> value)
{
    return {Kind::hScale, std::move(value)};
}

QBPDFStreamElement QBPDFStreamElement::leading(std::shared_ptr<QBPDFObjectReal> value)
{
    return {Kind::leading, std::move(value)};
}

QBPDFStreamElement QBPDFStreamElement::font(std::shared_ptr<QBPDFObjectName> name, std::shared_ptr<QBPDFObjectReal> size)
{
    return {Kind::font, FontSetting{std::move(name), std::move(size)}};
}

// Stored as a plain integer like lineCap() and lineJoin(); the kind alone tells the three apart.
QBPDFStreamElement QBPDFStreamElement::textRenderMode(QBPDFTextRenderingMode mode)
{
    return {Kind::textRenderMode, qint64(mode)};
}

QBPDFStreamElement QBPDFStreamElement::textRise(std::shared_ptr<QBPDFObjectReal> value)
{
    return {Kind::textRise, std::move(value)};
}

QBPDFStreamElement QBPDFStreamElement::textMatrix(const QTransform &transform)
{
    return {Kind::textMatrix, qbpdf::AffineMatrix::of(transform)};
}

QBPDFStreamElement QBPDFStreamElement::td(std::shared_ptr<QBPDFObjectReal> x, std::shared_ptr<QBPDFObjectReal> y)
{
    return {Kind::td, Offset{std::move(x), std::move(y)}};
}

// Kept apart from td() although the payload is the same: in PDF, TD also sets the leading to minus
// y, so 0 -14 TD moves down by 14 and makes the leading 14.
QBPDFStreamElement QBPDFStreamElement::tD(std::shared_ptr<QBPDFObjectReal> x, std::shared_ptr<QBPDFObjectReal> y)
{
    return {Kind::tD, Offset{std::move(x), std::move(y)}};
}

QBPDFStreamElement QBPDFStreamElement::lineWidth(std::shared_ptr<QBPDFObjectReal> value)
{
    return {Kind::lineWidth, std::move(value)};
}

QBPDFStreamElement QBPDFStreamElement::lineCap(qint64 value)
{
    return {Kind::lineCap, value};
}

QBPDFStreamElement QBPDFStreamElement::lineJoin(qint64 value)
{
    return {Kind::lineJoin, value};
}

QBPDFStreamElement QBPDFStreamElement::miterLimit(std::shared_ptr<QBPDFObjectReal> value)
{
    return {Kind::miterLimit, std::move(value)};
}

// The array and the phase travel together because one PDF operator sets both.
QBPDFStreamElement QBPDFStreamElement::dashPattern(std::shared_ptr<QBPDFObjectArray> array,
                                                   std::shared_ptr<QBPDFObjectReal> phase)
{
    return {Kind::dashPattern, DashSetting{std::move(array), std::move(phase)}};
}

QBPDFStreamElement QBPDFStreamElement::renderIntent(std::shared_ptr<QBPDFObjectName> name)
{
    return {Kind::renderIntent, std::move(name)};
}

QBPDFStreamElement QBPDFStreamElement::flatness(std::shared_ptr<QBPDFObjectReal> value)
{
    return {Kind::flatness, std::move(value)};
}

QBPDFStreamElement QBPDFStreamElement::gs(std::shared_ptr<QBPDFObjectName> name)
{
    return {Kind::gs, std::move(name)};
}

// The flag stands in for a second kind: PDF has one operator for stroking and another for filling,
// and the same holds for sc(), scn() and color().
QBPDFStreamElement QBPDFStreamElement::colorSpace(std::shared_ptr<QBPDFObjectName> name, bool stroking)
{
    return {Kind::colorSpace, NamedColorSpace{std::move(name), stroking}};
}

QBPDFStreamElement QBPDFStreamElement::sc(std::shared_ptr<QBPDFObjectArray> operands, bool stroking)
{
    return {Kind::sc, ColorOperands{std::move(operands), stroking}};
}

// The operands are an array of objects rather than a list of numbers, since scn may end with a
// pattern name.
QBPDFStreamElement QBPDFStreamElement::scn(std::shared_ptr<QBPDFObjectArray> operands, bool stroking)
{
    return {Kind::scn, ColorOperands{std::move(operands), stroking}};
}

QBPDFStreamElement QBPDFStreamElement::shade(std::shared_ptr<QBPDFObjectName> name)
{
    return {Kind::shade, std::move(name)};
}

// For the operators that choose a device colour space and set its components in one step, so both
// are stored together.
QBPDFStreamElement QBPDFStreamElement::color(QBPDFColorSpace colorSpace,
                                             const QList<std::shared_ptr<QBPDFObjectReal>> &components, bool stroking)
{
    return {Kind::color, DeviceColor{colorSpace, components, stroking}};
}

// A marked point encloses no content, so the structure field it shares with markedSequence() is
// null.
QBPDFStreamElement QBPDFStreamElement::markedPoint(std::shared_ptr<QBPDFObjectName> tag,
                                                   std::shared_ptr<QBPDFObjectDictionary> properties,
                                                   std::shared_ptr<QBPDFObjectName> propertiesName)
{
    return {Kind::markedPoint, Marking{std::move(tag), std::move(properties), std::move(propertiesName), nullptr}};
}

// The properties can come as a dictionary, as a name, or as both; isArtifact() reads the
// dictionary.
QBPDFStreamElement QBPDFStreamElement::markedSequence(std::shared_ptr<QBPDFObjectName> tag,
                                                      std::shared_ptr<QBPDFObjectDictionary> properties,
                                                      std::shared_ptr<QBPDFObjectName> propertiesName,
                                                      std::shared_ptr<QBPDFStreamStructure> structure)
{
    return {Kind::markedSequence,
            Marking{std::move(tag), std::move(properties), std::move(propertiesName), std::move(structure)}};
}

// Returns a reference, so looking at the child costs no reference counting. It stays valid while
// the element lives and is not assigned a new value.
const std::shared_ptr<QBPDFStreamStructure> &QBPDFStreamElement::childSlot() const
{
    // Gives kinds without a child something lasting to refer to. The other branches may refer to a
    // null pointer as well, so callers test the result in either case.
    static const std::shared_ptr<QBPDFStreamStructure> none;
    switch (m_kind) {
    case Kind::substream:
        return std::get<std::shared_ptr<QBPDFStreamStructure>>(m_payload);
    case Kind::doX:
        return std::get<FormInvocation>(m_payload).structure;
    case Kind::markedSequence:
        return std::get<Marking>(m_payload).structure;
    default:
        return none;
    }
}

// The copy shares ownership, so the child outlives a replaced element; use it when the tree may
// change during the work.
std::shared_ptr<QBPDFStreamStructure> QBPDFStreamElement::childStructure() const
{
    return childSlot();
}

// The bare pointer does not keep the child alive and suits a short look while the element stays in
// place.
QBPDFStreamStructure *QBPDFStreamElement::childStructureIf() const
{
    return childSlot().get();
}

// Const because it changes the object the payload points to, not the element. A copied element
// shares that object with the original, so the node associated last is the one it names. Empty
// payloads are skipped.
void QBPDFStreamElement::associate(const std::shared_ptr<qbpdf::Node> &node) const
{
    switch (m_kind) {
    case Kind::substream:
    case Kind::doX:
    case Kind::markedSequence:
        // This is the link Node::holder() follows; without it a nested node could not find its way
        // out of the structure.
        if (const auto child = childStructure())
            child->setNode(node);
        break;
    case Kind::path:
    case Kind::clipPath:
        if (const auto &path = std::get<std::shared_ptr<QBPDFContentPath>>(m_payload))
            path->setNode(node);
        break;
    case Kind::showText:
        // Text blobs and images take the node wrapped in a NodeRef, whereas paths and structures
        // take the node pointer itself.
        if (const auto &blob = std::get<TextShowing>(m_payload).blob)
            blob->setNodeRef(qbpdf::makeShared<qbpdf::NodeRef>(node));
        break;
    case Kind::image:
        if (const auto &image = std::get<std::shared_ptr<QBPDFImage>>(m_payload))
            image->setNode(qbpdf::makeShared<qbpdf::NodeRef>(node));
        break;
    default:
        break;
    }
}

// True for a marked sequence tagged Artifact whose Subtype equals the argument exactly, including
// case.
bool QBPDFStreamElement::isArtifact(const QString &subtype) const
{
    if (m_kind != Kind::markedSequence)
        return false;
    const auto &marking = std::get<Marking>(m_payload);
    // Without a properties dictionary the answer is false, even if the element carries a
    // properties name.
    if (!marking.tag || marking.tag->stringValue() != QLatin1String("Artifact") || !marking.properties)
        return false;
    const auto value = marking.properties->object(QStringLiteral("Subtype"));
    return QBPDFStringValueOf(value) == subtype;
}
