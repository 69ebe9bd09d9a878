#pragma once

#include <QBPDFKit/support/Range.h>

#include <QString>

// One match of a search as the find window shows it: where it is, and the text around it for
// the result list. A match inside a page object names the object's place in the page's list.
struct FindResult
{
    qint64 pageIndex = 0;
    qbpdf::Range range;
    QString context;
    int imprint = -1;
};
