#include "ui/scripts/WindowScripting.h"

WindowScripting::WindowScripting(DocumentOpener &opener)
    : m_documents(opener)
    , m_service(m_documents, QDBusConnection::sessionBus())
{
    m_service.registerOnBus();
}
