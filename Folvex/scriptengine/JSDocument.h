#pragma once

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <memory>
#include <optional>

class FormScriptHost;
class RZPDFImprint;

// The document as scripts see it (`doc`): its fields by name.
class JSDocument : public QObject
{
    Q_OBJECT
public:
    explicit JSDocument(const FormScriptHost &host) : m_host(host) {}
    // The arguments (the name) as an array. The first field of that name; else, for a partial
    // name, a new parent field over the fields below it; else undefined.
    Q_INVOKABLE QJSValue getField(const QJSValue &arguments);
    // The script object of a field; null for none. Each field's object is made once and kept
    // while the field lives, so that an event's target costs no new object per run.
    QJSValue fieldObject(const std::shared_ptr<RZPDFImprint> &field);
    // While a pass runs many scripts, the fields by name are looked up once for all of them.
    void setFieldIndex(std::optional<QHash<QString, std::shared_ptr<RZPDFImprint>>> index);

private:
    std::shared_ptr<RZPDFImprint> field(const QString &name) const;

    const FormScriptHost &m_host;
    std::optional<QHash<QString, std::shared_ptr<RZPDFImprint>>> m_index;
    struct Made
    {
        std::weak_ptr<RZPDFImprint> field;
        QJSValue object;
    };
    QHash<const RZPDFImprint *, Made> m_objects;
};
