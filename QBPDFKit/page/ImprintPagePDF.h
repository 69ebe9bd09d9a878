#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QByteArray>
#include <memory>

namespace qbpdf {

// The one-page PDF of a stored page object: its Form XObject turned into a page of its own.
// Objects are numbered from 1: the copies of the indirect objects the form's resources and
// drawing reach (in the order met), the resources, the content stream (the form's stored
// bytes under its dictionary less the form and storage keys), the page (MediaBox the form's
// BBox), the page tree and the catalog; then one cross-reference subsection from 1 and the
// trailer. Line ends are line feeds.
class ImprintPagePDF
{
public:
    static QByteArray dataForForm(const std::shared_ptr<QBPDFObjectStream> &form);
};

} // namespace qbpdf
