#pragma once

#include <QStringList>

#include <memory>

class QBPDFDocument;

namespace qbpdf {

// The full names of every terminal field of the document's form, of any type.
QStringList formFieldNames(const std::shared_ptr<QBPDFDocument> &document);

}
