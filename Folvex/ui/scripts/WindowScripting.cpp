#include "ui/scripts/WindowScripting.h"

#include "ui/document/DocumentOpener.h"
#include "ui/document/DocumentWindow.h"

WindowScripting::WindowScripting(DocumentOpener &opener)
    : m_documents(opener)
    , m_service(m_documents, QDBusConnection::sessionBus())
{
    if (!m_service.registerOnBus())
        return;
    // Documents opened before (from the command line) and after are on the bus at once; a
    // closed window's document leaves it when the window goes.
    m_service.followDocuments();
    QObject::connect(&opener, &DocumentOpener::windowOpened, &m_service, [this](DocumentWindow *window) {
        m_service.followDocuments();
        QObject::connect(window, &QObject::destroyed, &m_service, &ScriptingService::followDocuments,
                         Qt::QueuedConnection);
    });
}
