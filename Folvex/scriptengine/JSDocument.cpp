/*
 * Resolves field names for scripts and wraps the fields found. getField tries the exact name
 * before the fields below it, and both routes use fieldObject, which reuses a live field's object.
 */
#include "scriptengine/JSDocument.h"

#include "scriptengine/JSField.h"
#include "scriptengine/ScriptParentField.h"
#include "services/pageview/FormScriptHost.h"

#include <QJSEngine>

std::shared_ptr<RZPDFImprint> JSDocument::field(const QString &name) const
{
    // While an index is set, a name missing from it is not looked up through the host.
    return m_index ? m_index->value(name) : m_host.fieldNamed(name);
}

QJSValue JSDocument::getField(const QJSValue &arguments)
{
    const QString name = arguments.property(0).toString();
    if (const auto found = field(name))
        return fieldObject(found);
    auto *engine = qjsEngine(this);
    const auto children = m_host.fieldsBelow(name);
    if (!engine || children.isEmpty())
        return QJSValue(QJSValue::UndefinedValue);
    QJSValue objects = engine->newArray(quint32(children.size()));
    for (qsizetype index = 0; index < children.size(); ++index)
        objects.setProperty(quint32(index), fieldObject(children.at(index)));
    return engine->newQObject(new ScriptParentField(name, objects));
}

QJSValue JSDocument::fieldObject(const std::shared_ptr<RZPDFImprint> &field)
{
    auto *engine = qjsEngine(this);
    if (!engine || !field)
        return QJSValue(QJSValue::NullValue);
    // A gone field's address may come back for another: the weak pointer tells them apart.
    if (const auto made = m_objects.constFind(field.get()); made != m_objects.cend() && made->field.lock() == field)
        return made->object;
    QJSValue object = engine->newQObject(new JSField(m_host, field));
    // Replaces a stale entry left at a reused address. The stored value also keeps the script
    // object from being collected.
    m_objects.insert(field.get(), {field, object});
    return object;
}

void JSDocument::setFieldIndex(std::optional<QHash<QString, std::shared_ptr<RZPDFImprint>>> index)
{
    // Passing nullopt sends exact-name lookups back to the host.
    m_index = std::move(index);
}

#include "moc_JSDocument.cpp"
