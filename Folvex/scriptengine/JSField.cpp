#include "scriptengine/JSField.h"

#include "services/pageview/FormScriptHost.h"

#include <QJSEngine>
#include <algorithm>
#include <cmath>

JSField::JSField(const FormScriptHost &host, const std::shared_ptr<RZPDFImprint> &field) : m_host(host), m_field(field)
{
}

QString JSField::name() const
{
    const auto field = m_field.lock();
    return field ? m_host.nameOf(*field) : QString();
}

QJSValue JSField::value() const
{
    const auto field = m_field.lock();
    return scriptValueOf(field ? m_host.valueOf(*field) : QString());
}

QString JSField::valueAsString() const
{
    const auto field = m_field.lock();
    return field ? m_host.valueOf(*field) : QString();
}

bool JSField::isBoxChecked() const
{
    const auto field = m_field.lock();
    return field && m_host.isChecked(*field);
}

QJSValue JSField::getArray()
{
    auto *engine = qjsEngine(this);
    if (!engine)
        return {};
    QJSValue array = engine->newArray(1);
    array.setProperty(0, engine->newQObject(this));
    return array;
}

void JSField::setValue(const QJSValue &value)
{
    if (const auto field = m_field.lock())
        m_host.setValue(*field, textOf(value));
}

QString JSField::textOf(const QJSValue &value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    // QJSValue's own text of a number is the language's (5, 2.5, 1e+21), with no locale.
    return value.toString();
}

QJSValue JSField::scriptValueOf(const QString &text)
{
    // Only a short run of digits, signs, points and exponents can read as a number: other texts
    // skip the parse, which costs much on long values typed into a field.
    const QString trimmed = text.trimmed();
    constexpr qsizetype kLongestNumber = 64;
    const auto numberCharacter = [](QChar c) { return c.isDigit() || QStringView(u"+-.eE").contains(c); };
    if (trimmed.isEmpty() || trimmed.size() > kLongestNumber || !std::all_of(trimmed.cbegin(), trimmed.cend(), numberCharacter))
        return QJSValue(text);
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (isNumber && std::isfinite(number))
        return QJSValue(number);
    return QJSValue(text);
}

#include "moc_JSField.cpp"
