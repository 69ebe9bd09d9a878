/*
 * Gives every PDF object one interface for reading values, with defaults for types that do not
 * support a given call. Access comes in three styles: the plain value getters log and return an
 * empty value, the resolved getters follow resolvedObject() and log a mismatch, and the as getters
 * resolve and then report a mismatch just by an empty result. The static Of functions do the type
 * check for the as getters and also serve callers that already hold a resolved object.
 */
#include <QBPDFKit/objects/QBPDFObjectProtocol.h>

#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectBoolean.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

QBPDFObjectProtocol::~QBPDFObjectProtocol() = default;

const char *qbpdf::nameOfObjectType(QBPDFObjectType type)
{
    // Indexed by the enum's numeric value, so the order here must follow QBPDFObjectType. A value
    // past the end gives "unknown".
    static const char *const names[] = {"unknown", "array", "boolean", "dictionary", "integer", "name",
                                        "null",    "real",  "reference", "stream",   "string"};
    return type < std::size(names) ? names[type] : "unknown";
}

QBPDFObjectPtr QBPDFObjectProtocol::self() const
{
    // The object must already be owned by a shared_ptr, otherwise shared_from_this() throws. The
    // cast drops const because QBPDFObjectPtr points to a mutable object.
    return std::const_pointer_cast<QBPDFObjectProtocol>(shared_from_this());
}

QBPDFArrayList QBPDFObjectProtocol::arrayValue() const
{
    logUnexpectedCall("arrayValue", qbpdf::nameOfObjectType(objectType()));
    return {};
}

bool QBPDFObjectProtocol::boolValue() const
{
    // Reached when the concrete type has no override. The returned false looks like a real value,
    // so use asBoolean() where a wrong type must be told apart.
    logUnexpectedCall("boolValue", qbpdf::nameOfObjectType(objectType()));
    return false;
}

QDateTime QBPDFObjectProtocol::dateValue() const
{
    logUnexpectedCall("dateValue", qbpdf::nameOfObjectType(objectType()));
    return {};
}

QBPDFDictionaryMap QBPDFObjectProtocol::dictionaryValue() const
{
    logUnexpectedCall("dictionaryValue", qbpdf::nameOfObjectType(objectType()));
    return {};
}

qint64 QBPDFObjectProtocol::longLongValue() const
{
    // As with boolValue(), the 0 cannot be told from a stored 0; asInteger() can tell them apart.
    logUnexpectedCall("longLongValue", qbpdf::nameOfObjectType(objectType()));
    return 0;
}

double QBPDFObjectProtocol::realValue() const
{
    logUnexpectedCall("realValue", qbpdf::nameOfObjectType(objectType()));
    return 0.0;
}

QString QBPDFObjectProtocol::stringValue() const
{
    logUnexpectedCall("stringValue", qbpdf::nameOfObjectType(objectType()));
    return {};
}

// The static cast relies on the type tag alone, so T must be the class that all objects reporting
// this type have. That is why integers and dates do not come through here.
template<typename T>
std::shared_ptr<T> QBPDFObjectProtocol::resolvedOfType(QBPDFObjectType type, const char *method) const
{
    const QBPDFObjectPtr resolved = resolvedObject();
    if (resolved && resolved->objectType() == type)
        return std::static_pointer_cast<T>(resolved);
    // Names the type that was found, or this object's own type when nothing was resolved.
    logUnexpectedCall(method, qbpdf::nameOfObjectType(resolved ? resolved->objectType() : objectType()));
    return nullptr;
}

std::shared_ptr<QBPDFObjectArray> QBPDFObjectProtocol::resolvedArray() const
{
    return resolvedOfType<QBPDFObjectArray>(QBPDFObjectTypeArray, "resolvedArray");
}

std::shared_ptr<QBPDFObjectBoolean> QBPDFObjectProtocol::resolvedBoolean() const
{
    return resolvedOfType<QBPDFObjectBoolean>(QBPDFObjectTypeBoolean, "resolvedBoolean");
}

std::shared_ptr<QBPDFObjectDate> QBPDFObjectProtocol::resolvedDate() const
{
    const QBPDFObjectPtr resolved = resolvedObject();
    // Dates have no entry among the type names above, so the class itself is tested. The cast of a
    // null pointer is null and ends in the log line as well.
    if (auto date = std::dynamic_pointer_cast<QBPDFObjectDate>(resolved))
        return date;
    logUnexpectedCall("resolvedDate", qbpdf::nameOfObjectType(resolved ? resolved->objectType() : objectType()));
    return nullptr;
}

// Also accepts a stream and returns its dictionary, so callers can read stream entries the same
// way. dictionaryOf() does not do this.
std::shared_ptr<QBPDFObjectDictionary> QBPDFObjectProtocol::resolvedDictionary() const
{
    const QBPDFObjectPtr resolved = resolvedObject();
    // Unlike the other resolved getters, this one logs nothing when there is no object.
    if (!resolved)
        return nullptr;
    if (resolved->objectType() == QBPDFObjectTypeStream)
        return std::static_pointer_cast<QBPDFObjectStream>(resolved)->dictionary();
    if (resolved->objectType() == QBPDFObjectTypeDictionary)
        return std::static_pointer_cast<QBPDFObjectDictionary>(resolved);
    logUnexpectedCall("resolvedDictionary", qbpdf::nameOfObjectType(resolved->objectType()));
    return nullptr;
}

