#pragma once

#include <QString>
#include <memory>

class RZPDFImprint;

// One match of a document search: the page, where the match starts in the text searched, that
// text as it was searched, and for a match inside a page object its position in the page's
// object list and the object.
struct SearchRecord
{
    qint64 page = 0;
    qsizetype location = 0;
    std::shared_ptr<const QString> text;
    int imprint = -1;
    std::weak_ptr<RZPDFImprint> object;

    bool isObjectMatch() const { return imprint >= 0; }
};
