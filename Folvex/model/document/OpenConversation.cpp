/*
 * Each entry point passes its input to the pipeline and hands the result to proceed, which calls
 * one answerer callback. That callback may call an answer method at once, so these calls can nest.
 */
#include "model/document/OpenConversation.h"

#include "model/document/RZPDFDocument.h"

OpenConversation::OpenConversation(std::shared_ptr<RZPDFDocument> document, Answerer answerer)
    : m_document(std::move(document)), m_pipeline(m_document), m_answerer(std::move(answerer))
{
}

void OpenConversation::read(const QString &path)
{
    proceed(m_pipeline.readFromURL(path));
}

void OpenConversation::answerRepair(bool keepRepaired)
{
    proceed(m_pipeline.answerRepair(keepRepaired));
}

void OpenConversation::answerPassword(const QString &password)
{
    // Counted before the answer is tried, so an askPassword callback raised by a wrong password
    // already sees it in passwordTries.
    ++m_passwordTries;
    proceed(m_pipeline.answerPassword(password));
}

void OpenConversation::answerConversion(const ImportResult &result, bool cancelled)
{
    proceed(m_pipeline.answerConversion(result, cancelled));
}

void OpenConversation::proceed(const OpenResult &result)
{
    // Only convert is tested before its call, so the other callbacks must be set.
    if (result.opened)
        m_answerer.opened(*this);
    else if (result.needsRepairConsent)
        m_answerer.askRepair(*this);
    else if (result.needsPassword)
        m_answerer.askPassword(*this, m_document->passwordPrompt());
    else if (result.needsConversion && m_answerer.convert)
        m_answerer.convert(*this);
    else
        m_answerer.failed(*this, result.error);
}
