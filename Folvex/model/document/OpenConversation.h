#pragma once

#include "model/document/OpenPipeline.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class RZPDFDocument;

// The open path's questions, in the order a read raises them, for whoever answers them: each
// question a read returns goes to the answerer, whose answer (at once, or later from a dialog)
// continues the read, until the document opens or the read fails. The window answers with its
// sheets, the command-line driver from its options. Main thread.
class OpenConversation
{
public:
    struct Answerer
    {
        // Keep the repaired version? Answered through answerRepair.
        std::function<void(OpenConversation &)> askRepair;
        // A password, with the document's prompt; answered through answerPassword, or not at all
        // (the document closes).
        std::function<void(OpenConversation &, const std::optional<QString> &prompt)> askPassword;
        // LibreOffice must convert the document first (only where the conversion is deferred):
        // its job's end goes to answerConversion.
        std::function<void(OpenConversation &)> convert;
        std::function<void(OpenConversation &)> opened;
        // The read failed: with the alert to show, or none after a declined repair, a cancelled
        // conversion or the last wrong password.
        std::function<void(OpenConversation &, const std::optional<DocumentAlert> &error)> failed;
    };

    OpenConversation(std::shared_ptr<RZPDFDocument> document, Answerer answerer);

    OpenPipeline &pipeline() { return m_pipeline; }
    const std::shared_ptr<RZPDFDocument> &document() const { return m_document; }
    // The passwords given so far.
    qsizetype passwordTries() const { return m_passwordTries; }

    void read(const QString &path);
    void answerRepair(bool keepRepaired);
    void answerPassword(const QString &password);
    void answerConversion(const ImportResult &result, bool cancelled);

private:
    void proceed(const OpenResult &result);

    std::shared_ptr<RZPDFDocument> m_document;
    OpenPipeline m_pipeline;
    Answerer m_answerer;
    qsizetype m_passwordTries = 0;
};
