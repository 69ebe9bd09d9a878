#pragma once

#include "model/document/RZPDFDocument.h"

// Marks a print or an export as under way for as long as it lives, so that autosave waits for
// it; nests. Main thread.
class ActivityBracket
{
public:
    using Flag = bool AutosavePolicy::Activity::*;

    ActivityBracket(RZPDFDocument &document, Flag flag)
        : m_activity(document.autosaveActivity()), m_flag(flag), m_was(m_activity.*flag)
    {
        m_activity.*flag = true;
    }
    ~ActivityBracket() { m_activity.*m_flag = m_was; }
    ActivityBracket(const ActivityBracket &) = delete;
    ActivityBracket &operator=(const ActivityBracket &) = delete;

private:
    AutosavePolicy::Activity &m_activity;
    Flag m_flag;
    bool m_was;
};
