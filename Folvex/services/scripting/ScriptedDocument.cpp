/*
 * Mirrors one document as a tree of QObjects: this object, a "page" child below it, and under that
 * one numbered child per page, each with an adaptor. The constructor builds the tree once and then
 * lets the document's signals run syncPages again. Lookups start from the weak pointer and ask the
 * service whether the document is still open.
 */
#include "services/scripting/ScriptedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "services/scripting/DocumentAdaptor.h"
#include "services/scripting/PageAdaptor.h"
#include "services/scripting/ScriptingService.h"

ScriptedDocument::ScriptedDocument(const std::shared_ptr<RZPDFDocument> &document, quint64 number,
                                   ScriptingService &service, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_service(service)
    , m_path(u"%1/document/%2"_s.arg(ScriptingService::kObjectPath).arg(number))
    , m_pageObjects(new QObject(this))
{
    setObjectName(QString::number(number));
    m_pageObjects->setObjectName(u"page"_s);
    new DocumentAdaptor(this);
    syncPages();
    // Pages come and go by the user's hand too. A report from another thread is handed to this
    // object's, and dropped when the object has gone meanwhile.
    const RZPDFDocument *reporter = document.get();
    connect(reporter, &RZPDFDocument::pagesChanged, this, &ScriptedDocument::syncPages);
    connect(reporter, &RZPDFDocument::pagesWereReordered, this, &ScriptedDocument::syncPages);
    connect(reporter, &RZPDFDocument::pagesWereSavedOrReverted, this, &ScriptedDocument::syncPages);
}

// An expired pointer gives null, which isOpen refuses. A document that something else still holds
// after it was closed is refused too, because the service no longer lists it.
std::shared_ptr<RZPDFDocument> ScriptedDocument::document() const
{
    const auto document = m_document.lock();
    return m_service.isOpen(document) ? document : nullptr;
}

std::shared_ptr<RZPDFPage> ScriptedDocument::pageAt(qint64 index) const
{
    const auto owner = document();
    if (!owner || index < 0 || index >= owner->pageCount())
        return nullptr;
    return owner->pageAtIndex(index);
}

void ScriptedDocument::syncPages()
{
    const auto owner = m_document.lock();
    const qint64 count = owner ? owner->pageCount() : 0;
    // A copy of the child list, because each delete takes the child out of the live one. Going
    // from 5 pages to 3 deletes entries 3 and 4, and the loop below, starting at 5, adds nothing.
    // Objects stand for positions, so a mere reordering changes none.
    const QObjectList pages = m_pageObjects->children();
    for (qint64 index = count; index < pages.size(); ++index)
        delete pages.at(index);
    for (qint64 index = pages.size(); index < count; ++index) {
        auto *page = new QObject(m_pageObjects);
        page->setObjectName(QString::number(index));
        new PageAdaptor(page, *this, index);
    }
}

#include "moc_ScriptedDocument.cpp"
