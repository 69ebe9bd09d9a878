#pragma once

#include "services/pageview/FormScriptHost.h"

#include <functional>

class RZPDFDocument;
class ScriptConsoleLog;

// The document's form as its scripts reach it, held weakly (a gone document has no fields), with
// the page view's console and the asker that shows alerts.
class FormScriptDocument : public FormScriptHost
{
public:
    // Shows an alert and answers the index of the chosen button.
    using Asker = std::function<qsizetype(const ScriptAlert &)>;

    FormScriptDocument(const std::weak_ptr<RZPDFDocument> &document, std::shared_ptr<ScriptConsoleLog> console)
        : m_document(document), m_console(std::move(console))
    {
    }

    // Without an asker every alert takes its first button; without a beeper a beep is silent.
    void setAsker(Asker asker) { m_asker = std::move(asker); }
    void setBeeper(std::function<void()> beeper) { m_beeper = std::move(beeper); }
    ScriptConsoleLog &consoleLog() const { return *m_console; }
    void setConsoleLog(std::shared_ptr<ScriptConsoleLog> console) { m_console = std::move(console); }

    std::shared_ptr<RZPDFImprint> fieldNamed(const QString &name) const override;
    QList<std::shared_ptr<RZPDFImprint>> fieldsBelow(const QString &partialName) const override;
    QString nameOf(const RZPDFImprint &field) const override;
    QString valueOf(const RZPDFImprint &field) const override;
    void setValue(RZPDFImprint &field, const QString &value) const override;
    bool isChecked(const RZPDFImprint &field) const override;
    QString documentName() const override;
    std::optional<QString> documentScripts() const override;
    void print(const QString &line, bool isError) const override;
    void console(ConsoleRequest request) const override;
    int alert(const ScriptAlert &alert) const override;
    void beep() const override;

private:
    std::weak_ptr<RZPDFDocument> m_document;
    std::shared_ptr<ScriptConsoleLog> m_console;
    Asker m_asker;
    std::function<void()> m_beeper;
};
