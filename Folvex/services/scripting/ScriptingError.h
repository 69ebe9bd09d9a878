#pragma once

#include <QString>

using namespace Qt::StringLiterals;

// A failure answered to a script: the scripting error number and its text. Scripts read it as
// one message, "<number>: <text>". Plain value; any thread.
struct ScriptingError
{
    int number = 0;
    QString text;

    QString message() const { return u"%1: %2"_s.arg(number).arg(text); }

    // The numbers scripts know: a bad parameter, a bad index, access refused, a command this
    // build does not have, an object that is gone, and a command that failed for a reason of
    // its own.
    static constexpr int kParameterError = -50;
    static constexpr int kInvalidIndex = -1719;
    static constexpr int kAccessNotAllowed = -1723;
    static constexpr int kNotHandled = -1708;
    static constexpr int kNoSuchObject = -1728;
    static constexpr int kCommandFailed = -10000;

    static ScriptingError parameterError(const QString &text) { return {kParameterError, text}; }
    static ScriptingError accessError(const QString &text) { return {kAccessNotAllowed, text}; }
    static ScriptingError invalidPageIndex() { return {kInvalidIndex, u"There is no page at that index."_s}; }
    static ScriptingError documentClosed() { return {kNoSuchObject, u"The document is no longer open."_s}; }
    static ScriptingError notAvailable(const QString &command)
    {
        return {kNotHandled, u"%1 is not available in this version of Folvex."_s.arg(command)};
    }
};
