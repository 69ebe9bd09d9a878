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

const char *QBPDFNameOfObjectType(QBPDFObjectType type)
{
    static const char *const names[] = {"unknown", "array", "boolean", "dictionary", "integer", "name",
                                        "null",    "real",  "reference", "stream",   "string"};
    return type < std::size(names) ? names[type] : "unknown";
}

QBPDFObjectPtr QBPDFObjectProtocol::self() const
{
    return std::const_pointer_cast<QBPDFObjectProtocol>(shared_from_this());
}

QBPDFArrayList QBPDFObjectProtocol::arrayValue() const
{
    logUnexpectedCall("arrayValue", QBPDFNameOfObjectType(objectType()));
    return {};
}

bool QBPDFObjectProtocol::boolValue() const
{
    logUnexpectedCall("boolValue", QBPDFNameOfObjectType(objectType()));
    return false;
}

QDateTime QBPDFObjectProtocol::dateValue() const
{
    logUnexpectedCall("dateValue", QBPDFNameOfObjectType(objectType()));
    return {};
}

QBPDFDictionaryMap QBPDFObjectProtocol::dictionaryValue() const
{
    logUnexpectedCall("dictionaryValue", QBPDFNameOfObjectType(objectType()));
    return {};
}

qint64 QBPDFObjectProtocol::longLongValue() const
{
    logUnexpectedCall("longLongValue", QBPDFNameOfObjectType(objectType()));
    return 0;
}

double QBPDFObjectProtocol::realValue() const
{
    logUnexpectedCall("realValue", QBPDFNameOfObjectType(objectType()));
    return 0.0;
}

QString QBPDFObjectProtocol::stringValue() const
{
    logUnexpectedCall("stringValue", QBPDFNameOfObjectType(objectType()));
    return {};
}

template<typename T>
std::shared_ptr<T> QBPDFObjectProtocol::resolvedOfType(QBPDFObjectType type, const char *method) const
{
    const QBPDFObjectPtr resolved = resolvedObject();
    if (resolved && resolved->objectType() == type)
        return std::static_pointer_cast<T>(resolved);
    logUnexpectedCall(method, QBPDFNameOfObjectType(resolved ? resolved->objectType() : objectType()));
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
    if (auto date = std::dynamic_pointer_cast<QBPDFObjectDate>(resolved))
        return date;
    logUnexpectedCall("resolvedDate", QBPDFNameOfObjectType(resolved ? resolved->objectType() : objectType()));
    return nullptr;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFObjectProtocol::resolvedDictionary() const
{
    const QBPDFObjectPtr resolved = resolvedObject();
    if (!resolved)
        return nullptr;
    if (resolved->objectType() == QBPDFObjectTypeStream)
        return std::static_pointer_cast<QBPDFObjectStream>(resolved)->dictionary();
    if (resolved->objectType() == QBPDFObjectTypeDictionary)
        return std::static_pointer_cast<QBPDFObjectDictionary>(resolved);
    logUnexpectedCall("resolvedDictionary", QBPDFNameOfObjectType(resolved->objectType()));
    return nullptr;
}

QBPDFObjectPtr QBPDFObjectProtocol::resolvedInteger() const
{
    const QBPDFObjectPtr resolved = resolvedObject();
    if (resolved && resolved->objectType() == QBPDFObjectTypeInteger)
        return resolved;
    logUnexpectedCall("resolvedInteger", QBPDFNameOfObjectType(resolved ? resolved->objectType() : objectType()));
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