// Returns the general pointer because integers come in two classes, QBPDFObjectInteger and
// QBPDFObjectDirectInteger, and no single static cast would fit both.
QBPDFObjectPtr QBPDFObjectProtocol::resolvedInteger() const
{
    const QBPDFObjectPtr resolved = resolvedObject();
    if (resolved && resolved->objectType() == QBPDFObjectTypeInteger)
        return resolved;
    logUnexpectedCall("resolvedInteger", qbpdf::nameOfObjectType(resolved ? resolved->objectType() : objectType()));
    return nullptr;
}

std::shared_ptr<QBPDFObjectName> QBPDFObjectProtocol::resolvedName() const
{
    return resolvedOfType<QBPDFObjectName>(QBPDFObjectTypeName, "resolvedName");
}

std::shared_ptr<QBPDFObjectReal> QBPDFObjectProtocol::resolvedReal() const
{
    return resolvedOfType<QBPDFObjectReal>(QBPDFObjectTypeReal, "resolvedReal");
}

std::shared_ptr<QBPDFObjectStream> QBPDFObjectProtocol::resolvedStream() const
{
    return resolvedOfType<QBPDFObjectStream>(QBPDFObjectTypeStream, "resolvedStream");
}

std::shared_ptr<QBPDFObjectString> QBPDFObjectProtocol::resolvedString() const
{
    return resolvedOfType<QBPDFObjectString>(QBPDFObjectTypeString, "resolvedString");
}

namespace {

// Quiet counterpart of resolvedOfType. It does not resolve anything, so the caller must pass the
// final object; null or another type gives null.
template<typename T>
std::shared_ptr<T> ofType(const QBPDFObjectPtr &resolved, QBPDFObjectType type)
{
    return resolved && resolved->objectType() == type ? std::static_pointer_cast<T>(resolved) : nullptr;
}

} // namespace

std::shared_ptr<QBPDFObjectArray> QBPDFObjectProtocol::arrayOf(const QBPDFObjectPtr &resolved)
{
    return ofType<QBPDFObjectArray>(resolved, QBPDFObjectTypeArray);
}

// The optional separates a stored false from a missing or non-boolean object.
std::optional<bool> QBPDFObjectProtocol::booleanOf(const QBPDFObjectPtr &resolved)
{
    if (const auto boolean = ofType<QBPDFObjectBoolean>(resolved, QBPDFObjectTypeBoolean))
        return boolean->boolValue();
    return std::nullopt;
}

// A stream gives null here; take it with streamOf() and ask for its dictionary.
std::shared_ptr<QBPDFObjectDictionary> QBPDFObjectProtocol::dictionaryOf(const QBPDFObjectPtr &resolved)
{
    return ofType<QBPDFObjectDictionary>(resolved, QBPDFObjectTypeDictionary);
}

// Strict about the type: a real gives nullopt even when its value is whole, and is not truncated.
std::optional<qint64> QBPDFObjectProtocol::integerOf(const QBPDFObjectPtr &resolved)
{
    if (resolved && resolved->objectType() == QBPDFObjectTypeInteger)
        return resolved->longLongValue();
    return std::nullopt;
}

std::shared_ptr<QBPDFObjectName> QBPDFObjectProtocol::nameOf(const QBPDFObjectPtr &resolved)
{
    return ofType<QBPDFObjectName>(resolved, QBPDFObjectTypeName);
}

// Takes integers as well as reals, for places where a number may be written either way.
std::optional<double> QBPDFObjectProtocol::numberOf(const QBPDFObjectPtr &resolved)
{
    if (resolved && (resolved->objectType() == QBPDFObjectTypeInteger || resolved->objectType() == QBPDFObjectTypeReal))
        return resolved->realValue();
    return std::nullopt;
}

std::shared_ptr<QBPDFObjectStream> QBPDFObjectProtocol::streamOf(const QBPDFObjectPtr &resolved)
{
    return ofType<QBPDFObjectStream>(resolved, QBPDFObjectTypeStream);
}

std::shared_ptr<QBPDFObjectString> QBPDFObjectProtocol::stringOf(const QBPDFObjectPtr &resolved)
{
    return ofType<QBPDFObjectString>(resolved, QBPDFObjectTypeString);
}

// This and the as getters below resolve once and leave the type check to the matching Of function,
// which suits optional entries where a mismatch is normal.
std::shared_ptr<QBPDFObjectArray> QBPDFObjectProtocol::asArray() const
{
    return arrayOf(resolvedObject());
}

std::optional<bool> QBPDFObjectProtocol::asBoolean() const
{
    return booleanOf(resolvedObject());
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFObjectProtocol::asDictionary() const
{
    return dictionaryOf(resolvedObject());
}

std::optional<qint64> QBPDFObjectProtocol::asInteger() const
{
    return integerOf(resolvedObject());
}

std::shared_ptr<QBPDFObjectName> QBPDFObjectProtocol::asName() const
{
    return nameOf(resolvedObject());
}

std::optional<double> QBPDFObjectProtocol::asNumber() const
{
    return numberOf(resolvedObject());
}

std::shared_ptr<QBPDFObjectStream> QBPDFObjectProtocol::asStream() const
{
    return streamOf(resolvedObject());
}

std::shared_ptr<QBPDFObjectString> QBPDFObjectProtocol::asString() const
{
    return stringOf(resolvedObject());
}

// Goes by the object's own type without resolving it. Checking the type first avoids the logging
// default of stringValue(); integers are not converted and give a null string.
QString QBPDFStringValueOf(const std::shared_ptr<QBPDFObjectProtocol> &object)
{
    if (!object)
        return {};
    switch (object->objectType()) {
    case QBPDFObjectTypeName:
    case QBPDFObjectTypeReal:
    case QBPDFObjectTypeString:
        return object->stringValue();
    default:
        return {};
    }
}
