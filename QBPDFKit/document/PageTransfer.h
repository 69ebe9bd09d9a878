#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>

class QBPDFDocument;
class QBPDFPage;

namespace qbpdf {

// Moves the objects of pages between documents' object stores. Copying gives every object a
// page of another document reaches a free number of the destination and re-points the page to
// the copies; removing replaces by null the objects only removed pages reach. Runs on the
// thread that edits both documents; neither may change meanwhile.
class PageTransfer
{
public:
    explicit PageTransfer(QBPDFDocument &destination) : m_destination(destination) { }

    // Copies, for every page of `pages` that belongs to another document, the page and all it
    // reaches into the destination and makes the page the destination's. References to pages
    // of the source that are not among `pages` are dropped, and so are links to them; links
    // between the pages taken lead to their copies. No reference to a source object is left.
    void addObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages);
    // Replaces by null every object of the destination that only `pages` reach (its other
    // pages of the page list keep theirs).
    void removeObjectsForPages(const QList<std::shared_ptr<QBPDFPage>> &pages);

private:
    QBPDFDocument &m_destination;
};

} // namespace qbpdf
