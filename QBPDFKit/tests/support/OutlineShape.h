#pragma once

#include <QString>
#include <memory>

class QBPDFOutline;

// The items below `parent` as "title:page" (page from 1, "-" for none), depth first, each
// item's children in brackets after it.
QString outlineShape(const std::shared_ptr<QBPDFOutline> &parent);
