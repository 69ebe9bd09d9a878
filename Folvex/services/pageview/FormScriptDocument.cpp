#include "services/pageview/FormScriptDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "platform/QBLogging.h"
#include "services/pageview/ScriptField.h"

std::shared_ptr<RZPDFImprint> FormScriptDocument::fieldNamed(const QString &name) const
{
    const auto document = m_document.lock();
    return document ? document->widgetsNamed(name).value(0) : nullptr;
}

QString FormScriptDocument::nameOf(const RZPDFImprint &field) const
{
    return field.fieldName().value_or(QString());
}

QString FormScriptDocument::valueOf(const RZPDFImprint &field) const
{
    return ScriptField::valueText(&field);
}

void FormScriptDocument::setValue(RZPDFImprint &field, const QString &value) const
{
    ScriptField::setValueFromScript(field, value);
}

void FormScriptDocument::log(const QString &line) const
{
    QBLogging::write(line);
}
