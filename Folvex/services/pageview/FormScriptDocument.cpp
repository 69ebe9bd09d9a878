/*
 * Answers the script runtime's questions about the form by passing them to the document, to
 * ScriptField for values, and to the page view's console, asker and beeper. The document is locked
 * anew in each call that needs it, so once it is gone lookups come back empty instead of failing.
 * The console is used without a test and must not be null, whereas the asker and the beeper may be
 * unset.
 */
#include "services/pageview/FormScriptDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "services/pageview/ScriptAlert.h"
#include "services/pageview/ScriptConsoleLog.h"
#include "services/pageview/ScriptField.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFileInfo>

using namespace Qt::StringLiterals;

std::shared_ptr<RZPDFImprint> FormScriptDocument::fieldNamed(const QString &name) const
{
    const auto document = m_document.lock();
    // value(0) gives a null pointer when the list is empty, so an unknown name and a gone document
    // look the same to the caller.
    return document ? document->widgetsNamed(name).value(0) : nullptr;
}

QList<std::shared_ptr<RZPDFImprint>> FormScriptDocument::fieldsBelow(const QString &partialName) const
{
    const auto document = m_document.lock();
    return document ? document->widgetsBelowPartialName(partialName) : QList<std::shared_ptr<RZPDFImprint>>();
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

bool FormScriptDocument::isChecked(const RZPDFImprint &field) const
{
    // The state is read from the value text: a button field counts as on when that text is not
    // empty, and other kinds of field are never checked.
    return field.kind() == ImprintKind::buttonField && !ScriptField::valueText(&field).isEmpty();
}

QString FormScriptDocument::documentName() const
{
    const auto document = m_document.lock();
    const QString path = document ? document->fileURL() : QString();
    // A document at "/forms/order.pdf" is named "order.pdf"; one without a path, or already gone,
    // is "Untitled".
    return path.isEmpty() ? u"Untitled"_s : QFileInfo(path).fileName();
}

std::optional<QString> FormScriptDocument::documentScripts() const
{
    const auto document = m_document.lock();
    const auto pdfDocument = document ? document->pdfDocument() : nullptr;
    return pdfDocument ? pdfDocument->embeddedJavaScriptCode() : std::nullopt;
}

void FormScriptDocument::print(const QString &line, bool isError) const
{
    m_console->print(line, isError);
}

void FormScriptDocument::console(ConsoleRequest request) const
{
    switch (request) {
    case ConsoleRequest::show:
        m_console->show();
        break;
    case ConsoleRequest::hide:
        m_console->hide();
        break;
    case ConsoleRequest::clear:
        m_console->clear();
        break;
    }
}

int FormScriptDocument::alert(const ScriptAlert &alert) const
{
    // The asker gives a button's index, which the alert turns into the answer the script receives;
    // without an asker index 0 is used.
    return alert.answer(m_asker ? m_asker(alert) : 0);
}

void FormScriptDocument::beep() const
{
    if (m_beeper)
        m_beeper();
}
