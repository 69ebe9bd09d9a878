#pragma once

#include <QJSValue>
#include <QObject>

// A field that only has children, as scripts see it (getField("a") with fields a.b and a.c):
// its partial name and its children. A value written to it stays on this object.
class ScriptParentField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QJSValue value READ value WRITE setValue)
    Q_PROPERTY(QString valueAsString READ valueAsString)
    Q_PROPERTY(bool isBoxChecked READ isBoxChecked CONSTANT)
    Q_PROPERTY(int numItems READ numItems CONSTANT)
public:
    ScriptParentField(const QString &name, const QJSValue &children) : m_name(name), m_children(children) {}

    QString name() const { return m_name; }
    QJSValue value() const { return m_value; }
    void setValue(const QJSValue &value) { m_value = value; }
    QString valueAsString() const { return m_value.isUndefined() || m_value.isNull() ? QString() : m_value.toString(); }
    bool isBoxChecked() const { return false; }
    int numItems() const { return 0; }
    // The children, an array of field objects.
    Q_INVOKABLE QJSValue getArray() const { return m_children; }

private:
    QString m_name;
    QJSValue m_children;
    QJSValue m_value;
};
