#pragma once

#include <QBPDFKit/support/Range.h>

#include <QString>
#include <memory>

class RZPDFPage;

// One match of a search: where it is and the text around it for the result list.
struct FindResult
{
    qint64 pageIndex = 0;
    std::weak_ptr<RZPDFPage> page;
    qbpdf::Range range;
    QString context;
};
