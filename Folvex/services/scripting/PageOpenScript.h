#pragma once

#include "services/scripting/ScriptRuntime.h"

#include <QString>
#include <chrono>
#include <optional>

class QBPDFPage;

// A page's page-open script: found once per engine page, the first time the page is shown, and
// run only when the user enabled scripting. It runs in a bare script engine (the language alone:
// no file, network or module access) and is interrupted when it runs too long. Main thread.
class PageOpenScript
{
public:
    using Outcome = ScriptOutcome;

    static constexpr std::chrono::milliseconds defaultTimeLimit{2000};

    // The script to run now for the page: its page-open action's code the first time the page is
    // shown, none afterwards or without one. Marks the page as done.
    static std::optional<QString> takeScript(QBPDFPage &page);
    // Runs the code, stopping it after the time limit. A failure or an interruption is logged; so
    // is a script runtime that cannot be loaded, and the script fails.
    static Outcome run(const QString &code, std::chrono::milliseconds timeLimit = defaultTimeLimit);
};
