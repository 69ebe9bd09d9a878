#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/geometry/AffineMatrix.h>
#include <QBPDFKit/graphics/QBPDFColorSpace.h>

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>
#include <variant>

namespace qbpdf {
class Node;
}
class QBPDFContentPath;
class QBPDFImage;
class QBPDFObjectArray;
class QBPDFObjectDictionary;
class QBPDFObjectName;
class QBPDFObjectReal;
class QBPDFStreamStructure;
class QBPDFStreamable;
class QBPDFTextBlob;

// The text rendering mode, the operand of "Tr".
using QBPDFTextRenderingMode = quint8;

// The text-showing operators, by the integer the content parser passes.
enum class QBPDFStreamTextOperation : quint8 { singleQuote = 0, doubleQuote = 1, showString = 2, showArray = 3 };
namespace qbpdf {
// A value only for 0 to 3.
QBPDFKIT_EXPORT std::optional<QBPDFStreamTextOperation> streamTextOperationFromInteger(qint64 value);
} // namespace qbpdf

// One content-stream operation with its operands, a verbatim run of content bytes, or a child
// structure. A value: copying shares the payload objects. Main thread.
class QBPDFKIT_EXPORT QBPDFStreamElement
{
public:
    enum class Kind : quint8 {
        substream, streamable, data, path, clipPath, showText, doX, cm, image, charSpacing, wordSpacing,
        hScale, leading, font, textRenderMode, textRise, textMatrix, td, tD, lineWidth, lineCap, lineJoin,
        miterLimit, dashPattern, renderIntent, flatness, gs, colorSpace, sc, scn, shade, color, markedPoint,
        markedSequence, pushGS, popGS, beginText, endText, tStar, noop, bx, ex
    };

    struct TextShowing
    {
        QBPDFStreamTextOperation operation;
        std::shared_ptr<QBPDFTextBlob> blob;
    };
    struct FormInvocation
    {
        QString name;
        std::shared_ptr<QBPDFStreamStructure> structure;
    };
    struct FontSetting
    {
        std::shared_ptr<QBPDFObjectName> name;
        std::shared_ptr<QBPDFObjectReal> size;
    };
    struct Offset
    {
        std::shared_ptr<QBPDFObjectReal> x;
        std::shared_ptr<QBPDFObjectReal> y;
    };
    struct DashSetting
    {
        std::shared_ptr<QBPDFObjectArray> array;
        std::shared_ptr<QBPDFObjectReal> phase;
    };
    struct NamedColorSpace
    {
        std::shared_ptr<QBPDFObjectName> name;
        bool stroking;
    };
    struct ColorOperands
    {
        std::shared_ptr<QBPDFObjectArray> operands;
        bool stroking;
    };
    struct DeviceColor
    {
        QBPDFColorSpace colorSpace;
        QList<std::shared_ptr<QBPDFObjectReal>> components;
        bool stroking;
    };
    // A marked point (no structure) or a marked-content sequence (its contents as structure).
    struct Marking
    {
        std::shared_ptr<QBPDFObjectName> tag;
        std::shared_ptr<QBPDFObjectDictionary> properties;
        std::shared_ptr<QBPDFObjectName> propertiesName;
        std::shared_ptr<QBPDFStreamStructure> structure;
    };

    using Payload = std::variant<std::monostate, std::shared_ptr<QBPDFStreamStructure>, std::shared_ptr<QBPDFStreamable>,
                                 QByteArray, std::shared_ptr<QBPDFContentPath>, TextShowing, FormInvocation, qbpdf::AffineMatrix,
                                 std::shared_ptr<QBPDFImage>, std::shared_ptr<QBPDFObjectReal>, FontSetting, qint64,
                                 Offset, DashSetting, std::shared_ptr<QBPDFObjectName>, NamedColorSpace, ColorOperands,
                                 DeviceColor, Marking>;

