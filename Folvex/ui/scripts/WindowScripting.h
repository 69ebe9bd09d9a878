#pragma once

#include "services/scripting/ScriptingService.h"
#include "ui/scripts/WindowDocuments.h"

class DocumentOpener;

// The running application's scripting: its windows' documents on the session bus, for as
// long as this object lives (it must not outlive `opener`). Without a session bus, or with
// another Folvex holding the name, the application runs without it. Main thread.
class WindowScripting
{
public:
    explicit WindowScripting(DocumentOpener &opener);

private:
    WindowDocuments m_documents;
    ScriptingService m_service;
};
