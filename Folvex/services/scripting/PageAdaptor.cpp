/*
 * Offers one page of an open document on D-Bus, and packs object records for the bus. The adaptor
 * keeps the document and an index instead of the page, and looks the page up again on each access.
 * When the page is not found, properties read as zero or empty, and calls answer that the document
 * is closed. Errors go back through reply(), while recognition answers later, when it has
 * finished.
 */
#include "services/scripting/PageAdaptor.h"

#include "model/page/RZPDFPage.h"
#include "services/scripting/ScriptableDocuments.h"
#include "services/scripting/ScriptedDocument.h"
#include "services/scripting/ScriptingService.h"

// The order and types of the fields form the structure's signature on the bus, so the reading
// operator below must list them in the same order.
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

// The page object becomes the parent and so deletes this adaptor. The document is held by
// reference and must outlive it.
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

QList<PageScripting::ObjectRecord> PageAdaptor::objects() const
{
    const auto page = m_document.pageAt(m_index);
    return page ? PageScripting::objectRecords(*page) : QList<PageScripting::ObjectRecord>();
}

// Without an error nothing is sent from here: QtDBus itself answers a finished slot with an empty
// reply, unless the reply was marked as delayed.
void PageAdaptor::reply(const QDBusMessage &message, const std::optional<ScriptingError> &error)
{
    if (error)
        m_document.service().replyError(message, *error);
}

void PageAdaptor::InsertImage(const QString &path, double x, double y, double width, double height,
                              const QDBusMessage &message)
{
    const auto page = m_document.pageAt(m_index);
    reply(message,
          page ? PageScripting::insertImage(*page, path, QRectF(x, y, width, height))
               : ScriptingError::documentClosed());
}

void PageAdaptor::setRotation(int degrees)
{
    const auto page = m_document.pageAt(m_index);
    if (!page)
        return;
    // Setting a property brings no message to answer, so a refusal can only be logged. A caller
    // that needs the error uses SetRotation.
    if (const auto error = PageScripting::setRotationFromScript(*page, degrees))
        qWarning("Rotation %d refused: %s", degrees, qPrintable(error->message()));
}

void PageAdaptor::SetRotation(int degrees, const QDBusMessage &message)
{
    const auto page = m_document.pageAt(m_index);
    reply(message, page ? PageScripting::setRotationFromScript(*page, degrees) : ScriptingError::documentClosed());
}

void PageAdaptor::RemoveObject(uint index, const QDBusMessage &message)
{
    const auto page = m_document.pageAt(m_index);
    reply(message,
          page ? PageScripting::removeFromImprintsViaScriptAtIndex(*page, index) : ScriptingError::documentClosed());
}

void PageAdaptor::StartOCR(const QDBusMessage &message)
{
    const auto document = m_document.document();
    // Checked before the reply is delayed, so this refusal is answered at once like those of the
    // other calls.
    if (!document || !m_document.pageAt(m_index)) {
        reply(message, ScriptingError::documentClosed());
        return;
    }
    // The answer comes when the page has been recognised.
    message.setDelayedReply(true);
    m_document.service().documents().startOCR(document, m_index, m_document.service().replyWhenDone(message));
}

#include "moc_PageAdaptor.cpp"