    static QBPDFStreamElement substream(std::shared_ptr<QBPDFStreamStructure> structure);
    static QBPDFStreamElement streamable(std::shared_ptr<QBPDFStreamable> object);
    static QBPDFStreamElement data(const QByteArray &bytes);
    static QBPDFStreamElement path(std::shared_ptr<QBPDFContentPath> path);
    static QBPDFStreamElement clipPath(std::shared_ptr<QBPDFContentPath> path);
    static QBPDFStreamElement showText(QBPDFStreamTextOperation operation, std::shared_ptr<QBPDFTextBlob> blob);
    static QBPDFStreamElement doX(const QString &name, std::shared_ptr<QBPDFStreamStructure> structure);
    static QBPDFStreamElement cm(const QTransform &transform);
    static QBPDFStreamElement image(std::shared_ptr<QBPDFImage> image);
    static QBPDFStreamElement charSpacing(std::shared_ptr<QBPDFObjectReal> value);
    static QBPDFStreamElement wordSpacing(std::shared_ptr<QBPDFObjectReal> value);
    static QBPDFStreamElement hScale(std::shared_ptr<QBPDFObjectReal> value);
    static QBPDFStreamElement leading(std::shared_ptr<QBPDFObjectReal> value);
    static QBPDFStreamElement font(std::shared_ptr<QBPDFObjectName> name, std::shared_ptr<QBPDFObjectReal> size);
    static QBPDFStreamElement textRenderMode(QBPDFTextRenderingMode mode);
    static QBPDFStreamElement textRise(std::shared_ptr<QBPDFObjectReal> value);
    static QBPDFStreamElement textMatrix(const QTransform &transform);
    static QBPDFStreamElement td(std::shared_ptr<QBPDFObjectReal> x, std::shared_ptr<QBPDFObjectReal> y);
    static QBPDFStreamElement tD(std::shared_ptr<QBPDFObjectReal> x, std::shared_ptr<QBPDFObjectReal> y);
    static QBPDFStreamElement lineWidth(std::shared_ptr<QBPDFObjectReal> value);
    static QBPDFStreamElement lineCap(qint64 value);
    static QBPDFStreamElement lineJoin(qint64 value);
    static QBPDFStreamElement miterLimit(std::shared_ptr<QBPDFObjectReal> value);
    static QBPDFStreamElement dashPattern(std::shared_ptr<QBPDFObjectArray> array, std::shared_ptr<QBPDFObjectReal> phase);
    static QBPDFStreamElement renderIntent(std::shared_ptr<QBPDFObjectName> name);
    static QBPDFStreamElement flatness(std::shared_ptr<QBPDFObjectReal> value);
    static QBPDFStreamElement gs(std::shared_ptr<QBPDFObjectName> name);
    static QBPDFStreamElement colorSpace(std::shared_ptr<QBPDFObjectName> name, bool stroking);
    static QBPDFStreamElement sc(std::shared_ptr<QBPDFObjectArray> operands, bool stroking);
    static QBPDFStreamElement scn(std::shared_ptr<QBPDFObjectArray> operands, bool stroking);
    static QBPDFStreamElement shade(std::shared_ptr<QBPDFObjectName> name);
    static QBPDFStreamElement color(QBPDFColorSpace colorSpace, const QList<std::shared_ptr<QBPDFObjectReal>> &components,
                                    bool stroking);
    static QBPDFStreamElement markedPoint(std::shared_ptr<QBPDFObjectName> tag,
                                          std::shared_ptr<QBPDFObjectDictionary> properties,
                                          std::shared_ptr<QBPDFObjectName> propertiesName);
    static QBPDFStreamElement markedSequence(std::shared_ptr<QBPDFObjectName> tag,
                                             std::shared_ptr<QBPDFObjectDictionary> properties,
                                             std::shared_ptr<QBPDFObjectName> propertiesName,
                                             std::shared_ptr<QBPDFStreamStructure> structure);
    static QBPDFStreamElement pushGS() { return QBPDFStreamElement(Kind::pushGS, {}); }
    static QBPDFStreamElement popGS() { return QBPDFStreamElement(Kind::popGS, {}); }
    static QBPDFStreamElement beginText() { return QBPDFStreamElement(Kind::beginText, {}); }
    static QBPDFStreamElement endText() { return QBPDFStreamElement(Kind::endText, {}); }
    static QBPDFStreamElement tStar() { return QBPDFStreamElement(Kind::tStar, {}); }
    static QBPDFStreamElement noop() { return QBPDFStreamElement(Kind::noop, {}); }
    static QBPDFStreamElement bx() { return QBPDFStreamElement(Kind::bx, {}); }
    static QBPDFStreamElement ex() { return QBPDFStreamElement(Kind::ex, {}); }

    Kind kind() const { return m_kind; }
    const Payload &payload() const { return m_payload; }
    // The payload when it is of type T, else null.
    template<typename T>
    const T *payloadIf() const
    {
        return std::get_if<T>(&m_payload);
    }
    // The child structure of a container element (substream, doX, markedSequence), else null.
    std::shared_ptr<QBPDFStreamStructure> childStructure() const;
    // The same without sharing it, for walks over many nodes that keep none.
    QBPDFStreamStructure *childStructureIf() const;

    // Records the node in the payload object that needs to know where it stands. Called by the
    // list whenever it creates a node for the element.
    void associate(const std::shared_ptr<qbpdf::Node> &node) const;
    // Whether this is an "Artifact" marked sequence whose properties have this Subtype.
    bool isArtifact(const QString &subtype) const;

    // Whether what the element draws covers the page-space point (minimum edges in, maximum
    // edges out); a container asks its content at any depth. A clip covers nothing.
    bool contains(QPointF point) const;
    // The element for a copied structure: containers get a deep copy of their structure (and of
    // a marked sequence's properties); every other element shares its payload.
    QBPDFStreamElement copy() const;

    // The element in content-stream syntax. A container writes its child's elements joined by
    // single spaces (a marked sequence with its own opening and closing operators); a doX
    // writes only the invocation. Deep nesting is written without recursion.
    QByteArray dataForStream() const;

private:
    const std::shared_ptr<QBPDFStreamStructure> &childSlot() const;
    QBPDFStreamElement(Kind kind, Payload payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    Payload m_payload;
};
