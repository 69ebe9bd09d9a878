#pragma once

#include <QJSValue>
#include <QObject>
#include <memory>

class FormScriptHost;
class RZPDFImprint;

// A form field as scripts see it (`this.getField(name)`, `event.target`): its name and its
// value, a number when the text reads as one. Setting the value sets it from the script. Holds
// the field weakly; a gone field has no value and ignores writes. Main thread.
class JSField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QJSValue value READ value WRITE setValue)
public:
    JSField(const FormScriptHost &host, const std::shared_ptr<RZPDFImprint> &field);

    QString name() const;
    QJSValue value() const;
    void setValue(const QJSValue &value);

    // A script value as a field stores it: numbers without a needless fraction, none as "".
    static QString textOf(const QJSValue &value);
    // The text as scripts read a field's value: a number when it is one.
    static QJSValue scriptValueOf(const QString &text);

private:
    const FormScriptHost &m_host;
    std::weak_ptr<RZPDFImprint> m_field;
};
