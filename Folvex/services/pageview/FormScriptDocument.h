#pragma once

#include "services/pageview/FormScriptHost.h"

class RZPDFDocument;

// The document's form as its scripts reach it, held weakly: a gone document has no fields.
class FormScriptDocument : public FormScriptHost
{
public:
    explicit FormScriptDocument(const std::weak_ptr<RZPDFDocument> &document) : m_document(document) {}

    std::shared_ptr<RZPDFImprint> fieldNamed(const QString &name) const override;
    QString nameOf(const RZPDFImprint &field) const override;
    QString valueOf(const RZPDFImprint &field) const override;
    void setValue(RZPDFImprint &field, const QString &value) const override;
    void log(const QString &line) const override;

private:
    std::weak_ptr<RZPDFDocument> m_document;
};
