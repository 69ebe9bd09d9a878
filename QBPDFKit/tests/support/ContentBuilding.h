#pragma once

#include <QBPDFKit/content/QBPDFStreamStructure.h>

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

// Drives a structure's building interface the way the content parser does, for hand-made
// content: each step names the text of one modelled operation (its operands and operator) and
// the building call it makes. Steps are found in order in the content.
struct ContentStep
{
    QByteArray text;
    std::function<void(QBPDFStreamStructure &)> call;
};

inline std::shared_ptr<QBPDFStreamStructure> buildStructure(const QByteArray &content, const std::vector<ContentStep> &steps)
{
    const auto structure = QBPDFStreamStructure::create();
    structure->setContentDataForParsingWithData(content);
    qsizetype position = 0;
    for (const ContentStep &step : steps) {
        const qsizetype start = content.indexOf(step.text, position);
        if (start < 0)
            return nullptr;
        structure->addDataWithEndOffset(start);
        step.call(*structure);
        position = start + step.text.size();
        structure->markDataStartAt(position);
    }
    structure->addDataWithEndOffset(content.size());
    structure->finishedParsing();
    return structure;
}

// The common block operators as steps.
inline ContentStep pushStep(QByteArray text = "q")
{
    return {text, [](QBPDFStreamStructure &s) { s.pushStack(); }};
}
inline ContentStep popStep(QByteArray text = "Q")
{
    return {text, [](QBPDFStreamStructure &s) { s.popStack(); }};
}
inline ContentStep beginTextStep(QByteArray text = "BT")
{
    return {text, [](QBPDFStreamStructure &s) { s.beginText(); }};
}
inline ContentStep endTextStep(QByteArray text = "ET")
{
    return {text, [](QBPDFStreamStructure &s) { s.endText(); }};
}
inline ContentStep endMarkedStep(QByteArray text = "EMC")
{
    return {text, [](QBPDFStreamStructure &s) { s.endMarkedSequence(); }};
}
