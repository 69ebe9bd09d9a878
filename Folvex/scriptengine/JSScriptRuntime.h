#pragma once

#include "services/scripting/ScriptRuntime.h"

// The script runtime over Qt's QJSEngine: the module's one object.
class JSScriptRuntime : public ScriptRuntime
{
public:
    ScriptOutcome runBare(const QString &code, const QString &origin, std::chrono::milliseconds timeLimit,
                          QString &error) override;
    std::unique_ptr<FormScriptContext> makeFormContext(const FormScriptHost &host,
                                                       std::chrono::milliseconds timeLimit) override;
};
