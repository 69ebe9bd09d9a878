#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QPointF>
#include <memory>

class QBPDFDocument;

// Something placed on a page as one-page PDF data: the data opened as a document, and where the
// media box origin of its page goes on the page (page space).
class QBPDFKIT_EXPORT QBPDFImprint
{
public:
    QBPDFImprint(std::shared_ptr<QBPDFDocument> document, QPointF location)
        : m_document(std::move(document)), m_location(location)
    {
    }
    virtual ~QBPDFImprint() = default;

    std::shared_ptr<QBPDFDocument> document() const { return m_document; }
    QPointF location() const { return m_location; }

private:
    std::shared_ptr<QBPDFDocument> m_document;
    QPointF m_location;
};
