#pragma once

#include <QJSValue>
#include <QObject>
#include <memory>

class FormScriptHost;
class RZPDFImprint;

// A form field as scripts see it (`getField(name)`, `event.target`): its name and its value, a
// number when the text reads as one, the value as text, and whether it is a ticked box. Setting
// the value sets it from the script. Holds the field weakly; a gone field has no value and
// ignores writes. Main thread.
class JSField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QJSValue value READ value WRITE setValue)
    Q_PROPERTY(QString valueAsString READ valueAsString)
    Q_PROPERTY(bool isBoxChecked READ isBoxChecked)
    Q_PROPERTY(int numItems READ numItems CONSTANT)
public:
    JSField(const FormScriptHost &host, const std::shared_ptr<RZPDFImprint> &field);

    QString name() const;
    QJSValue value() const;
    void setValue(const QJSValue &value);
    QString valueAsString() const;
    bool isBoxChecked() const;
    int numItems() const { return 0; }
    // An array holding the field itself.
    Q_INVOKABLE QJSValue getArray();

    // A script value as a field stores it: numbers without a needless fraction, none as "".
    static QString textOf(const QJSValue &value);
    // The text as scripts read a field's value: a number when it is one.
    static QJSValue scriptValueOf(const QString &text);

private:
    const FormScriptHost &m_host;
    std::weak_ptr<RZPDFImprint> m_field;
};
