/*
 * Fixed tables describe each kind of page object, and a shared registry maps a dictionary key to
 * the factory that builds it. Looking up a factory takes the first known key present in the
 * dictionary, finds its entry and compares the stored value's type. Registration, reset and
 * look-up share one mutex, so they may run on different threads.
 */
#include "model/imprints/RZImprintKinds.h"

#include "model/imprints/RZPDFHighlightImprint.h"
#include "model/imprints/RZPDFLineImprint.h"
#include "model/imprints/RZPDFStrokeImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"

#include <QHash>
#include <array>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// A factory together with the exact type its value must have in the dictionary.
struct Kind
{
    QMetaType valueType;
    RZImprintKinds::Factory factory;
};

// The class name of each kind, in the order of ImprintKind.
constexpr std::array<const char *, 26> kClassNames = {
    "RZPDFImprint",
    "RZPDFProxyImageImprint",
    "RZPDFTextImprint",
    "RZPDFStrokeImprint",
    "RZPDFScribbleImprint",
    "RZPDFLineImprint",
    "RZPDFHighlightImprint",
    "RZPDFAnnotationText",
    "RZPDFAnnotationLink",
    "RZPDFAnnotationFreeText",
    "RZPDFAnnotationCallout",
    "RZPDFAnnotationLine",
    "RZPDFAnnotationShape",
    "RZPDFAnnotationPolygon",
    "RZPDFAnnotationMarkup",
    "RZPDFAnnotationStamp",
    "RZPDFAnnotationCaret",
    "RZPDFAnnotationInk",
    "RZPDFAnnotationPopup",
    "RZPDFAnnotationFileAttachment",
    "RZPDFAnnotationSound",
    "RZPDFAnnotationWidgetText",
    "RZPDFAnnotationWidgetButton",
    "RZPDFAnnotationWidgetChoice",
    "RZPDFAnnotationWidgetSignature",
    "RZPDFAnnotation",
};
// Stops the build when the enumeration grows or shrinks without this table, provided
// appearanceOnly stays last. The order is not checked, so a name has to be inserted at its
// enumerator's place.
static_assert(kClassNames.size() == std::size_t(ImprintKind::appearanceOnly) + 1);

// The kinds this build makes, known before any page is read.
QHash<QString, Kind> builtInKinds()
{
    const QMetaType pathString = QMetaType::fromType<QString>();
    // Text is stored as bytes, the other three as strings. Keys named in kindKeys but absent here
    // have no factory until registerKind adds one.
    return {{u"textData"_s, Kind{QMetaType::fromType<QByteArray>(), RZPDFTextImprint::imprintWith}},
            {u"line"_s, Kind{pathString, RZPDFLineImprint::imprintWith}},
            {u"highlight"_s, Kind{pathString, RZPDFHighlightImprint::imprintWith}},
            {u"path"_s, Kind{pathString, RZPDFStrokeImprint::imprintWith}}};
}

struct Registry
{
    std::mutex mutex;
    QHash<QString, Kind> kinds = builtInKinds();
};

Registry &registry()
{
    // Built on first use, which C++ makes safe between threads, so no other static object can meet
    // it unconstructed.
    static Registry instance;
    return instance;
}

} // namespace

QString RZImprintKinds::className(ImprintKind kind)
{
    // at() throws for a value outside the table instead of reading past it.
    return QString::fromLatin1(kClassNames.at(std::size_t(kind)));
}

bool RZImprintKinds::isFormField(ImprintKind kind)
{
    return kind == ImprintKind::textField || kind == ImprintKind::buttonField || kind == ImprintKind::choiceField
        || kind == ImprintKind::signatureField;
}

bool RZImprintKinds::isPicture(ImprintKind kind)
{
    return kind == ImprintKind::picture || kind == ImprintKind::contentImage;
}

AnnotationSummaryList RZImprintKinds::summaryList(ImprintKind kind)
{
    using List = AnnotationSummaryList;
    switch (kind) {
    case ImprintKind::textBox:
        return List::texts;
    case ImprintKind::note:
    case ImprintKind::annotationLine:
    case ImprintKind::shape:
    case ImprintKind::polygon:
    case ImprintKind::stamp:
    case ImprintKind::ink:
        return List::notes;
    case ImprintKind::freeText:
        return List::comments;
    case ImprintKind::link:
        return List::links;
    case ImprintKind::markup:
        return List::highlights;
    // Pictures and form fields, among others, appear in no list.
    default:
        return List::none;
    }
}

const QStringList &RZImprintKinds::kindKeys()
{
    // The order is the priority: a dictionary holding both "line" and "path" counts as a line.
    static const QStringList keys{u"link"_s,     u"annotationText"_s, u"widgetButton"_s,
                                  u"widgetText"_s, u"textData"_s,     u"line"_s,
                                  u"highlight"_s,  u"path"_s,         u"widgetChoice"_s};
    return keys;
}

QString RZImprintKinds::firstKindKey(const QVariantMap &dictionary)
{
    for (const QString &key : kindKeys()) {
        if (dictionary.contains(key))
            return key;
    }
    return {};
}

// An existing entry under the same key is replaced. A key that kindKeys lacks is stored, but
// factoryFor never reaches it.
void RZImprintKinds::registerKind(const QString &key, QMetaType valueType, Factory factory)
{
    Registry &r = registry();
    std::scoped_lock lock(r.mutex);
    r.kinds.insert(key, Kind{valueType, std::move(factory)});
}

// Kinds registered since the start are dropped and replaced built-in factories return. Factories
// already handed out stay usable, being copies.
void RZImprintKinds::resetToBuiltInKinds()
{
    Registry &r = registry();
    std::scoped_lock lock(r.mutex);
    r.kinds = builtInKinds();
}

RZImprintKinds::Factory RZImprintKinds::factoryFor(const QVariantMap &dictionary)
{
    // Needs no lock, as the key list never changes.
    const QString key = firstKindKey(dictionary);
    if (key.isEmpty())
        return {};
    Registry &r = registry();
    std::scoped_lock lock(r.mutex);
    const auto kind = r.kinds.constFind(key);
    // The type must match exactly, with no conversion: a string under "textData" yields no
    // factory, and later keys in the dictionary are not tried instead.
    if (kind == r.kinds.cend() || dictionary.value(key).metaType() != kind->valueType)
        return {};
    // The copy is made while the lock is held, and the caller runs it after release, so a factory
    // may itself use the registry without deadlock.
    return kind->factory;
}
