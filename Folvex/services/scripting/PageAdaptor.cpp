#include "services/scripting/PageAdaptor.h"

#include "model/page/RZPDFPage.h"
#include "services/scripting/ScriptedDocument.h"
#include "services/scripting/ScriptingService.h"

QDBusArgument &operator<<(QDBusArgument &argument, const PageScripting::ObjectRecord &record)
{
    argument.beginStructure();
    argument << record.kind << record.x << record.y << record.width << record.height;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PageScripting::ObjectRecord &record)
{
    argument.beginStructure();
    argument >> record.kind >> record.x >> record.y >> record.width >> record.height;
    argument.endStructure();
    return argument;
}

PageAdaptor::PageAdaptor(QObject *pageObject, ScriptedDocument &document, qint64 index)
    : QDBusAbstractAdaptor(pageObject)
    , m_document(document)
    , m_index(index)
{
}

double PageAdaptor::width() const
{
    const auto page = m_document.pageAt(m_index);
    return page ? PageScripting::width(*page) : 0;
}

double PageAdaptor::height() const
{
    const auto page = m_document.pageAt(m_index);
    return page ? PageScripting::height(*page) : 0;
}

int PageAdaptor::rotation() const
{
    const auto page = m_document.pageAt(m_index);
    return page ? PageScripting::rotationFromScript(*page) : 0;
}

void PageAdaptor::setRotation(int degrees)
{
    if (const auto page = m_document.pageAt(m_index))
        PageScripting::setRotationFromScript(*page, degrees);
}

QList<PageScripting::ObjectRecord> PageAdaptor::objects() const
{
    const auto page = m_document.pageAt(m_index);
    return page ? PageScripting::objectRecords(*page) : QList<PageScripting::ObjectRecord>();
}

void PageAdaptor::InsertImage(const QString &path, double x, double y, double width, double height,
                              const QDBusMessage &message)
{
    const auto page = m_document.pageAt(m_index);
    const auto error = page ? PageScripting::insertImage(*page, path, QRectF(x, y, width, height))
                            : ScriptingError::documentClosed();
    if (error)
        m_document.service().replyError(message, *error);
}
