#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <memory>

class QBPDFPage;

namespace qbpdf {

// The document's page whose dictionary (now or before a re-read) `reference` points to; none
// when no page has it.
std::shared_ptr<QBPDFPage> pageForReference(const QBPDFDocument &document, const QBPDFObjectPtr &reference);
// The page at the 0-based index; none outside the page list.
std::shared_ptr<QBPDFPage> pageAtIndex(const QBPDFDocument &document, qint64 index);

}
